// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/ConsoleProgram.h"

bool IsConsoleProgram()
{
    return false;
}

TNativeFileName WindowProgramFileName(const TNativeFileName& Executable)
{
    return Executable;
}
