// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "generation/PasswordOptions.h"
#include "platform/KestrixCoreExport.h"
#include "platform/NativeFileName.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringView>

#include <optional>

// The text of a settings file: the encoding comes from the byte-order mark
// (FF FE, FE FF, EF BB BF), a file without one is in the locale's character
// set (AnsiCodeSet, a name as nl_langinfo(CODESET) gives it). A file with the
// UTF-8 mark that is not valid UTF-8 gives the empty text. The text ends at
// its first NUL. A lone surrogate (UTF-16 can hold one) is read as U+FFFD, so
// that the pool, the strength readout, the passwords and the file saved
// again all hold the same character.
QString SettingsFileText(const QByteArray& Bytes);
QString SettingsFileText(const QByteArray& Bytes, const QByteArray& AnsiCodeSet);

// A settings value as an integer: an optional "+" or "-", then decimal digits
// or hexadecimal digits after "$", "x", "X", "0x" or "0X". A decimal number
// must fit in 32 signed bits; a hexadecimal one is a 32-bit two's complement
// pattern before the sign ("FFFFFFFF" after a prefix reads as -1).
std::optional<qint32> ParseSettingsInteger(QStringView Value);

// The values of the last "General" section of a settings text, keys compared
// without regard to case, the last occurrence of a key winning.
class TSettingsReader
{
public:
    TSettingsReader() = default;
    static TSettingsReader FromText(QStringView Text);
    static TSettingsReader FromBytes(const QByteArray& Bytes);
    static TSettingsReader FromBytes(const QByteArray& Bytes, const QByteArray& AnsiCodeSet);

    std::optional<QString> Value(QStringView Key) const;
    // Each returns Default when the key is missing or its value is unreadable.
    qint32 ReadInteger(QStringView Key, qint32 Default) const;
    bool ReadBool(QStringView Key, bool Default) const;
    QString ReadText(QStringView Key, const QString& Default) const;

    qsizetype Count() const { return FValues.size(); }

private:
    QHash<QString, QString> FValues; // by upper-case key name
};

// The longest time before the clipboard is cleared: a day.
inline constexpr qint32 MaximumClearClipboardSeconds = 86400;

// Puts the values of the reader into Options in the read order. Every
// missing or unreadable key keeps the current value; the two numbers end up in
// 1 to 1000; a CustomChars text that differs from the current one sets
// UseCustomChars to whether it is non-empty before UseCustomChars is read.
// The further options come last: EveryClassAtLeastOnce, ExcludedChars (a
// text like CustomChars) and ClearClipboardSeconds, held in 0 to
// MaximumClearClipboardSeconds (a negative value is 0, never).
void ApplySettings(const TSettingsReader& Reader, TPasswordOptions& Options);

// Reads the named settings file into Options. No file at the name means every
// key is missing; a file that exists but cannot be read, or is longer than
// 64 MiB, raises EFOpenError.
void LoadSettingsFile(const TNativeFileName& FileName, TPasswordOptions& Options);
void LoadSettingsFile(const QString& FileName, TPasswordOptions& Options);
// LoadSettingsFile over GetSettingsNativeFileName().
KESTRIX_CORE_EXPORT void LoadSettings(TPasswordOptions& Options);

// The exact bytes the program writes: the UTF-8 mark, the [General] header,
// the eleven keys in their write order, then each further option that
// differs from its default (EveryClassAtLeastOnce, ExcludedChars,
// ClearClipboardSeconds), and an empty line, each line ended by CR LF. The two texts are written
// without any CR, LF or NUL they hold, so that a value never turns into lines of its own or ends
// the file early.
QByteArray SettingsFileContent(const TPasswordOptions& Options);

// Replaces the named settings file as a whole. The content goes to a new file
// beside it that is then renamed over the old one, so a failed or killed
// write leaves the old file as it was; where nothing can go beside it, the
// file is refused rather than written over (EFCreateError, "Cannot replace
// file ... safely"). A settings file that may not be written,
// or whose mode has no write bit (for root too), is not replaced, and a FIFO
// without a reader is not waited for (EFCreateError); a failed write raises
// EWriteError.
void SaveSettingsFile(const TNativeFileName& FileName, const TPasswordOptions& Options);
void SaveSettingsFile(const QString& FileName, const TPasswordOptions& Options);
// SaveSettingsFile over GetSettingsNativeFileName(), its folder created first.
KESTRIX_CORE_EXPORT void SaveSettings(const TPasswordOptions& Options);
