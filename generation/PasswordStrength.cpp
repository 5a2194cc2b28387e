// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "generation/PasswordStrength.h"

#include "common/TextUnits.h"
#include "generation/EveryClassRule.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

namespace {

// The sizes of the runs of equal values in Sorted, appended to Weights.
void AppendRunLengths(const std::vector<char32_t>& Sorted, std::vector<std::int64_t>& Weights)
{
    for (auto Run = Sorted.begin(); Run != Sorted.end();) {
        const auto End = std::upper_bound(Run, Sorted.end(), *Run);
        Weights.push_back(End - Run);
        Run = End;
    }
}

// From this many code units on, the units are counted in a table of every
// value instead of sorted: the table costs the same for any pool (half a
// megabyte to clear), sorting grows with the pool, so a small pool, such as
// every pool of the design values the window opens with, sorts.
constexpr qsizetype UnitTableFrom = 4096;

// The weight of every distinct pool entry, in no particular order. Entries are
// counted as the generator draws them: a surrogate pair is one entry, any
// other code unit (a lone surrogate included) is one entry of its own.
std::vector<std::int64_t> EntryWeights(const QString& Pool)
{
    const bool ByTable = Pool.size() >= UnitTableFrom;
    std::vector<std::int64_t> UnitWeights(ByTable ? 0x10000 : 0, 0);
    std::vector<char32_t> Entries; // pairs, and the units too where there is no table
    for (qsizetype I = 0; I < Pool.size(); ++I) {
        const QChar Unit = Pool.at(I);
        if (IsSurrogatePairAt(Pool, I)) {
            Entries.push_back(QChar::surrogateToUcs4(Unit, Pool.at(I + 1)));
            ++I;
        } else if (ByTable) {
            ++UnitWeights[Unit.unicode()];
        } else {
            Entries.push_back(Unit.unicode());
        }
    }

    std::vector<std::int64_t> Weights;
    for (const std::int64_t Weight : UnitWeights) {
        if (Weight > 0)
            Weights.push_back(Weight);
    }
    std::sort(Entries.begin(), Entries.end());
    AppendRunLengths(Entries, Weights);
    return Weights;
}

// H = log2 W - (sum of w log2 w) / W, summed as (share of the pool) times
// log2(W / w) over the entries of each weight: where w divides W (a uniform
// pool, every weight alike) the logarithm is of an exact quotient, and the
// shares of a uniform pool add up to exactly 1.
long double EntropyPerDraw(std::vector<std::int64_t> Weights, std::int64_t Total)
{
    std::sort(Weights.begin(), Weights.end());
    const long double Size = static_cast<long double>(Total);
    long double Bits = 0;
    for (auto Run = Weights.begin(); Run != Weights.end();) {
        const auto End = std::upper_bound(Run, Weights.end(), *Run);
        const std::int64_t Weight = *Run;
        const long double Share = static_cast<long double>(Weight * (End - Run)) / Size;
        Bits += Share * std::log2(Size / static_cast<long double>(Weight));
        Run = End;
    }
    return Bits;
}

// The entropy of a password of Shown characters drawn under the rule: every
// password that shows each class of Required, with the chance its weights give
// it (the product of its characters' weights, over Z, the sum of that product
// over all such passwords). So H = log2 Z - (sum of W log2 W over them) / Z,
// both sums by inclusion and exclusion over the subsets T of Required: with
// S_T the weight and L_T the sum of w log2 w of the characters that show no
// class of T, the passwords over those characters alone add S_T^n to Z and
// n L_T S_T^(n-1) to the sum of W log2 W. Worked in shares of S^n, every term
// is at most 1; the rule lets through at least a share of
// MinimumEveryClassAcceptance, so the alternating sums lose no digit that
// shows.
long double EveryClassBits(const std::vector<TClassedCharacter>& Chars, unsigned Required,
                           std::int64_t Shown)
{
    std::int64_t Total = 0;
    std::vector<long double> WeightLogs; // w log2 w of each character
    WeightLogs.reserve(Chars.size());
    for (const TClassedCharacter& Char : Chars) {
        Total += Char.Weight;
        const long double Weight = static_cast<long double>(Char.Weight);
        WeightLogs.push_back(Char.Weight == 1 ? 0 : Weight * std::log2(Weight));
    }
    const long double N = static_cast<long double>(Shown);
    long double Share = 0;   // Z / S^n
    long double Weighed = 0; // (sum of W log2 W) / (n S^n)
    for (unsigned Left = Required;; Left = (Left - 1) & Required) {
        std::int64_t Outside = 0;
        long double Logs = 0;
        for (std::size_t I = 0; I < Chars.size(); ++I) {
            if ((Chars[I].Classes & Left) != 0)
                continue;
            Outside += Chars[I].Weight;
            Logs += WeightLogs[I];
        }
        if (Outside > 0) {
            const long double Term =
                std::pow(static_cast<long double>(Outside) / static_cast<long double>(Total), N);
            const long double Sign = std::popcount(Left) % 2 == 0 ? 1 : -1;
            Share += Sign * Term;
            Weighed += Sign * Term * Logs / static_cast<long double>(Outside);
        }
        if (Left == 0)
            break;
    }
    // A rule that leaves a single password gives 0, less a rounding error.
    return std::max<long double>(
        N * std::log2(static_cast<long double>(Total)) + std::log2(Share) - N * Weighed / Share, 0);
}

} // namespace

