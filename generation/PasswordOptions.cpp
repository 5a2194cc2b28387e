// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "generation/PasswordOptions.h"

#include "common/TextUnits.h"
#include "generation/CharacterSet.h"

#include <algorithm>
#include <vector>

namespace {

const QString LowerLetters = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
const QString UpperLetters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
const QString Digits = QStringLiteral("1234567890");
// Characters that are easily mistaken for one another in print.
const QString SimilarChars = QStringLiteral("1iIl0oO");

// Text without every character in Excluded; a pair goes or stays whole.
QString WithoutCharacters(const QString& Text, const TCharacterSet& Excluded)
{
    if (Excluded.IsEmpty())
        return Text;
    QString Kept(Text.size(), Qt::Uninitialized);
    QChar* Out = Kept.data();
    qsizetype Size = 1;
    for (qsizetype I = 0; I < Text.size(); I += Size) {
        const char32_t C = CharacterAt(Text, I, Size);
        if (!Excluded.Contains(C, Size)) {
            *Out++ = Text.at(I);
            if (Size == 2)
                *Out++ = Text.at(I + 1);
        }
    }
    Kept.truncate(Out - Kept.constData());
    return Kept;
}

QString BuiltInClass(const QString& Characters, const TPasswordOptions& Options,
                     const TCharacterSet& Excluded)
{
    QString Class = Characters;
    if (Options.NoSimilarChars)
        Class.removeIf([](QChar C) { return SimilarChars.contains(C); });
    return WithoutCharacters(Class, Excluded);
}

} // namespace

TCharacterClasses BuildCharacterClasses(const TPasswordOptions& Options)
{
    const TCharacterSet Excluded(Options.ExcludedChars);
    TCharacterClasses Classes;
    if (Options.UseLowerLetters)
        Classes.LowerLetters = BuiltInClass(LowerLetters, Options, Excluded);
    if (Options.UseUpperLetters)
        Classes.UpperLetters = BuiltInClass(UpperLetters, Options, Excluded);
    if (Options.UseDigits) {
        const QString Once = BuiltInClass(Digits, Options, Excluded);
        Classes.Digits = Options.DoubleDigitProbability ? Once + Once : Once;
    }
    // The look-alike rule leaves the custom characters alone on purpose: they
    // are used as the user entered them, less only what the user excludes.
    if (Options.UseCustomChars)
        Classes.Extra = WithoutCharacters(Options.CustomChars, Excluded);
    return Classes;
}

QString BuildCharacterPool(const TPasswordOptions& Options)
{
    return BuildCharacterClasses(Options).Pool();
}
