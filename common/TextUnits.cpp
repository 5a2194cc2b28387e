// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/TextUnits.h"

QString FoldLineBreaksToLf(const QString& Text)
{
    QString Folded = Text;
    Folded.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Folded.replace(u'\r', u'\n');
    return Folded;
}
