// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Must not compile: the settings layer lies below the windows.
#include "ui/MainForm.h"
