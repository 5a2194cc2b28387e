#pragma once

#include <QString>

enum class TSwitch
{
    None,
    File,
    Clipboard,
};

// Parameter 1 as a switch: "/file" or "/clipboard" when it has the same length
// and the same characters, ASCII letters compared without regard to case.
TSwitch ClassifySwitch(const QString& Parameter);

// The message of a failed command-line run: the heading, two lone CRs, the
// error's type name, ": " and the error's message.
QString ComposeCommandLineError(const QString& TypeName, const QString& Message);
