// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/KestrixCoreExport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The encodings a password list file can be written in, in the order the save
// dialog offers them.
enum class TTextEncoding
{
    Ansi,
    Ascii,
    Unicode,
    BigEndianUnicode,
    Utf8,
    Utf7
};

// "ANSI", "ASCII", "Unicode", "Big Endian Unicode", "UTF-8", "UTF-7".
KESTRIX_CORE_EXPORT const QStringList& EncodingNames();
QString EncodingName(TTextEncoding Encoding);
// Exact, case-sensitive match with one of EncodingNames(); any other name is ANSI.
TTextEncoding EncodingFromName(const QString& Name);

// FF FE, FE FF, EF BB BF, or nothing for ANSI, ASCII and UTF-7.
QByteArray ByteOrderMark(TTextEncoding Encoding);

// The character set of the user's locale (LC_CTYPE from the environment), as
// a converter name; the C locale's "ANSI_X3.4-1968" is US-ASCII. Read once.
QByteArray AnsiCodeSetName();
// The same read from the environment now, not cached.
QByteArray LocaleCodeSetName();

// Text in the encoding, without a byte-order mark. ANSI and ASCII replace a
// character they cannot hold by a best-fit substitute where one exists
// ("é" -> "e"), otherwise by one "?" per code point; no character is dropped
// and no control character is made up. The two UTF-16 forms write every code
// unit as it is; UTF-8 writes a lone surrogate as U+FFFD.
QByteArray EncodeText(const QString& Text, TTextEncoding Encoding);
// The same with an explicit character set standing for ANSI (a name as
// nl_langinfo(CODESET) gives it), so that tests need not change the locale.
QByteArray EncodeText(const QString& Text, TTextEncoding Encoding, const QByteArray& AnsiCodeSet);

// Bytes in the locale's character set; a byte sequence that is not valid
// there becomes U+FFFD.
QString DecodeAnsiText(const QByteArray& Bytes);
QString DecodeAnsiText(const QByteArray& Bytes, const QByteArray& AnsiCodeSet);

// Strict UTF-8: overlong forms, encoded surrogates, code points above
// U+10FFFF and truncated sequences give no text at all. A byte-order mark at
// the start is kept, as U+FEFF.
std::optional<QString> DecodeUtf8Strict(const char* Data, qsizetype Size);
