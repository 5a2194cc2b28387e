// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/KestrixCoreExport.h"
#include "platform/NativeFileName.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// The program's parameters after its own name, as the system splits its
// command line. On Linux the arguments' bytes exactly as given. On Windows
// the UTF-16 command line itself (GetCommandLineW), so that a file name
// outside the ANSI code page arrives whole, split by SplitCommandLine.
KESTRIX_CORE_EXPORT QList<TNativeFileName> CommandLineParameters(int Argc, char** Argv);

// A Windows command line split as the program splits it: blanks and control
// characters separate parameters; a double quote opens or closes a quoted
// part, in which blanks belong to the parameter, and is itself dropped; a
// backslash is an ordinary character. A lone pair of double quotes yields no
// parameter at all; those after it keep their places. The first parameter is
// the program's name.
QStringList SplitCommandLine(QStringView CommandLine);
