// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/KestrixCoreExport.h"

// Hands the heap memory that the process has freed back to the system. The C
// library keeps freed memory for later use; after the window's start, whose
// large temporary buffers (the window icon in all its sizes, the fonts'
// tables) are never needed again, that is memory the window holds for nothing.
KESTRIX_CORE_EXPORT void ReturnFreedMemory();