std::optional<TPasswordStrength> PasswordStrength(const TPasswordOptions& Options)
{
    const TCharacterClasses Classes = BuildCharacterClasses(Options);
    const QString Pool = Classes.Pool();
    if (Pool.isEmpty())
        return std::nullopt;

    const std::vector<std::int64_t> Weights = EntryWeights(Pool);
    TPasswordStrength Strength;
    for (const std::int64_t Weight : Weights)
        Strength.Characters += Weight;
    Strength.Distinct = std::int64_t(Weights.size());
    Strength.Drawn = ShownDrawnCharacters(Options);
    const long double PerDraw = EntropyPerDraw(Weights, Strength.Characters);
    Strength.BitsPerDraw = static_cast<double>(PerDraw);
    Strength.Bits = static_cast<double>(PerDraw * static_cast<long double>(Strength.Drawn));

    if (!Options.EveryClassAtLeastOnce)
        return Strength;
    const std::vector<TClassedCharacter> Chars = ClassedCharacters(Classes);
    const TEveryClassRule Rule = EveryClassRuleFor(Options, Classes, Chars);
    if (Rule.Required == 0)
        return Strength;
    Strength.EveryClass = true;
    if (!Rule.Problem.isEmpty()) {
        Strength.Bits = 0;
        Strength.Problem = Rule.Problem;
        return Strength;
    }
    // A class that every character shows rules nothing out; with only such
    // classes the draw is free, and its figure stays the exact one above.
    unsigned Binding = 0;
    for (const unsigned Class : {ClassLowerLetters, ClassUpperLetters, ClassDigits, ClassExtra}) {
        if ((Rule.Required & Class) == 0)
            continue;
        for (const TClassedCharacter& Char : Chars) {
            if ((Char.Classes & Class) == 0) {
                Binding |= Class;
                break;
            }
        }
    }
    if (Binding != 0)
        Strength.Bits = static_cast<double>(EveryClassBits(Chars, Binding, Rule.Shown));
    return Strength;
}

std::int64_t BitsInTenthsRoundedDown(double Bits)
{
    // The figure carries an error of a few parts in 10^16; one part in 10^12
    // covers it with room to spare and moves no figure that is really short
    // of a tenth by any amount a person could tell.
    constexpr double Slack = 1e-12;
    const double Tenths = std::floor(std::max(Bits, 0.0) * 10.0 * (1.0 + Slack));
    return static_cast<std::int64_t>(Tenths);
}

QString FormatBitsRoundedDown(double Bits)
{
    const std::int64_t Tenths = BitsInTenthsRoundedDown(Bits);
    return QStringLiteral("%1.%2").arg(Tenths / 10).arg(Tenths % 10);
}
