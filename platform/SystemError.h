// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/KestrixCoreExport.h"

#include <QString>

#include <system_error>

// The operating system's text for an error number, without its trailing
// blanks, control characters and periods.
KESTRIX_CORE_EXPORT QString SystemErrorText(int ErrorNumber);

// The text as the system gives it (strerror, FormatMessageW), line break and
// period included: the platform file's part of SystemErrorText.
QString SystemMessage(int ErrorNumber);

// The system's error number of a std::filesystem failure, as SystemErrorText
// reads it: errno on Linux; on Windows the C runtime's errno values that the
// library reports are turned into the system's own numbers.
int SystemErrorNumber(const std::error_code& Error);
