// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "encoding/MyTextEncoding.h"

#include "encoding/CodePages.h"

#include <QStringDecoder>

namespace {

// Builds the bytes of a text in one of six encodings and checks and decodes UTF-8 input.
// EncodeText chooses by enum value: UTF-16 and UTF-8 are assembled here unit by unit, while ANSI,
// ASCII and UTF-7 go to the platform functions of CodePages.h. The overloads without a character
// set pass on the locale's name, which is looked up once and kept. Names and enum values are tied
// only by position in EncodingNames, so both must keep the same order. A byte-order mark comes
// from ByteOrderMark alone; EncodeText adds none.
void AppendUtf16(QByteArray& Out, const QString& Text, bool BigEndian)
{
    const qsizetype Start = Out.size();
    Out.resize(Start + Text.size() * 2);
    char* P = Out.data() + Start;
    for (const QChar C : Text) {
        const char16_t U = C.unicode();
        const char Hi = char(U >> 8);
        const char Lo = char(U & 0xFF);
        *P++ = BigEndian ? Hi : Lo;
        *P++ = BigEndian ? Lo : Hi;
    }
}

} // namespace

// Appends the run of ASCII units that starts at Units[From] to Out in one piece
// and returns where the run ends. Password lists are mostly such runs.
qsizetype AppendAsciiRun(QByteArray& Out, const char16_t* Units, qsizetype From, qsizetype Size)
{
    qsizetype End = From;
    while (End < Size && Units[End] < 0x80)
        ++End;
    // When Units[From] is not ASCII the run is empty: Out stays untouched and From comes back, so
    // a caller must handle that unit itself to move on.
    if (End > From) {
        const qsizetype Old = Out.size();
        Out.resize(Old + (End - From));
        // Fetched after the resize, which may move the buffer.
        char* Target = Out.data() + Old;
        for (qsizetype I = From; I < End; ++I)
            *Target++ = char(Units[I]);
    }
    return End;
}

// UTF-8 with a lone surrogate written as U+FFFD, so that what we write is
// always valid UTF-8 and reads back. No code unit takes more than 3 bytes (a
// pair takes 4 for its two), so the buffer is sized once and written through
// a pointer.
QByteArray EncodeUtf8(const QString& Text)
{
    const qsizetype N = Text.size();
    QByteArray Out(N * 3, Qt::Uninitialized);
    char* P = Out.data();
    const char16_t* Units = reinterpret_cast<const char16_t*>(Text.utf16());
    for (qsizetype I = 0; I < N; ++I) {
        char32_t C = Units[I];
        if (C < 0x80) {
            *P++ = char(C);
            continue;
        }
        if (C < 0x800) {
            *P++ = char(0xC0 | (C >> 6));
        } else if (!QChar::isSurrogate(C)) {
            // The rest of the BMP, tested first: a surrogate is rare.
            *P++ = char(0xE0 | (C >> 12));
            *P++ = char(0x80 | ((C >> 6) & 0x3F));
        } else if (QChar::isHighSurrogate(C) && I + 1 < N && QChar::isLowSurrogate(Units[I + 1])) {
            C = QChar::surrogateToUcs4(char16_t(C), Units[++I]);
            *P++ = char(0xF0 | (C >> 18));
            *P++ = char(0x80 | ((C >> 12) & 0x3F));
            *P++ = char(0x80 | ((C >> 6) & 0x3F));
        } else {
            C = 0xFFFD;
            *P++ = char(0xE0 | (C >> 12));
            *P++ = char(0x80 | ((C >> 6) & 0x3F));
        }
        *P++ = char(0x80 | (C & 0x3F));
    }
    Out.truncate(P - Out.constData());
    return Out;
}

const QStringList& EncodingNames()
{
    // The order is that of TTextEncoding, since EncodingName and EncodingFromName cast between
    // position and enum value: Utf8 is 4, and so is the index of "UTF-8".
    static const QStringList Names = {
        QStringLiteral("ANSI"),    QStringLiteral("ASCII"),
        QStringLiteral("Unicode"), QStringLiteral("Big Endian Unicode"),
        QStringLiteral("UTF-8"),   QStringLiteral("UTF-7")};
    return Names;
}

