// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "generation/PasswordOptions.h"

namespace {

const QString LowerLetters = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
const QString UpperLetters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
const QString Digits = QStringLiteral("1234567890");
// Characters that are easily mistaken for one another in print.
const QString SimilarChars = QStringLiteral("1iIl0oO");

} // namespace

QString BuildCharacterPool(const TPasswordOptions& Options)
{
    QString Pool;
    if (Options.UseLowerLetters)
        Pool += LowerLetters;
    if (Options.UseUpperLetters)
        Pool += UpperLetters;
    if (Options.UseDigits) {
        Pool += Digits;
        if (Options.DoubleDigitProbability)
            Pool += Digits;
    }
    // Only the built-in classes are filtered: custom characters come after this
    // on purpose, used exactly as the user entered them.
    if (Options.NoSimilarChars) {
        for (qsizetype I = Pool.size() - 1; I >= 0; --I) {
            if (SimilarChars.contains(Pool.at(I)))
                Pool.remove(I, 1);
        }
    }
    if (Options.UseCustomChars)
        Pool += Options.CustomChars;
    return Pool;
}
