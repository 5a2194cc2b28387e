#pragma once

#include "generation/PasswordOptions.h"

#include <QString>

// The whole life of the process: settings, command line, then the windows.
// Returns the exit status.
int RunKestrix(int argc, char** argv);

// What a command-line run leaves behind for the window that may follow it.
struct TStartupState
{
    TPasswordOptions Options;
    QString Passwords;          // the text pane's text
    bool IsPasswordAscii = false;
};
