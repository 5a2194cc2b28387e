// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The largest regular batch (1000 passwords of 1000 characters) beside a loop
// that only reads as many bytes from getrandom as the batch took. The batch is
// meant to cost at most twice the bare read: the random bytes are the part
// that cannot be made cheaper.

#include "generation/PasswordGenerator.h"
#include "platform/RandomSource.h"

#include <benchmark/benchmark.h>

#include <sys/random.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

// The same blocks as the program's own source reads.
void BareRead(std::uint64_t Bytes)
{
    static std::vector<unsigned char> Block(64 * 1024);
    while (Bytes > 0) {
        const std::size_t Want = Bytes < Block.size() ? Bytes : Block.size();
        const ssize_t Got = getrandom(Block.data(), Want, 0);
        if (Got <= 0) {
            std::perror("getrandom");
            std::exit(1);
        }
        benchmark::DoNotOptimize(Block.data());
        Bytes -= static_cast<std::uint64_t>(Got);
    }
}

std::map<std::string, double> GRatios;

TPasswordOptions LargestBatch(const char* Template)
{
    TPasswordOptions Options;
    Options.PasswordLength = 1000;
    Options.NumberOfPasswords = 1000;
    if (Template != nullptr) {
        Options.UseCustomFormat = true;
        Options.CustomFormat = QString::fromUtf8(Template);
    }
    return Options;
}

// The framework times the batch; the bare read of the bytes that very batch
// took is timed by hand right after it, outside the measured time.
void RunBatchBesideBareRead(benchmark::State& State, const char* Name,
                            const TPasswordOptions& Options)
{
    TTextTarget Target;
    bool IsPasswordAscii = false;
    double BatchSeconds = 0;
    double BareSeconds = 0;
    std::uint64_t Bytes = 0;
    for (auto _ : State) {
        const std::uint64_t Before = RandomBytesUsedForTesting();
        const auto Start = TClock::now();
        GeneratePasswords(Options, Target, IsPasswordAscii);
        benchmark::DoNotOptimize(Target.Text().constData());
        const auto Generated = TClock::now();
        const std::uint64_t Used = RandomBytesUsedForTesting() - Before;

        State.PauseTiming();
        const auto ReadStart = TClock::now();
        BareRead(Used);
        const auto ReadEnd = TClock::now();
        State.ResumeTiming();

        BatchSeconds += std::chrono::duration<double>(Generated - Start).count();
        BareSeconds += std::chrono::duration<double>(ReadEnd - ReadStart).count();
        Bytes += Used;
    }
    const double Iterations = static_cast<double>(State.iterations());
    const double Ratio = BatchSeconds / BareSeconds;
    State.counters["random_bytes"] = static_cast<double>(Bytes) / Iterations;
    State.counters["batch_ms"] = BatchSeconds * 1e3 / Iterations;
    State.counters["bare_read_ms"] = BareSeconds * 1e3 / Iterations;
    State.counters["ratio"] = Ratio;
    GRatios[Name] = Ratio;
}

void BM_Batch1000x1000(benchmark::State& State)
{
    RunBatchBesideBareRead(State, "default options", LargestBatch(nullptr));
}

void BM_Batch1000x1000Format(benchmark::State& State)
{
    RunBatchBesideBareRead(State, "format {8-4-4-4-12}", LargestBatch("{8-4-4-4-12}"));
}

// Every chosen class at least once: each password checked, and drawn again
// where one misses a class, which at this length is next to never (a digit
// is missing from about one password in 10^127).
void BM_Batch1000x1000EveryClass(benchmark::State& State)
{
    TPasswordOptions Options = LargestBatch(nullptr);
    Options.EveryClassAtLeastOnce = true;
    RunBatchBesideBareRead(State, "every class at least once", Options);
}

// The reference alone: one million bytes and the rejected extra, as a
// default-pool batch takes them.
void BM_BareRead(benchmark::State& State)
{
    for (auto _ : State)
        BareRead(static_cast<std::uint64_t>(State.range(0)));
    State.SetBytesProcessed(State.iterations() * State.range(0));
}

} // namespace

BENCHMARK(BM_Batch1000x1000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Batch1000x1000Format)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Batch1000x1000EveryClass)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareRead)->Arg(1000000 * 256 / 252)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& [Name, Ratio] : GRatios)
        std::printf("%s: batch / bare getrandom read = %.2f (goal: at most 2)\n", Name.c_str(),
                    Ratio);
    return 0;
}
