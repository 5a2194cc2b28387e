// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/KestrixCoreExport.h"

// Keeps the memory of this process from other processes of the same user,
// as password managers do: on Linux no core file, no ptrace and no
// /proc/PID/mem for anyone but root (PR_SET_DUMPABLE 0). For the rest of the
// process's life.
KESTRIX_CORE_EXPORT void MakeProcessUndumpable();
