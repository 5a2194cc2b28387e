// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "encoding/CodePages.h"
#include "encoding/MyTextEncoding.h"

#include <windows.h>

#include <climits>

namespace {

constexpr UINT UsAscii = 20127;

// A character set as LocaleCodeSetName writes it ("CP1252"), a bare code page
// number, or one of the names the locale's character sets go by elsewhere. A
// name the system does not know is US-ASCII, the part every code page shares.
UINT CodePageOf(const QByteArray& CodeSet)
{
    const QByteArray Name = CodeSet.toUpper();
    struct TNamed
    {
        const char* Name;
        UINT CodePage;
    };
    static constexpr TNamed Known[] = {
        {"UTF-8", CP_UTF8},          {"UTF-7", CP_UTF7},    {"US-ASCII", UsAscii},
        {"ANSI_X3.4-1968", UsAscii}, {"ISO-8859-1", 28591}, {"ISO-8859-2", 28592},
        {"ISO-8859-15", 28605},      {"KOI8-R", 20866},     {"EUC-JP", 20932},
        {"SHIFT_JIS", 932},          {"GBK", 936},          {"BIG5", 950},
    };
    for (const TNamed& Entry : Known)
        if (Name == Entry.Name)
            return Entry.CodePage;
    bool IsNumber = false;
    const uint Number = (Name.startsWith("CP") ? Name.mid(2) : Name).toUInt(&IsNumber);
    if (IsNumber && IsValidCodePage(Number))
        return Number;
    return UsAscii;
}

QByteArray FromUnicode(UINT CodePage, const QString& Text)
{
    if (Text.isEmpty() || Text.size() > INT_MAX)
        return QByteArray();
    const auto Source = reinterpret_cast<LPCWCH>(Text.utf16());
    const int Length = int(Text.size());
    // UTF-7 and UTF-8 take neither a default character nor the flag that reports its use.
    const int Size = WideCharToMultiByte(CodePage, 0, Source, Length, nullptr, 0, nullptr, nullptr);
    if (Size <= 0)
        return QByteArray();
    QByteArray Bytes(Size, Qt::Uninitialized);
    const int Written =
        WideCharToMultiByte(CodePage, 0, Source, Length, Bytes.data(), Size, nullptr, nullptr);
    Bytes.resize(Written > 0 ? Written : 0);
    return Bytes;
}

} // namespace

QByteArray LocaleCodeSetName()
{
    return QByteArrayLiteral("CP") + QByteArray::number(GetACP());
}

QByteArray EncodeAnsiText(const QString& Text, const QByteArray& AnsiCodeSet)
{
    return FromUnicode(CodePageOf(AnsiCodeSet), Text);
}

QByteArray EncodeAsciiText(const QString& Text)
{
    return FromUnicode(UsAscii, Text);
}

QByteArray EncodeUtf7(const QString& Text)
{
    return FromUnicode(CP_UTF7, Text);
}

QString DecodeAnsiText(const QByteArray& Bytes, const QByteArray& AnsiCodeSet)
{
    if (Bytes.isEmpty() || Bytes.size() > INT_MAX)
        return QString();
    const UINT CodePage = CodePageOf(AnsiCodeSet);
    const int Length = int(Bytes.size());
    const int Size = MultiByteToWideChar(CodePage, 0, Bytes.constData(), Length, nullptr, 0);
    if (Size <= 0)
        return QString();
    QString Text(Size, Qt::Uninitialized);
    const int Written = MultiByteToWideChar(CodePage, 0, Bytes.constData(), Length,
                                            reinterpret_cast<LPWSTR>(Text.data()), Size);
    Text.resize(Written > 0 ? Written : 0);
    return Text;
}
