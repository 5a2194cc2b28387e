// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "encoding/MyTextEncoding.h"

#include "common/TextUnits.h"
#include "encoding/CodePages.h"

#include <QStringDecoder>

namespace {

void AppendUtf16(QByteArray& Out, const QString& Text, bool BigEndian)
{
    const qsizetype start = Out.size();
    Out.resize(start + Text.size() * 2);
    char* p = Out.data() + start;
    for (const QChar c : Text) {
        const char16_t u = c.unicode();
        const char hi = char(u >> 8);
        const char lo = char(u & 0xFF);
        *p++ = BigEndian ? hi : lo;
        *p++ = BigEndian ? lo : hi;
    }
}

} // namespace

// Appends the run of ASCII units that starts at Units[From] to Out in one piece
// and returns where the run ends. Password lists are mostly such runs.
qsizetype AppendAsciiRun(QByteArray& Out, const char16_t* Units, qsizetype From, qsizetype Size)
{
    qsizetype end = From;
    while (end < Size && Units[end] < 0x80)
        ++end;
    if (end > From) {
        const qsizetype old = Out.size();
        Out.resize(old + (end - From));
        char* target = Out.data() + old;
        for (qsizetype i = From; i < end; ++i)
            *target++ = char(Units[i]);
    }
    return end;
}

// UTF-8 with a lone surrogate written as U+FFFD, so that what we write is
// always valid UTF-8 and reads back.
QByteArray EncodeUtf8(const QString& Text)
{
    QByteArray out;
    out.reserve(Text.size() * 3);
    const char16_t* units = reinterpret_cast<const char16_t*>(Text.utf16());
    const qsizetype n = Text.size();
    for (qsizetype i = 0; i < n; ++i) {
        i = AppendAsciiRun(out, units, i, n);
        if (i == n)
            break;
        char32_t c = units[i];
        if (IsSurrogatePairAt(Text, i))
            c = QChar::surrogateToUcs4(char16_t(c), units[++i]);
        else if (QChar::isSurrogate(c))
            c = 0xFFFD;
        if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
        }
        out += char(0x80 | (c & 0x3F));
    }
    return out;
}

const QStringList& EncodingNames()
{
    static const QStringList names = {
        QStringLiteral("ANSI"),    QStringLiteral("ASCII"),
        QStringLiteral("Unicode"), QStringLiteral("Big Endian Unicode"),
        QStringLiteral("UTF-8"),   QStringLiteral("UTF-7")};
    return names;
}

QString EncodingName(TTextEncoding Encoding)
{
    return EncodingNames().at(int(Encoding));
}

TTextEncoding EncodingFromName(const QString& Name)
{
    const qsizetype index = EncodingNames().indexOf(Name, 0);
    return index < 0 ? TTextEncoding::Ansi : TTextEncoding(index);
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
    static const QByteArray name = LocaleCodeSetName();
    return name;
}

QByteArray EncodeText(const QString& Text, TTextEncoding Encoding)
{
    if (Encoding == TTextEncoding::Ansi)
        return EncodeText(Text, Encoding, AnsiCodeSetName());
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
        QByteArray out;
        AppendUtf16(out, Text, Encoding == TTextEncoding::BigEndianUnicode);
        return out;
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
    const auto* p = reinterpret_cast<const unsigned char*>(Data);
    const auto* end = p + Size;
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            ++p;
            continue;
        }
        int trail;
        unsigned char low = 0x80, high = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            trail = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            trail = 2;
            if (b == 0xE0)
                low = 0xA0; // no overlong forms
            else if (b == 0xED)
                high = 0x9F; // no surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            trail = 3;
            if (b == 0xF0)
                low = 0x90;
            else if (b == 0xF4)
                high = 0x8F; // nothing above U+10FFFF
        } else {
            return std::nullopt;
        }
        if (end - p <= trail)
            return std::nullopt;
        if (p[1] < low || p[1] > high)
            return std::nullopt;
        for (int k = 2; k <= trail; ++k)
            if ((p[k] & 0xC0) != 0x80)
                return std::nullopt;
        p += trail + 1;
    }
    // QString::fromUtf8 would drop a mark at the start; the caller has taken
    // off the one that chose the encoding, and a second one is text.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(Data, Size));
}
