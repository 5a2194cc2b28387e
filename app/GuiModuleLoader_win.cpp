// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/GuiModuleLoader.h"

// On Windows the windows are linked into the executable.

const TGuiModule& GuiModule()
{
    return *KestrixGuiModule();
}

bool IsGuiModuleLoaded()
{
    return true;
}
