// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "generation/MyPasswordFormat.h"

#include "common/TextUnits.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

constexpr std::int64_t MaxHolderValue = std::numeric_limits<qint32>::max();

// Numerator / Denominator to the nearest integer, a half going to the even one.
std::int64_t DivideRoundHalfEven(std::int64_t Numerator, std::int64_t Denominator)
{
    const std::int64_t Quotient = Numerator / Denominator;
    const std::int64_t Twice = 2 * (Numerator % Denominator);
    if (Twice > Denominator || (Twice == Denominator && (Quotient & 1) != 0))
        return Quotient + 1;
    return Quotient;
}

// Share placeholders (Value 0) split what the fixed ones leave of Length.
void DistributeLength(QList<TPwdFmtHolder>& Holders, qint32 Length)
{
    std::int64_t Fixed = 0;
    std::int64_t Shares = 0;
    for (const TPwdFmtHolder& Holder : Holders) {
        if (Holder.Value != 0)
            Fixed += Holder.Value;
        else
            ++Shares;
    }
    std::int64_t Remaining = std::int64_t(Length) - Fixed;
    if (Remaining <= 0 || Shares <= 0)
        return;
    std::int64_t Left = Shares;
    for (TPwdFmtHolder& Holder : Holders) {
        if (Holder.Value != 0)
            continue;
        // Never above Remaining, which is below 2^31 here.
        const std::int64_t Share = DivideRoundHalfEven(Remaining, Left);
        Holder.Value = static_cast<qint32>(Share);
        --Left;
        Remaining -= Share;
    }
}

} // namespace

void ParsePwdFormat(const QString& Template, qint32 Length, TPwdFormat& Result)
{
    Result.Format.clear();
    Result.Holders.clear();
    QString& Format = Result.Format;
    Format.reserve(Template.size());

    // One pass over the template. Format only ever receives the literals, so
    // the position a character would have in the shrinking text is the length
    // of Format plus one; the end of the template closes a run of digits as a
    // trailing literal would.
    bool RunOpen = false;
    qint32 RunStart = 0;
    std::int64_t RunValue = 0; // stops growing once above the limit
    const auto CloseRun = [&] {
        if (!RunOpen)
            return;
        RunOpen = false;
        if (RunValue <= MaxHolderValue)
            Result.Holders.append({RunStart, static_cast<qint32>(RunValue)});
    };

    for (const QChar C : Template) {
        const qint32 Position = static_cast<qint32>(Format.size() + 1);
        const char16_t Unit = C.unicode();
        if (Unit >= u'0' && Unit <= u'9') {
            if (!RunOpen) {
                RunOpen = true;
                RunStart = Position;
                RunValue = 0;
            }
            if (RunValue <= MaxHolderValue)
                RunValue = RunValue * 10 + (Unit - u'0');
            continue;
        }
        CloseRun();
        if (Unit == u'*')
            Result.Holders.append({Position, 0});
        else
            Format.append(C);
    }
    CloseRun();

    DistributeLength(Result.Holders, Length);
}

void AppendPwdFormat(QString& Out, const TPwdFormat& Format, QStringView Password,
                     std::span<const qsizetype> CharStarts)
{
    const bool ByUnit = CharStarts.empty();
    const std::int64_t CharCount =
        ByUnit ? Password.size() : static_cast<std::int64_t>(CharStarts.size()) - 1;
    const auto UnitAt = [&](std::int64_t Char) -> qsizetype {
        return ByUnit ? Char : CharStarts[static_cast<std::size_t>(Char)];
    };
    const QStringView Literals = Format.Format;

    // Each piece goes in front of the literal at its Index. Inserting at
    // Index + (sum of earlier Values) into the growing text lands on the same
    // place as long as every earlier piece was whole; once one is cut short the
    // password is used up and every later piece is empty. So appending the
    // literals and the pieces in order gives the same text in a single pass.
    qsizetype Copied = 0;
    std::int64_t Read = 0; // password characters handed out so far
    for (const TPwdFmtHolder& Holder : Format.Holders) {
        if (Read >= CharCount)
            break;
        if (Holder.Value <= 0)
            continue;
        const std::int64_t Take = std::min<std::int64_t>(Holder.Value, CharCount - Read);
        const qsizetype At = static_cast<qsizetype>(
            std::clamp<std::int64_t>(std::int64_t(Holder.Index) - 1, Copied, Literals.size()));
        Out.append(Literals.sliced(Copied, At - Copied));
        Copied = At;
        const qsizetype From = UnitAt(Read);
        Out.append(Password.sliced(From, UnitAt(Read + Take) - From));
        Read += Take;
    }
    Out.append(Literals.sliced(Copied));
}

QString ApplyPwdFormat(const TPwdFormat& Format, const QString& Password)
{
    // Only a password with a surrogate pair needs its character starts listed.
    std::vector<qsizetype> Starts;
    const qsizetype Size = Password.size();
    qsizetype FirstPair = 0;
    while (FirstPair < Size && !IsSurrogatePairAt(Password, FirstPair))
        ++FirstPair;
    if (FirstPair < Size) {
        Starts.reserve(static_cast<std::size_t>(Size) + 1);
        for (qsizetype I = 0; I < Size; I += IsSurrogatePairAt(Password, I) ? 2 : 1)
            Starts.push_back(I);
        Starts.push_back(Size);
    }

    QString Out;
    Out.reserve(Format.Format.size() + Size);
    AppendPwdFormat(Out, Format, Password, Starts);
    return Out;
}
