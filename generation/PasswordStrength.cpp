// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "generation/PasswordStrength.h"

#include "common/TextUnits.h"
#include "generation/MyPasswordFormat.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The weight of every distinct pool entry, in no particular order. Entries are
// counted as the generator draws them: a surrogate pair is one entry, any
// other code unit (a lone surrogate included) is one entry of its own.
std::vector<std::int64_t> EntryWeights(const QString& Pool)
{
    std::vector<std::int64_t> UnitWeights(0x10000, 0);
    std::vector<char32_t> Pairs;
    for (qsizetype I = 0; I < Pool.size(); ++I) {
        const QChar Unit = Pool.at(I);
        if (IsSurrogatePairAt(Pool, I)) {
            Pairs.push_back(QChar::surrogateToUcs4(Unit, Pool.at(I + 1)));
            ++I;
        } else {
            ++UnitWeights[Unit.unicode()];
        }
    }

    std::vector<std::int64_t> Weights;
    for (const std::int64_t Weight : UnitWeights) {
        if (Weight > 0)
            Weights.push_back(Weight);
    }
    std::sort(Pairs.begin(), Pairs.end());
    for (auto Run = Pairs.begin(); Run != Pairs.end();) {
        const auto End = std::upper_bound(Run, Pairs.end(), *Run);
        Weights.push_back(End - Run);
        Run = End;
    }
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

// The drawn characters a password shows: all of them without a format; with
// one, the first min(length, sum of Values) that the placeholders take.
std::int64_t DrawnPositions(const TPasswordOptions& Options)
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

} // namespace

std::optional<TPasswordStrength> PasswordStrength(const TPasswordOptions& Options)
{
    const QString Pool = BuildCharacterPool(Options);
    if (Pool.isEmpty())
        return std::nullopt;

    const std::vector<std::int64_t> Weights = EntryWeights(Pool);
    TPasswordStrength Strength;
    for (const std::int64_t Weight : Weights)
        Strength.Characters += Weight;
    Strength.Distinct = std::int64_t(Weights.size());
    Strength.Drawn = DrawnPositions(Options);
    const long double PerDraw = EntropyPerDraw(Weights, Strength.Characters);
    Strength.BitsPerDraw = static_cast<double>(PerDraw);
    Strength.Bits = static_cast<double>(PerDraw * static_cast<long double>(Strength.Drawn));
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
