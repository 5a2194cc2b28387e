// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// F5 with 1000 passwords of 1000 characters: from the action to the pane
// holding (and showing) the text, against the core batch alone in the same run,
// and with a pool of separators against the design pool. Then the resident
// memory that whole-list conversions add to such a list: the pane's undo
// history must not keep every earlier list.

#include "generation/PasswordGenerator.h"
#include "ui/MainForm.h"

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace {

// The options not set here keep their defaults, so the core batch and the shared window generate
// from the same settings.
TPasswordOptions LargestBatch()
{
    TPasswordOptions Options;
    Options.PasswordLength = 1000;
    Options.NumberOfPasswords = 1000;
    return Options;
}

void BM_CoreBatch(benchmark::State& State)
{
    const TPasswordOptions Options = LargestBatch();
    bool IsPasswordAscii = false;
    for (auto _ : State) {
        TTextTarget Target;
        // Each password gets room for itself and a two-character line break: 1000 * (1000 + 2) =
        // 1,002,000 characters. The cast makes the product a qsizetype.
        Target.Reserve(qsizetype(Options.NumberOfPasswords) * (Options.PasswordLength + 2));
        GeneratePasswords(Options, Target, IsPasswordAscii);
        benchmark::DoNotOptimize(Target.Text().size());
    }
}
BENCHMARK(BM_CoreBatch)->Unit(benchmark::kMillisecond)->UseRealTime();

// Made in main, so that it goes before the application does.
std::unique_ptr<TFormMain> GForm;

// Creates and shows the form on the first call and returns the same one afterwards. Callers fetch
// it before their timed loop, so building the window is not measured; the pending events are
// processed here for the same reason.
TFormMain& Window()
{
    if (!GForm) {
        GForm = std::make_unique<TFormMain>(LargestBatch(), QString(), false);
        GForm->show();
        QApplication::processEvents();
    }
    return *GForm;
}

void BM_WindowGenerate(benchmark::State& State)
{
    TFormMain& Form = Window();
    // The lookups go by object name and give null if a name no longer matches, so renaming the
    // action or the pane in the form must be followed here.
    auto* Generate = Form.findChild<QAction*>(QStringLiteral("ActionGenerate"));
    auto* Pane = Form.findChild<QPlainTextEdit*>(QStringLiteral("Memo_Passwords"));
    for (auto _ : State) {
        Generate->trigger();
        Pane->viewport()->repaint(); // on the screen, not only in the document
    }
    // A full batch has one block per password, and Qt counts a separator for each block, which
    // makes 1,001,000 characters. The test stands after the loop so that it adds nothing to the
    // time.
    if (Pane->document()->blockCount() != 1000 || Pane->document()->characterCount() < 1000000) {
        State.SkipWithError("the pane does not hold the batch");
    }
}
BENCHMARK(BM_WindowGenerate)->Unit(benchmark::kMillisecond)->UseRealTime();

// A pool of "x" and the paragraph separator: about half the characters are
// drawn by the pane as stand-ins.
std::unique_ptr<TFormMain> GSeparatorForm;

void BM_WindowGenerateSeparators(benchmark::State& State)
{
    if (!GSeparatorForm) {
        TPasswordOptions Options = LargestBatch();
        // With the three built-in sets off, the two custom characters are left as the pool. This
        // form is separate from the shared one, whose options must stay at the defaults for the
        // comparison.
        Options.UseLowerLetters = false;
        Options.UseUpperLetters = false;
        Options.UseDigits = false;
        Options.UseCustomChars = true;
        Options.CustomChars = QStringLiteral("x\u2029");
        GSeparatorForm = std::make_unique<TFormMain>(Options, QString(), false);
        GSeparatorForm->show();
        QApplication::processEvents();
    }
    auto* Generate = GSeparatorForm->findChild<QAction*>(QStringLiteral("ActionGenerate"));
    auto* Pane = GSeparatorForm->findChild<QPlainTextEdit*>(QStringLiteral("Memo_Passwords"));
    for (auto _ : State) {
        Generate->trigger();
        Pane->viewport()->repaint();
    }
    // The expected size is 1,000,000 password characters plus a two-character break between
    // neighbouring lines, none after the last: 1,001,998.
    if (GSeparatorForm->PasswordLines().size() != 1000 ||
        GSeparatorForm->PasswordsText().size() != 1000 * 1000 + 999 * 2) {
        State.SkipWithError("the pane does not hold the batch");
    }
}
BENCHMARK(BM_WindowGenerateSeparators)->Unit(benchmark::kMillisecond)->UseRealTime();

// The pane's whole text, as Save and the list tools read it.
void BM_WindowPasswordsText(benchmark::State& State)
{
    TFormMain& Form = Window();
    // The pane is filled once before the loop, so only fetching the text is timed.
    Form.findChild<QAction*>(QStringLiteral("ActionGenerate"))->trigger();
    for (auto _ : State) {
        benchmark::DoNotOptimize(Form.PasswordsText().size());
    }
}
BENCHMARK(BM_WindowPasswordsText)->Unit(benchmark::kMillisecond)->UseRealTime();

// The case conversions rewrite the pane's lines in place.
void BM_WindowUpperCase(benchmark::State& State)
{
    TFormMain& Form = Window();
    auto* Generate = Form.findChild<QAction*>(QStringLiteral("ActionGenerate"));
    auto* Upper = Form.findChild<QAction*>(QStringLiteral("ActionUpperCase"));
    auto* Lower = Form.findChild<QAction*>(QStringLiteral("ActionLowerCase"));
    auto* Pane = Form.findChild<QPlainTextEdit*>(QStringLiteral("Memo_Passwords"));
    Generate->trigger();
    bool ToUpper = true;
    for (auto _ : State) {
        (ToUpper ? Upper : Lower)->trigger();
        // The direction changes on each pass, because a second upper-case run in a row would find
        // no letters left to convert.
        ToUpper = !ToUpper;
        Pane->viewport()->repaint();
    }
}
BENCHMARK(BM_WindowUpperCase)->Unit(benchmark::kMillisecond)->UseRealTime();

// The process's resident memory in kB, from /proc/self/status.
long ResidentKb()
{
    std::ifstream Status("/proc/self/status");
    std::string Key;
    long Kb = -1;
    while (Status >> Key) {
        if (Key == "VmRSS:") {
            Status >> Kb;
            break;
        }
        Status.ignore(1 << 20, '\n');
    }
    return Kb;
}

// F5 with 1000 x 1000 in a window of its own, then Ctrl+R (random case) ten
// times and ten times more: the resident memory after the batch and after
// each ten. The first conversions may raise it by what one conversion holds
// (the list before it, for its undo); the later ten must keep no more.
void PrintConversionMemory(double GoalMb)
{
    auto Form = std::make_unique<TFormMain>(LargestBatch(), QString(), false);
    Form->show();
    QApplication::processEvents();
    auto* Pane = Form->findChild<QPlainTextEdit*>(QStringLiteral("Memo_Passwords"));
    Form->findChild<QAction*>(QStringLiteral("ActionGenerate"))->trigger();
    Pane->viewport()->repaint();
    QApplication::processEvents();
    auto* RandomCase = Form->findChild<QAction*>(QStringLiteral("ActionRandomCase"));
    const auto Convert = [&] {
        for (int Conversion = 0; Conversion < 10; ++Conversion) {
            RandomCase->trigger();
            Pane->viewport()->repaint();
            QApplication::processEvents();
        }
        return ResidentKb();
    };
    const long AfterBatch = ResidentKb();
    const long AfterTen = Convert();
    const long AfterTwenty = Convert();
    if (AfterBatch < 0 || AfterTen < 0 || AfterTwenty < 0) {
        std::printf("resident memory after conversions: not measured\n");
        return;
    }
    const double LaterMb = double(AfterTwenty - AfterTen) / 1024;
    std::printf("resident memory after F5 1000 x 1000: %.1f MB, after 10 random-case "
                "conversions: %.1f MB, after 20: %.1f MB; the later 10 add %.1f MB (goal: at "
                "most %g) %s\n",
                double(AfterBatch) / 1024, double(AfterTen) / 1024, double(AfterTwenty) / 1024,
                LaterMb, GoalMb, LaterMb <= GoalMb ? "met" : "MISSED");
}

// Prints the usual console table and also remembers the wall-clock time of each successful run
// under its full name, from which main works out ratios once all runs are over.
class TRatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& Runs) override
    {
        ConsoleReporter::ReportRuns(Runs);
        for (const Run& R : Runs) {
            // Aggregates such as a mean are left out, and so are runs that reported an error. If a
            // benchmark is repeated, the last run replaces the earlier ones.
            if (R.run_type == Run::RT_Iteration && !R.error_occurred) {
                FTimes[R.benchmark_name()] = R.GetAdjustedRealTime();
            }
        }
    }

    void PrintRatio(const char* Figure, const std::string& Numerator,
                    const std::string& Denominator, double Goal) const
    {
        const auto N = FTimes.find(Numerator);
        const auto D = FTimes.find(Denominator);
        // A benchmark that was filtered out or failed has no entry; the zero test protects the
        // division below.
        if (N == FTimes.end() || D == FTimes.end() || D->second <= 0) {
            std::printf("%s: not measured\n", Figure);
            return;
        }
        // Both benchmarks report in milliseconds, so the unit cancels: 40 ms over 10 ms prints
        // 4.00, which meets a goal of 5.
        const double Ratio = N->second / D->second;
        std::printf("%s: %.2f (goal: at most %g) %s\n", Figure, Ratio, Goal,
                    Ratio <= Goal ? "met" : "MISSED");
    }

private:
    std::map<std::string, double> FTimes;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication Application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    TRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    benchmark::Shutdown();
    GForm.reset();
    GSeparatorForm.reset();
    std::fflush(stdout);
    Reporter.PrintRatio("F5 into the pane / core batch, 1000 x 1000", "BM_WindowGenerate/real_time",
                        "BM_CoreBatch/real_time", 5);
    Reporter.PrintRatio("F5 with pool \"x\" + U+2029 / design pool, 1000 x 1000",
                        "BM_WindowGenerateSeparators/real_time", "BM_WindowGenerate/real_time", 2);
    // A conversion's undo step holds the list before it (2 MB of UTF-16);
    // ten more conversions must not hold ten more lists.
    PrintConversionMemory(2);
    return 0;
}
