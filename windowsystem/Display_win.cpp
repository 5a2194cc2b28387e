// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "windowsystem/Display.h"

// A Windows session always has a desktop to show windows on; a service
// without one is no place for this program.
bool HasDisplay()
{
    return true;
}
