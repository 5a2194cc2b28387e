// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "generation/PasswordOptions.h"
#include "ui/KestrixGuiExport.h"

#include <QString>

// What a command-line run leaves behind for the window that may follow it.
struct TStartupState
{
    TPasswordOptions Options;
    QString Passwords; // the text pane's text
    bool IsPasswordAscii = false;
};

// What start-up asks of the windows. On Linux the windows are a module that
// the executable opens only when a box or the window is needed, so neither a
// /file run nor a /clipboard run without a box loads Qt Gui; the table is the
// module's one entry point.
struct TGuiModule
{
    // Creates the GUI application, after which every box is a window.
    void (*StartGui)();
    // The interactive run: the windows and the message loop. Returns the exit status.
    int (*RunInteractive)(const TStartupState& State);
    // Ends the GUI application, if one was started.
    void (*StopGui)();
    // A termination signal dismissed a box of the command-line run: the run
    // ends, with no window.
    bool (*EndedBySignal)();
};

extern "C" KESTRIX_GUI_EXPORT const TGuiModule* KestrixGuiModule();
