// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/NativeFileName.h"

// The full path of the running executable as the system reports it, or an
// empty name when it cannot be read.
TNativeFileName ReadExecutablePath();
