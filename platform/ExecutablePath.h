// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/NativeFileName.h"

// The full path of the running executable as the system reports it, or an
// empty name when it cannot be read (no /proc mounted): Error then holds the
// system's error number (errno; GetLastError on Windows), else 0.
TNativeFileName ReadExecutablePath(int& Error);
