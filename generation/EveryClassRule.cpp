// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "generation/EveryClassRule.h"

#include "common/TextUnits.h"
#include "generation/CharacterSet.h"
#include "generation/MyPasswordFormat.h"
#include "resources/ResourceStrings.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace {

constexpr unsigned AllClasses = ClassLowerLetters | ClassUpperLetters | ClassDigits | ClassExtra;

// The built-in classes a code unit shows, where the pool holds them.
class TBuiltInClasses
{
public:
    explicit TBuiltInClasses(const TCharacterClasses& Classes)
        : FLower(!Classes.LowerLetters.isEmpty()), FUpper(!Classes.UpperLetters.isEmpty()),
          FDigits(!Classes.Digits.isEmpty())
    {
    }

    unsigned Of(char16_t C) const
    {
        unsigned Found = 0;
        if (FLower && C >= u'a' && C <= u'z')
            Found |= ClassLowerLetters;
        if (FUpper && C >= u'A' && C <= u'Z')
            Found |= ClassUpperLetters;
        if (FDigits && C >= u'0' && C <= u'9')
            Found |= ClassDigits;
        return Found;
    }

private:
    bool FLower;
    bool FUpper;
    bool FDigits;
};

unsigned ClassesInPool(const TCharacterClasses& Classes)
{
    unsigned Present = 0;
    if (!Classes.LowerLetters.isEmpty())
        Present |= ClassLowerLetters;
    if (!Classes.UpperLetters.isEmpty())
        Present |= ClassUpperLetters;
    if (!Classes.Digits.isEmpty())
        Present |= ClassDigits;
    if (!Classes.Extra.isEmpty())
        Present |= ClassExtra;
    return Present;
}

// The fewest characters that together show every class of Required: a
// shortest path over the sets of classes shown so far, each step one
// character. A letter typed as an extra character shows two classes at once,
// so this can be fewer than the number of classes. Unreachable sets keep -1.
std::int64_t FewestCharactersFor(unsigned Required, const std::vector<TClassedCharacter>& Chars)
{
    QSet<unsigned> Kinds;
    for (const TClassedCharacter& Char : Chars)
        Kinds.insert(Char.Classes & Required);
    std::array<std::int64_t, AllClasses + 1> Steps;
    Steps.fill(-1);
    Steps[0] = 0;
    std::vector<unsigned> Front{0};
    for (std::int64_t Step = 1; !Front.empty() && Steps[Required] < 0; ++Step) {
        std::vector<unsigned> Next;
        for (const unsigned Shown : Front) {
            for (const unsigned Kind : Kinds) {
                const unsigned Reached = Shown | Kind;
                if (Steps[Reached] < 0) {
                    Steps[Reached] = Step;
                    Next.push_back(Reached);
                }
            }
        }
        Front = std::move(Next);
    }
    return Steps[Required];
}

// The share of passwords of Shown independent draws that show every class of
// Required, by inclusion and exclusion over the classes left out: the sum over
// every subset T of Required of (-1)^|T| (weight of the characters showing no
// class of T / pool weight)^Shown.
long double AcceptanceOf(unsigned Required, std::int64_t Shown,
                         const std::vector<TClassedCharacter>& Chars)
{
    std::int64_t Total = 0;
    for (const TClassedCharacter& Char : Chars)
        Total += Char.Weight;
    long double Share = 0;
    for (unsigned Left = Required;; Left = (Left - 1) & Required) {
        std::int64_t Outside = 0;
        for (const TClassedCharacter& Char : Chars) {
            if ((Char.Classes & Left) == 0)
                Outside += Char.Weight;
        }
        const long double Term =
            std::pow(static_cast<long double>(Outside) / Total, static_cast<long double>(Shown));
        Share += std::popcount(Left) % 2 == 0 ? Term : -Term;
        if (Left == 0)
            break;
    }
    return Share;
}

} // namespace

std::vector<unsigned> PoolEntryClasses(const TCharacterClasses& Classes)
{
    const TBuiltInClasses BuiltIn(Classes);
    const TCharacterSet Extra(Classes.Extra);
    const QString Pool = Classes.Pool();
    std::vector<unsigned> Entries;
    Entries.reserve(static_cast<std::size_t>(Pool.size()));
    qsizetype Size = 1;
    for (qsizetype I = 0; I < Pool.size(); I += Size) {
        const char32_t C = CharacterAt(Pool, I, Size);
        if (Size == 2)
            Entries.push_back(ClassExtra);
        else
            Entries.push_back(BuiltIn.Of(char16_t(C)) | (Extra.Contains(C, 1) ? ClassExtra : 0u));
    }
    return Entries;
}

