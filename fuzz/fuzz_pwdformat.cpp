// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// ParsePwdFormat + ApplyPwdFormat over any template text and any length.
// Input: one byte of flags (bit 0: the template is UTF-16, else UTF-8; bit 1:
// the password holds characters outside the BMP), four bytes of length (little
// endian, so negative and huge lengths come up), then the template.

#include "generation/MyPasswordFormat.h"
#include "support/ReferenceModels.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Longer passwords only repeat what these show, and cost time per input.
constexpr qint64 MaxPasswordCharacters = 4096;

void Check(bool Condition, const char* What)
{
    if (Condition)
        return;
    std::fprintf(stderr, "fuzz_pwdformat: %s\n", What);
    std::abort();
}

// The parse as the steps read, done the slow way: an end marker, characters
// removed from the text as the scan goes, and the shares rounded by the FPU
// (halves to even in the default rounding mode; exact here, as every quotient
// of numbers below 2^31 is far from a half unless it is one).
TPwdFormat ParseByRemoving(const QString& Template, qint32 Length)
{
    TPwdFormat Result;
    QString& Format = Result.Format;
    Format = Template + u'~';
    qsizetype I = 1;
    bool RunOpen = false;
    qsizetype RunStart = 0;
    QString Digits;
    while (I <= Format.size()) {
        const QChar C = Format.at(I - 1);
        if (C.unicode() >= u'0' && C.unicode() <= u'9') {
            if (!RunOpen) {
                RunOpen = true;
                RunStart = I;
                Digits.clear();
            }
            Digits.append(C);
            Format.remove(I - 1, 1);
            continue;
        }
        if (RunOpen) {
            RunOpen = false;
            while (Digits.size() > 1 && Digits.at(0) == u'0')
                Digits.remove(0, 1);
            bool Ok = false;
            const qint64 Value = Digits.size() <= 10 ? Digits.toLongLong(&Ok) : -1;
            if (Ok && Value <= 2147483647)
                Result.Holders.append({qint32(RunStart), qint32(Value)});
        }
        if (C == u'*') {
            Result.Holders.append({qint32(I), 0});
            Format.remove(I - 1, 1);
        } else {
            ++I;
        }
    }
    Format.chop(1);

    qint64 Fixed = 0;
    qint64 Shares = 0;
    for (const TPwdFmtHolder& Holder : Result.Holders) {
        Fixed += Holder.Value;
        Shares += Holder.Value == 0 ? 1 : 0;
    }
    qint64 Remaining = qint64(Length) - Fixed;
    if (Remaining > 0 && Shares > 0) {
        qint64 Left = Shares;
        for (TPwdFmtHolder& Holder : Result.Holders) {
            if (Holder.Value != 0)
                continue;
            Holder.Value = qint32(std::nearbyintl(static_cast<long double>(Remaining) /
                                                  static_cast<long double>(Left)));
            --Left;
            Remaining -= Holder.Value;
        }
    }
    return Result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    if (Size < 5)
        return 0;
    const bool Utf16 = (Data[0] & 1) != 0;
    const bool WithPairs = (Data[0] & 2) != 0;
    const qint32 Length =
        static_cast<qint32>(std::uint32_t(Data[1]) | std::uint32_t(Data[2]) << 8 |
                            std::uint32_t(Data[3]) << 16 | std::uint32_t(Data[4]) << 24);
    Data += 5;
    Size -= 5;
    const QString Template =
        Utf16
            ? QString(reinterpret_cast<const QChar*>(Data), static_cast<qsizetype>(Size / 2))
            : QString::fromUtf8(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));

    TPwdFormat Format;
    ParsePwdFormat(Template, Length, Format);
    const TPwdFormat Expected = ParseByRemoving(Template, Length);
    Check(Format.Format == Expected.Format && Format.Holders == Expected.Holders,
          "parse differs from the step-by-step parse");

    // Format is the template without its ASCII digits and asterisks.
    QString Literals;
    for (QChar C : Template) {
        if (!(C.unicode() >= u'0' && C.unicode() <= u'9') && C != u'*')
            Literals.append(C);
    }
    Check(Format.Format == Literals, "Format is not the template's literals");

    // The Values before distribution: with length 0 nothing is left to share.
    TPwdFormat Undistributed;
    ParsePwdFormat(Template, 0, Undistributed);
    Check(Undistributed.Holders.size() == Format.Holders.size(), "holder count depends on length");
    qint64 Fixed = 0;
    qint64 Shares = 0;
    qint64 Sum = 0;
    qint32 LastIndex = 1;
    for (qsizetype I = 0; I < Format.Holders.size(); ++I) {
        const TPwdFmtHolder& Holder = Format.Holders[I];
        const TPwdFmtHolder& Before = Undistributed.Holders[I];
        Check(Holder.Index == Before.Index, "Index depends on length");
        Check(Holder.Index >= LastIndex && Holder.Index <= Format.Format.size() + 1,
              "Index out of order or out of range");
        Check(Holder.Value >= 0, "negative Value");
        Check(Before.Value == 0 || Holder.Value == Before.Value, "a fixed Value changed");
        LastIndex = Holder.Index;
        Fixed += Before.Value;
        Shares += Before.Value == 0 ? 1 : 0;
        Sum += Holder.Value;
    }
    const qint64 Remaining = qint64(Length) - Fixed;
    if (Shares > 0 && Remaining > 0)
        Check(Sum == Length, "the Values do not add up to the length");
    else
        Check(Sum == Fixed, "share placeholders got a share with nothing to share");

    // A password of Length characters (capped), some of them surrogate pairs.
    const qint64 Characters = std::min<qint64>(std::max<qint32>(Length, 0), MaxPasswordCharacters);
    QString Password;
    std::vector<qsizetype> Starts;
    for (qint64 I = 0; I < Characters; ++I) {
        Starts.push_back(Password.size());
        if (WithPairs && I % 3 == 1)
            Password.append(QChar::fromUcs4(0x1F600 + char32_t(I % 16)));
        else
            Password.append(QChar(u'a' + char16_t(I % 26)));
    }
    Starts.push_back(Password.size());

    const QString Formatted = ApplyPwdFormat(Format, Password);
    const qint64 Used = std::min(Characters, Sum);
    Check(Formatted.size() == Format.Format.size() + Starts[static_cast<std::size_t>(Used)],
          "formatted length is not the literals plus min(length, sum of Values) characters");

    QString Appended = QStringLiteral("prefix");
    AppendPwdFormat(Appended, Format, Password, Starts);
    Check(Appended == QStringLiteral("prefix") + Formatted, "AppendPwdFormat differs");

    if (!WithPairs)
        Check(Formatted == ApplyByInserting(Format, Password),
              "single pass differs from inserting");
    return 0;
}
