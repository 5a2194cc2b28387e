// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/CommandLine.h"

// Splits in a single pass: each round skips separators, then collects one parameter up to the next
// separator outside quotes. Quotes may open mid-parameter, so a"b c"d gives ab cd.
QStringList SplitCommandLine(QStringView CommandLine)
{
    QStringList Parameters;
    qsizetype I = 0;
    const qsizetype Size = CommandLine.size();
    for (;;) {
        while (I < Size && CommandLine[I].unicode() <= u' ')
            ++I;
        if (I == Size)
            break;
        QString Parameter;
        bool Quoted = false;
        // A quote left open runs to the end of the line.
        while (I < Size && (Quoted || CommandLine[I].unicode() > u' ')) {
            if (CommandLine[I] == u'"')
                Quoted = !Quoted;
            else
                Parameter += CommandLine[I];
            ++I;
        }
        if (!Parameter.isEmpty())
            Parameters.append(Parameter);
    }
    return Parameters;
}