std::vector<TClassedCharacter> ClassedCharacters(const TCharacterClasses& Classes)
{
    // Counted in a table of every code unit and a sorted list of the pairs,
    // as the readout needs it on every keystroke, for a pasted text of a
    // million extra characters too.
    const TBuiltInClasses BuiltIn(Classes);
    const TCharacterSet Extra(Classes.Extra);
    const QString Pool = Classes.Pool();
    std::vector<std::int64_t> UnitWeights(0x10000, 0);
    std::vector<char32_t> Pairs;
    qsizetype Size = 1;
    for (qsizetype I = 0; I < Pool.size(); I += Size) {
        const char32_t C = CharacterAt(Pool, I, Size);
        if (Size == 2)
            Pairs.push_back(C);
        else
            ++UnitWeights[C];
    }
    std::vector<TClassedCharacter> Chars;
    for (char32_t C = 0; C < 0x10000; ++C) {
        if (UnitWeights[C] > 0)
            Chars.push_back({UnitWeights[C],
                             BuiltIn.Of(char16_t(C)) | (Extra.Contains(C, 1) ? ClassExtra : 0u)});
    }
    std::sort(Pairs.begin(), Pairs.end());
    for (auto Run = Pairs.begin(); Run != Pairs.end();) {
        const auto End = std::upper_bound(Run, Pairs.end(), *Run);
        Chars.push_back({End - Run, ClassExtra});
        Run = End;
    }
    return Chars;
}

std::int64_t ShownDrawnCharacters(const TPasswordOptions& Options)
{
    const std::int64_t Length = std::max<qint32>(Options.PasswordLength, 0);
    if (!Options.UseCustomFormat)
        return Length;
    TPwdFormat Format;
    ParsePwdFormat(Options.CustomFormat, Options.PasswordLength, Format);
    std::int64_t Placed = 0;
    for (const TPwdFmtHolder& Holder : Format.Holders)
        Placed += std::max<qint32>(Holder.Value, 0);
    return std::min(Length, Placed);
}

TEveryClassRule EveryClassRuleFor(const TPasswordOptions& Options)
{
    if (!Options.EveryClassAtLeastOnce)
        return TEveryClassRule();
    return EveryClassRuleFor(Options, BuildCharacterClasses(Options));
}

TEveryClassRule EveryClassRuleFor(const TPasswordOptions& Options, const TCharacterClasses& Classes)
{
    if (!Options.EveryClassAtLeastOnce)
        return TEveryClassRule();
    return EveryClassRuleFor(Options, Classes, ClassedCharacters(Classes));
}

TEveryClassRule EveryClassRuleFor(const TPasswordOptions& Options, const TCharacterClasses& Classes,
                                  const std::vector<TClassedCharacter>& Chars)
{
    TEveryClassRule Rule;
    if (!Options.EveryClassAtLeastOnce)
        return Rule;
    Rule.Required = ClassesInPool(Classes);
    if (Rule.Required == 0)
        return Rule;

    Rule.Shown = ShownDrawnCharacters(Options);
    Rule.Minimum = FewestCharactersFor(Rule.Required, Chars);
    if (Rule.Shown < Rule.Minimum) {
        Rule.Acceptance = 0;
        const QString Minimum = QString::number(Rule.Minimum);
        if (Options.PasswordLength < Rule.Minimum || !Options.UseCustomFormat)
            Rule.Problem = ResourceStrings::SEveryClassTooShort.arg(Minimum);
        else
            Rule.Problem = ResourceStrings::SEveryClassFormatTooShort.arg(
                QString::number(Rule.Shown), Minimum);
        return Rule;
    }
    Rule.Acceptance = AcceptanceOf(Rule.Required, Rule.Shown, Chars);
    if (Rule.Acceptance < MinimumEveryClassAcceptance)
        Rule.Problem = ResourceStrings::SEveryClassOutOfReach;
    return Rule;
}
