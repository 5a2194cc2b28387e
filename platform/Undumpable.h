// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Keeps the memory of this process from other processes of the same user,
// as password managers do: on Linux no core file, no ptrace and no
// /proc/PID/mem for anyone but root (PR_SET_DUMPABLE 0). For the rest of the
// process's life.
void MakeProcessUndumpable();
