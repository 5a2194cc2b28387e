// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/CommandLine.h"

#include <windows.h>

QList<TNativeFileName> CommandLineParameters(int Argc, char** Argv)
{
    // The C runtime's argv is in the ANSI code page and follows other quoting
    // rules; the command line itself is the source.
    Q_UNUSED(Argc);
    Q_UNUSED(Argv);
    const QStringList Split = SplitCommandLine(QString::fromWCharArray(GetCommandLineW()));
    QList<TNativeFileName> Parameters;
    for (qsizetype I = 1; I < Split.size(); ++I)
        Parameters.append(TNativeFileName::FromText(Split.at(I)));
    return Parameters;
}
