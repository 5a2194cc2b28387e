// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The duplicate search on the largest generated batch and on a long pasted
// list, against the pairwise search it replaces.

#include "listtools/MyCollation.h"
#include "listtools/MyFunctionsLines.h"
#include "support/ReferenceModels.h"

#include <benchmark/benchmark.h>

#include <unicode/locid.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>

namespace {

// Letters and digits, as a batch with the default options draws them.
const QString Alphabet = QStringLiteral("abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789");

struct TInput
{
    QStringList Lines;
    QString Expected; // the line the search must report
};

// Count random lines of Length characters (fixed seed), with one line copied
// further down, so there is exactly one answer to check.
TInput MakeInput(int Count, int Length)
{
    std::mt19937 Random(static_cast<unsigned>(Count * 7919 + Length));
    std::uniform_int_distribution<int> Pick(0, static_cast<int>(Alphabet.size()) - 1);
    TInput Input;
    Input.Lines.reserve(Count);
    for (int I = 0; I < Count; ++I) {
        QString Line(Length, Qt::Uninitialized);
        for (int K = 0; K < Length; ++K)
            Line[K] = Alphabet[Pick(Random)];
        Input.Lines.append(Line);
    }
    Input.Lines[Count * 2 / 3] = Input.Lines[Count / 3];
    Input.Expected = Input.Lines[Count / 3];
    return Input;
}

const TInput& CachedInput(int Count, int Length)
{
    static std::map<std::pair<int, int>, TInput> Inputs;
    auto Found = Inputs.find({Count, Length});
    if (Found == Inputs.end())
        Found = Inputs.emplace(std::make_pair(Count, Length), MakeInput(Count, Length)).first;
    return Found->second;
}

void CheckAnswer(benchmark::State& State, bool Unique, const QString& Found, const TInput& Input)
{
    if (Unique || Found != Input.Expected)
        State.SkipWithError("wrong duplicate reported");
}

void BM_LinesAreUnique(benchmark::State& State)
{
    const TInput& Input =
        CachedInput(static_cast<int>(State.range(0)), static_cast<int>(State.range(1)));
    for (auto _ : State) {
        QString Found;
        const bool Unique = LinesAreUnique(Input.Lines, true, &Found);
        benchmark::DoNotOptimize(Unique);
        CheckAnswer(State, Unique, Found, Input);
    }
    State.counters["lines"] = static_cast<double>(State.range(0));
}

void BM_PairwiseLinesAreUnique(benchmark::State& State)
{
    const TInput& Input =
        CachedInput(static_cast<int>(State.range(0)), static_cast<int>(State.range(1)));
    for (auto _ : State) {
        QString Found;
        const bool Unique = PairwiseLinesAreUnique(Input.Lines, true, Found);
        benchmark::DoNotOptimize(Unique);
        CheckAnswer(State, Unique, Found, Input);
    }
}

// The largest batch: 1,000 passwords of 1,000 characters.
BENCHMARK(BM_LinesAreUnique)->Args({1000, 1000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PairwiseLinesAreUnique)->Args({1000, 1000})->Unit(benchmark::kMillisecond);
// A pasted list, at two sizes to show how the time grows.
BENCHMARK(BM_LinesAreUnique)->Args({10000, 20})->Args({100000, 20})->Unit(benchmark::kMillisecond);

// Prints the console table and keeps the times of each run for the ratios.
class TRatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& Runs) override
    {
        ConsoleReporter::ReportRuns(Runs);
        for (const Run& R : Runs) {
            if (R.run_type == Run::RT_Iteration && !R.error_occurred)
                FTimes[R.benchmark_name()] = {R.GetAdjustedRealTime(), R.GetAdjustedCPUTime()};
        }
    }

    // Both clocks: on a busy machine the wall clock also counts other work.
    void PrintRatio(const char* Label, const std::string& Numerator, const std::string& Denominator,
                    double Goal) const
    {
        const auto N = FTimes.find(Numerator);
        const auto D = FTimes.find(Denominator);
        if (N == FTimes.end() || D == FTimes.end() || D->second.first <= 0 || D->second.second <= 0)
            return;
        const double Real = N->second.first / D->second.first;
        const double Cpu = N->second.second / D->second.second;
        std::printf("%s: %.3f real, %.3f CPU (goal below %g): %s\n", Label, Real, Cpu, Goal,
                    Cpu < Goal ? "met" : "NOT MET");
    }

private:
    std::map<std::string, std::pair<double, double>> FTimes;
};

} // namespace

int main(int argc, char** argv)
{
    // The same collation on every machine.
    UErrorCode Status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("en", "US"), Status);
    ResetDefaultCollator();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    benchmark::Shutdown();

    std::fflush(stdout);
    Reporter.PrintRatio("1,000 x 1,000: hashed / pairwise time", "BM_LinesAreUnique/1000/1000",
                        "BM_PairwiseLinesAreUnique/1000/1000", 0.1);
    Reporter.PrintRatio("20-character lines: 100,000 / 10,000 time", "BM_LinesAreUnique/100000/20",
                        "BM_LinesAreUnique/10000/20", 15);
    return 0;
}
