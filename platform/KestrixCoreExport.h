// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The core library is built with hidden visibility: what it gives the
// executable and the window module carries KESTRIX_CORE_EXPORT, everything
// else stays inside it. A class is marked whole where its virtual table or
// type crosses the boundary (an error thrown in the core and caught above
// it, a target the windows derive from), else each function the others
// call. Windows links the core into the executable, where there is nothing
// to export.
#if defined(_WIN32)
#define KESTRIX_CORE_EXPORT
#else
#define KESTRIX_CORE_EXPORT __attribute__((visibility("default")))
#endif
