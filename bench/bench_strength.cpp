// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The strength readout runs on every keystroke in the options, so its figure
// must come at the cost of a keystroke even for a pasted text of a million
// custom characters.

#include "generation/PasswordStrength.h"

#include <benchmark/benchmark.h>

namespace {

TPasswordOptions WithCustomChars(qsizetype Size, bool WithPairs)
{
    TPasswordOptions Options;
    Options.UseCustomChars = true;
    QString Chars;
    Chars.reserve(Size);
    for (qsizetype I = 0; Chars.size() < Size; ++I) {
        if (WithPairs && I % 8 == 0) {
            const auto Pair = QChar::fromUcs4(0x1F600 + char32_t(I % 80));
            Chars += QStringView(Pair);
        } else {
            Chars += QChar(char16_t(0x21 + (I * 7919) % 0x3000));
        }
    }
    Options.CustomChars = Chars;
    return Options;
}

void Strength(benchmark::State& State, const TPasswordOptions& Options)
{
    for (auto _ : State)
        benchmark::DoNotOptimize(PasswordStrength(Options));
}

} // namespace

BENCHMARK_CAPTURE(Strength, design_values, TPasswordOptions{});
BENCHMARK_CAPTURE(Strength, format_8_4_4_4_12, [] {
    TPasswordOptions Options;
    Options.UseCustomFormat = true;
    Options.CustomFormat = QStringLiteral("{8-4-4-4-12}");
    return Options;
}());
BENCHMARK_CAPTURE(Strength, custom_40000, WithCustomChars(40000, false));
BENCHMARK_CAPTURE(Strength, custom_1000000_with_pairs, WithCustomChars(1000000, true));
BENCHMARK_CAPTURE(Strength, every_class_design_values, [] {
    TPasswordOptions Options;
    Options.EveryClassAtLeastOnce = true;
    return Options;
}());
BENCHMARK_CAPTURE(Strength, every_class_custom_1000000_with_pairs, [] {
    TPasswordOptions Options = WithCustomChars(1000000, true);
    Options.EveryClassAtLeastOnce = true;
    Options.PasswordLength = 1000;
    Options.ExcludedChars = QStringLiteral("abc");
    return Options;
}());

BENCHMARK_MAIN();
