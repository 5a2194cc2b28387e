// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Reading a settings file of 1 MiB: an edited file with comments, other
// sections and repeated keys, in each of the encodings the reader detects.

#include "encoding/MyTextEncoding.h"
#include "settings/MySettings.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// 1,048,576, counted in characters of the text; the encoded size differs, and UTF-16 takes two
// bytes for each of them.
constexpr qsizetype FileSize = 1 << 20;

// Comments, foreign sections and General sections in turn, until 1 MiB of
// text; only the last General section counts, and it holds the values the
// check expects.
QString MakeSettingsText()
{
    QString text;
    text.reserve(FileSize + 512);
    int block = 0;
    // Stopping 512 characters early leaves room for the closing section, which must come last.
    while (text.size() < FileSize - 512) {
        text += QStringLiteral("; block %1, written by hand\r\n").arg(block);
        text += QStringLiteral("[Other%1]\r\nKey=Value %1\r\nPasswordLength=999\r\n").arg(block);
        text += QStringLiteral("  [general]  \r\n");
        // Stays within 1 to 1000: block 999 writes 1000 and block 1000 starts again at 1.
        text += QStringLiteral("  passwordlength = %1 \r\n").arg(block % 1000 + 1);
        // Written in hexadecimal after a dollar sign, from $1 to $ff: block 254 gives $ff and
        // block 255 gives $1 again.
        text += QStringLiteral("NumberOfPasswords=$%1\r\n").arg(block % 255 + 1, 0, 16);
        // A lone LF and a lone CR end these two lines, beside the CRLF used elsewhere, and the
        // value holds spaces, an equals sign and two non-ASCII characters.
        text += QStringLiteral("UseDigits=0\nCustomChars=  =%1=\u00E9\u20AC  \r").arg(block);
        text +=
            QStringLiteral("Unknown%1=something long enough to be skipped quickly\r\n").arg(block);
        ++block;
    }
    text += QStringLiteral("[General]\r\nPasswordLength=16\r\nNumberOfPasswords=7\r\n"
                           "CustomChars=!?\r\nUseCustomFormat=1\r\nCustomFormat=4-*-4\r\n");
    return text;
}

QByteArray Utf16Le(const QString& Text)
{
    return ByteOrderMark(TTextEncoding::Unicode) + EncodeText(Text, TTextEncoding::Unicode);
}

// The text is built on the first call and shared by all the benchmarks.
const QString& Text()
{
    static const QString text = MakeSettingsText();
    return text;
}

bool Check(const TPasswordOptions& Options)
{
    // The last section has no UseDigits key while the earlier General sections set it to 0, so a
    // true value here shows that nothing was carried over from them.
    return Options.PasswordLength == 16 && Options.NumberOfPasswords == 7 &&
           Options.CustomChars == QStringLiteral("!?") && Options.UseCustomChars &&
           Options.UseCustomFormat && Options.UseDigits;
}

void Parse(benchmark::State& State, const QByteArray& Bytes, const QByteArray& CodeSet)
{
    for (auto _ : State) {
        // Fresh options on every pass, so that values read by an earlier pass cannot satisfy the
        // check.
        TPasswordOptions options;
        ApplySettings(TSettingsReader::FromBytes(Bytes, CodeSet), options);
        benchmark::DoNotOptimize(options);
        if (!Check(options)) {
            State.SkipWithError("wrong values read");
            // SkipWithError only marks the run as failed; leaving the loop is up to the code here.
            break;
        }
    }
    State.SetBytesProcessed(State.iterations() * Bytes.size());
    State.counters["file_bytes"] = double(Bytes.size());
}

void BM_ParseUtf8Mark(benchmark::State& State)
{
    // Static, because the framework may call this function several times while it settles the
    // iteration count; the encoding is done once.
    static const QByteArray bytes =
        ByteOrderMark(TTextEncoding::Utf8) + EncodeText(Text(), TTextEncoding::Utf8);
    Parse(State, bytes, "UTF-8");
}

void BM_ParseUtf16Mark(benchmark::State& State)
{
    static const QByteArray bytes = Utf16Le(Text());
    Parse(State, bytes, "UTF-8");
}

void BM_ParseNoMarkUtf8Locale(benchmark::State& State)
{
    static const QByteArray bytes = EncodeText(Text(), TTextEncoding::Utf8);
    Parse(State, bytes, "UTF-8");
}

void BM_ParseNoMarkLatin1Locale(benchmark::State& State)
{
    // ISO-8859-15 has both the accented letter and the euro sign, one byte each, so no character
    // of the text is lost.
    static const QByteArray bytes = EncodeText(Text(), TTextEncoding::Ansi, "ISO-8859-15");
    Parse(State, bytes, "ISO-8859-15");
}

// The whole LoadSettingsFile, reading included (the file is in the page cache).
void BM_LoadSettingsFile(benchmark::State& State)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("kestrix.ini"));
    QFile file(name);
    const QByteArray bytes =
        ByteOrderMark(TTextEncoding::Utf8) + EncodeText(Text(), TTextEncoding::Utf8);
    // The size comparison also catches a short write. Returning before the loop is allowed once
    // the run is marked as skipped.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        State.SkipWithError("cannot write the settings file");
        return;
    }
    // Closing flushes QFile's buffer; without it the loads below could see an incomplete file.
    file.close();
    for (auto _ : State) {
        TPasswordOptions options;
        LoadSettingsFile(name, options);
        benchmark::DoNotOptimize(options);
        if (!Check(options)) {
            State.SkipWithError("wrong values read");
            break;
        }
    }
    State.SetBytesProcessed(State.iterations() * bytes.size());
}

} // namespace

BENCHMARK(BM_ParseUtf8Mark)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseUtf16Mark)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseNoMarkUtf8Locale)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseNoMarkLatin1Locale)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSettingsFile)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
