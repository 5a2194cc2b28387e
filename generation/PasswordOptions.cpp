// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "generation/PasswordOptions.h"

#include "common/TextUnits.h"

#include <QSet>

namespace {

const QString LowerLetters = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
const QString UpperLetters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
const QString Digits = QStringLiteral("1234567890");
// Characters that are easily mistaken for one another in print.
const QString SimilarChars = QStringLiteral("1iIl0oO");

// One character of a text as a number: a surrogate pair as its code point,
// any other code unit (a lone surrogate included) as itself.
char32_t CharacterAt(const QString& Text, qsizetype I, qsizetype& Size)
{
    if (IsSurrogatePairAt(Text, I)) {
        Size = 2;
        return QChar::surrogateToUcs4(Text.at(I), Text.at(I + 1));
    }
    Size = 1;
    return Text.at(I).unicode();
}

QSet<char32_t> CharactersOf(const QString& Text)
{
    QSet<char32_t> Characters;
    qsizetype Size = 1;
    for (qsizetype I = 0; I < Text.size(); I += Size)
        Characters.insert(CharacterAt(Text, I, Size));
    return Characters;
}

// Text without every character in Excluded; a pair goes or stays whole.
QString WithoutCharacters(const QString& Text, const QSet<char32_t>& Excluded)
{
    if (Excluded.isEmpty())
        return Text;
    QString Kept;
    Kept.reserve(Text.size());
    qsizetype Size = 1;
    for (qsizetype I = 0; I < Text.size(); I += Size) {
        if (!Excluded.contains(CharacterAt(Text, I, Size)))
            Kept += QStringView(Text).sliced(I, Size);
    }
    return Kept;
}

QString BuiltInClass(const QString& Characters, const TPasswordOptions& Options,
                     const QSet<char32_t>& Excluded)
{
    QString Class = Characters;
    if (Options.NoSimilarChars)
        Class.removeIf([](QChar C) { return SimilarChars.contains(C); });
    return WithoutCharacters(Class, Excluded);
}

} // namespace

TCharacterClasses BuildCharacterClasses(const TPasswordOptions& Options)
{
    const QSet<char32_t> Excluded = CharactersOf(Options.ExcludedChars);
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
