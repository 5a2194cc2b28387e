// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// The operating system's text for an error number, without its trailing
// blanks, control characters and periods.
QString SystemErrorText(int ErrorNumber);
