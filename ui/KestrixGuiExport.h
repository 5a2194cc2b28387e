// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The window module is built with hidden visibility: its one entry point,
// which the executable looks up when it opens the module, carries
// KESTRIX_GUI_EXPORT, and nothing else is exported. Windows links the windows
// into the executable, where there is nothing to export.
#if defined(_WIN32)
#define KESTRIX_GUI_EXPORT
#else
#define KESTRIX_GUI_EXPORT __attribute__((visibility("default")))
#endif