QString EncodingName(TTextEncoding Encoding)
{
    return EncodingNames().at(int(Encoding));
}

TTextEncoding EncodingFromName(const QString& Name)
{
    const qsizetype Index = EncodingNames().indexOf(Name, 0);
    return Index < 0 ? TTextEncoding::Ansi : TTextEncoding(Index);
}

QByteArray ByteOrderMark(TTextEncoding Encoding)
{
    switch (Encoding) {
    case TTextEncoding::Unicode:
        return QByteArrayLiteral("\xFF\xFE");
    case TTextEncoding::BigEndianUnicode:
        return QByteArrayLiteral("\xFE\xFF");
    case TTextEncoding::Utf8:
        return QByteArrayLiteral("\xEF\xBB\xBF");
    case TTextEncoding::Ansi:
    case TTextEncoding::Ascii:
    case TTextEncoding::Utf7:
        break;
    }
    return QByteArray();
}

QByteArray AnsiCodeSetName()
{
    static const QByteArray Name = LocaleCodeSetName();
    return Name;
}

QByteArray EncodeText(const QString& Text, TTextEncoding Encoding)
{
    if (Encoding == TTextEncoding::Ansi)
        return EncodeText(Text, Encoding, AnsiCodeSetName());
    // Only the ANSI case reads the character set, so the locale is not looked up for the others.
    return EncodeText(Text, Encoding, QByteArray());
}

QByteArray EncodeText(const QString& Text, TTextEncoding Encoding, const QByteArray& AnsiCodeSet)
{
    switch (Encoding) {
    case TTextEncoding::Ansi:
        return EncodeAnsiText(Text, AnsiCodeSet);
    case TTextEncoding::Ascii:
        return EncodeAsciiText(Text);
    case TTextEncoding::Unicode:
    case TTextEncoding::BigEndianUnicode: {
        QByteArray Out;
        AppendUtf16(Out, Text, Encoding == TTextEncoding::BigEndianUnicode);
        return Out;
    }
    case TTextEncoding::Utf8:
        return EncodeUtf8(Text);
    case TTextEncoding::Utf7:
        return EncodeUtf7(Text);
    }
    return QByteArray();
}

QString DecodeAnsiText(const QByteArray& Bytes)
{
    return DecodeAnsiText(Bytes, AnsiCodeSetName());
}

std::optional<QString> DecodeUtf8Strict(const char* Data, qsizetype Size)
{
    // Unsigned, because bytes from 0x80 up would compare as negative where char is signed.
    const auto* P = reinterpret_cast<const unsigned char*>(Data);
    const auto* End = P + Size;
    while (P < End) {
        const unsigned char B = *P;
        if (B < 0x80) {
            ++P;
            continue;
        }
        int Trail;
        // Low and High limit the second byte only; the bytes after it need just the form 10xxxxxx.
        unsigned char Low = 0x80, High = 0xBF;
        // C0 and C1 are left out because they could only start overlong forms of ASCII characters.
        if (B >= 0xC2 && B <= 0xDF) {
            Trail = 1;
        } else if (B >= 0xE0 && B <= 0xEF) {
            Trail = 2;
            if (B == 0xE0)
                Low = 0xA0; // no overlong forms
            else if (B == 0xED)
                High = 0x9F; // no surrogates
        } else if (B >= 0xF0 && B <= 0xF4) {
            Trail = 3;
            if (B == 0xF0)
                Low = 0x90;
            else if (B == 0xF4)
                High = 0x8F; // nothing above U+10FFFF
        } else {
            return std::nullopt;
        }
        // End - P counts the lead byte as well. E2 82 at the end of the data has 2 bytes left and
        // Trail is 2, so it is refused before P[2] is read.
        if (End - P <= Trail)
            return std::nullopt;
        // E0 80 80 fails here, as 80 is below the A0 set for E0.
        if (P[1] < Low || P[1] > High)
            return std::nullopt;
        for (int K = 2; K <= Trail; ++K)
            if ((P[K] & 0xC0) != 0x80)
                return std::nullopt;
        P += Trail + 1;
    }
    // QString::fromUtf8 would drop a mark at the start; the caller has taken
    // off the one that chose the encoding, and a second one is text.
    QStringDecoder Decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return Decoder.decode(QByteArrayView(Data, Size));
}
