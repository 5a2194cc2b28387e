// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/CommandLine.h"

// Copies the arguments in order from index 1, since Argv[0] holds the program's name.
QList<TNativeFileName> CommandLineParameters(int Argc, char** Argv)
{
    QList<TNativeFileName> Parameters;
    for (int I = 1; I < Argc; ++I)
        Parameters.append(TNativeFileName::FromBytes(Argv[I]));
    return Parameters;
}
