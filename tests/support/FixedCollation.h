// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// One collation for every run of a test, whatever the machine's locale.

#include "listtools/MyCollation.h"

#ifndef Q_OS_WIN
#include <unicode/locid.h>
#endif

// Makes en-US the collation locale and drops the cached collator so that the
// next comparison builds it for that locale. False when ICU refuses the locale.
[[nodiscard]] inline bool UseFixedCollation()
{
#ifndef Q_OS_WIN
    UErrorCode Status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("en", "US"), Status);
    if (U_FAILURE(Status))
        return false;
#endif
    // On Windows the user's locale is the collation locale; scripts/wine-run.sh
    // runs every test with en-US.
    ResetDefaultCollator();
    return true;
}
