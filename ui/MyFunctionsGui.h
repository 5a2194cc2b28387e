// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// The window half of MyFunctions: what needs the GUI toolkit.

// Hands a file name (absolute, or relative to the current directory) or a URL
// to the desktop's default "open" handling. True when it was accepted;
// otherwise shows the "Could not open the following file:" warning with the
// system's text and number for the failure and returns false.
bool OpenDocument(const QString& Target);

// The height in pixels of a single-line menu bar in the application's style.
int GetMenuBarHeight();
