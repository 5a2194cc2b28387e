// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/TextUnits.h"

#include <QString>
#include <QStringList>

// The characters of a text as the generator hands them out: a surrogate pair
// is one character.
inline QStringList CharactersOf(const QString& Text)
{
    QStringList Characters;
    for (qsizetype I = 0; I < Text.size(); ++I) {
        const bool Pair = IsSurrogatePairAt(Text, I);
        Characters.append(Text.mid(I, Pair ? 2 : 1));
        if (Pair)
            ++I;
    }
    return Characters;
}
