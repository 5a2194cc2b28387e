// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The list tools over any small list of lines. Input: one byte of flags (bits
// 0 and 1 pick the collation locale, bit 2 ignores empty lines), then the
// lines as UTF-16 code units (two bytes each, low byte first) separated by
// U+000A; the random case draws its coins from the bytes after a U+0000 unit.
//
// What must hold: each case change keeps the number of lines and the length
// of every line, maps the ASCII letters as expected and leaves the rest of
// ASCII alone; the duplicate search gives the answer and the line that a
// comparison of every pair of lines by IsSameString gives.

#include "listtools/MyCollation.h"
#include "listtools/MyFunctionsLines.h"
#include "platform/RandomSource.h"
#include "support/ReferenceModels.h"
#include "support/ScriptedRandom.h"

#include <unicode/locid.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Every pair is compared, so the lists stay small.
constexpr qsizetype MaxLines = 24;
constexpr qsizetype MaxLineUnits = 40;

void Check(bool Condition, const char* What)
{
    if (Condition)
        return;
    std::fprintf(stderr, "fuzz_listtools: %s\n", What);
    std::abort();
}

bool IsAsciiLower(char16_t C)
{
    return C >= u'a' && C <= u'z';
}

bool IsAsciiUpper(char16_t C)
{
    return C >= u'A' && C <= u'Z';
}

enum class TCase
{
    Upper,
    Lower,
    Random,
};

// Same shape, and each ASCII unit as the conversion must leave it.
void CheckCaseChange(const QStringList& Before, const QStringList& After, TCase Case)
{
    Check(After.size() == Before.size(), "a case change changes the number of lines");
    for (qsizetype L = 0; L < Before.size(); ++L) {
        const QString& Old = Before[L];
        const QString& New = After[L];
        Check(New.size() == Old.size(), "a case change changes the length of a line");
        for (qsizetype I = 0; I < Old.size(); ++I) {
            const char16_t O = Old.at(I).unicode();
            const char16_t N = New.at(I).unicode();
            if (O >= 128)
                continue;
            const char16_t Upper = IsAsciiLower(O) ? char16_t(O - 32) : O;
            const char16_t Lower = IsAsciiUpper(O) ? char16_t(O + 32) : O;
            switch (Case) {
            case TCase::Upper:
                Check(N == Upper, "upper case maps an ASCII unit wrongly");
                break;
            case TCase::Lower:
                Check(N == Lower, "lower case maps an ASCII unit wrongly");
                break;
            case TCase::Random:
                Check(N == Upper || N == Lower, "random case maps an ASCII unit wrongly");
                break;
            }
        }
    }
}

void UseLocale(unsigned Pick)
{
    static const char* const Locales[] = {"en_US", "tr_TR", "sv_SE", "ja_JP"};
    static int Current = -1;
    if (Current == int(Pick))
        return;
    UErrorCode Status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale(Locales[Pick]), Status);
    ResetDefaultCollator();
    Current = int(Pick);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    if (Size < 1)
        return 0;
    UseLocale(Data[0] & 3);
    const bool IgnoreEmpty = (Data[0] & 4) != 0;

    QStringList Lines{QString()};
    std::size_t At = 1;
    for (; At + 1 < Size; At += 2) {
        const char16_t Unit = char16_t(Data[At] | Data[At + 1] << 8);
        if (Unit == 0) {
            At += 2;
            break;
        }
        if (Unit == u'\n') {
            if (Lines.size() == MaxLines)
                break;
            Lines.append(QString());
        } else if (Lines.back().size() < MaxLineUnits) {
            Lines.back().append(QChar(Unit));
        }
    }
    TBytes Coins;
    for (; At < Size; ++At)
        Coins.push_back(Data[At]);

    QString Duplicate = QStringLiteral("untouched");
    QString Expected;
    const bool Unique = LinesAreUnique(Lines, IgnoreEmpty, &Duplicate);
    Check(Unique == PairwiseLinesAreUnique(Lines, IgnoreEmpty, Expected),
          "the duplicate search and the pairwise comparison disagree");
    Check(Duplicate == Expected, "the duplicate search reports another line");
    Check(LinesAreUnique(Lines, IgnoreEmpty) == Unique, "the answer depends on the out parameter");

    QStringList Upper = Lines;
    UpperCaseLines(Upper);
    CheckCaseChange(Lines, Upper, TCase::Upper);
    QStringList Lower = Lines;
    LowerCaseLines(Lower);
    CheckCaseChange(Lines, Lower, TCase::Lower);

    // The coins come from the input, so that a finding repeats.
    TScriptedBytes Source(Coins);
    SetRandomByteSourceForTesting(&Source);
    QStringList Random = Lines;
    RandomCaseLines(Random);
    SetRandomByteSourceForTesting(nullptr);
    CheckCaseChange(Lines, Random, TCase::Random);
    return 0;
}
