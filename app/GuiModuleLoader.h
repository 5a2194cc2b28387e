// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/GuiModule.h"

// The windows, loaded on first use. A module that cannot be loaded stops the
// program with a message on standard error that names the file and the
// reason, status 1: without it no window and no box can be shown.
const TGuiModule& GuiModule();
bool IsGuiModuleLoaded();
