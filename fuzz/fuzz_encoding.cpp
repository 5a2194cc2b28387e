// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The encoders of password list files over any text, lone surrogates
// included. Input: one byte that picks the character set standing for ANSI,
// then the text as UTF-16 code units (two bytes each, low byte first).
//
// What must hold: the two UTF-16 forms are the code units exactly; UTF-8 is
// valid and reads back as the text (a lone surrogate as U+FFFD); ASCII is
// below 128, keeps every ASCII character, and gives every other code point at
// least one printable stand-in, never a control code; an ANSI character set
// encodes each code point on its own, whatever fast path a run of ASCII
// takes; UTF-7 reads back as the text through ICU's own UTF-7 decoder.

#include "encoding/MyTextEncoding.h"

#include <unicode/ucnv.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

// Longer texts only repeat what these show; the checks per code point open a
// converter each.
constexpr qsizetype MaxUnits = 64;

void Check(bool Condition, const char* What)
{
    if (Condition)
        return;
    std::fprintf(stderr, "fuzz_encoding: %s\n", What);
    std::abort();
}

bool IsPairAt(const QString& Text, qsizetype I)
{
    return I + 1 < Text.size() && Text.at(I).isHighSurrogate() && Text.at(I + 1).isLowSurrogate();
}

// The text split into code points, a lone surrogate being one of its own.
QList<QString> CodePoints(const QString& Text)
{
    QList<QString> Points;
    for (qsizetype I = 0; I < Text.size();) {
        const qsizetype Width = IsPairAt(Text, I) ? 2 : 1;
        Points.append(Text.mid(I, Width));
        I += Width;
    }
    return Points;
}

QString WithLoneSurrogatesAs(const QString& Text, QChar Replacement)
{
    QString Result;
    for (const QString& Point : CodePoints(Text))
        Result += Point.size() == 1 && Point.at(0).isSurrogate() ? QString(Replacement) : Point;
    return Result;
}

bool IsPrintableAscii(char Byte)
{
    return Byte >= 0x20 && Byte < 0x7F;
}

std::optional<QString> DecodeUtf7(const QByteArray& Bytes)
{
    UErrorCode Error = U_ZERO_ERROR;
    UConverter* Converter = ucnv_open("UTF-7", &Error);
    if (U_FAILURE(Error))
        return std::nullopt;
    ucnv_setToUCallBack(Converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &Error);
    QString Text(Bytes.size() + 1, Qt::Uninitialized);
    const int32_t Units =
        ucnv_toUChars(Converter, reinterpret_cast<UChar*>(Text.data()), int32_t(Text.size()),
                      Bytes.constData(), int32_t(Bytes.size()), &Error);
    ucnv_close(Converter);
    if (U_FAILURE(Error))
        return std::nullopt;
    Text.resize(Units);
    return Text;
}

void CheckUtf16(const QString& Text)
{
    const QByteArray Little = EncodeText(Text, TTextEncoding::Unicode);
    const QByteArray Big = EncodeText(Text, TTextEncoding::BigEndianUnicode);
    Check(Little.size() == 2 * Text.size() && Big.size() == 2 * Text.size(),
          "UTF-16 is not two bytes per code unit");
    for (qsizetype I = 0; I < Text.size(); ++I) {
        const char16_t Unit = Text.at(I).unicode();
        Check(uchar(Little[2 * I]) == (Unit & 0xFF) && uchar(Little[2 * I + 1]) == (Unit >> 8),
              "little-endian UTF-16 differs from the code units");
        Check(uchar(Big[2 * I]) == (Unit >> 8) && uchar(Big[2 * I + 1]) == (Unit & 0xFF),
              "big-endian UTF-16 differs from the code units");
    }
}

void CheckUtf8(const QString& Text)
{
    const QByteArray Bytes = EncodeText(Text, TTextEncoding::Utf8);
    const std::optional<QString> Decoded = DecodeUtf8Strict(Bytes.constData(), Bytes.size());
    Check(Decoded.has_value(), "UTF-8 output is not valid UTF-8");
    Check(*Decoded == WithLoneSurrogatesAs(Text, QChar(0xFFFD)),
          "UTF-8 does not read back as the text");
}

void CheckAscii(const QString& Text)
{
    const QByteArray Whole = EncodeText(Text, TTextEncoding::Ascii);
    QByteArray Pieces;
    for (const QString& Point : CodePoints(Text)) {
        const QByteArray Bytes = EncodeText(Point, TTextEncoding::Ascii);
        Pieces += Bytes;
        Check(!Bytes.isEmpty(), "ASCII drops a code point");
        if (Point.size() == 1 && Point.at(0).unicode() < 128) {
            Check(Bytes == QByteArray(1, char(Point.at(0).unicode())),
                  "ASCII changes an ASCII character");
            continue;
        }
        for (const char Byte : Bytes)
            Check(IsPrintableAscii(Byte), "ASCII stands in a control code or a byte above 127");
    }
    Check(Whole == Pieces, "ASCII of the text differs from ASCII of its code points");
}

void CheckAnsi(const QString& Text, const QByteArray& CodeSet)
{
    const QByteArray Whole = EncodeText(Text, TTextEncoding::Ansi, CodeSet);
    QByteArray Pieces;
    for (const QString& Point : CodePoints(Text)) {
        const QByteArray Bytes = EncodeText(Point, TTextEncoding::Ansi, CodeSet);
        Check(!Bytes.isEmpty(), "ANSI drops a code point");
        Pieces += Bytes;
    }
    Check(Whole == Pieces, "ANSI of the text differs from ANSI of its code points");
    if (CodeSet == "ANSI_X3.4-1968")
        Check(Whole == EncodeText(Text, TTextEncoding::Ascii),
              "US-ASCII as ANSI differs from ASCII");
    if (CodeSet == "UTF-8")
        Check(Whole == WithLoneSurrogatesAs(Text, u'?').toUtf8(),
              "UTF-8 as ANSI is not the text with \"?\" for lone surrogates");
}

void CheckUtf7(const QString& Text)
{
    const QByteArray Bytes = EncodeText(Text, TTextEncoding::Utf7);
    for (const char Byte : Bytes)
        Check(uchar(Byte) < 128, "UTF-7 output holds a byte above 127");
    const std::optional<QString> Decoded = DecodeUtf7(Bytes);
    Check(Decoded.has_value(), "UTF-7 output does not decode");
    Check(*Decoded == Text, "UTF-7 does not read back as the text");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    if (Size < 1)
        return 0;
    static const QByteArray CodeSets[] = {"ANSI_X3.4-1968", "UTF-8",  "ISO-8859-1", "ISO-8859-15",
                                          "CP1252",         "EUC-JP", "KOI8-R",     "GB18030"};
    const QByteArray& CodeSet = CodeSets[Data[0] % std::size(CodeSets)];
    const qsizetype Units = std::min<qsizetype>(qsizetype((Size - 1) / 2), MaxUnits);
    QString Text(Units, Qt::Uninitialized);
    for (qsizetype I = 0; I < Units; ++I)
        Text[I] = QChar(char16_t(Data[1 + 2 * I] | Data[2 + 2 * I] << 8));

    CheckUtf16(Text);
    CheckUtf8(Text);
    CheckAscii(Text);
    CheckAnsi(Text, CodeSet);
    CheckUtf7(Text);
    return 0;
}
