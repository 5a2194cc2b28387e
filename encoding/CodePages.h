// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

// The conversions of MyTextEncoding that depend on the system's character
// sets: ICU converters on Linux, WideCharToMultiByte and MultiByteToWideChar
// on Windows. Everything else of MyTextEncoding is the same everywhere.

// Appends the run of ASCII units that starts at Units[From] to Out in one
// piece and returns where the run ends.
qsizetype AppendAsciiRun(QByteArray& Out, const char16_t* Units, qsizetype From, qsizetype Size);
// UTF-8 with a lone surrogate written as U+FFFD.
QByteArray EncodeUtf8(const QString& Text);

// Text in the named character set (as LocaleCodeSetName gives it), the
// system's substitutes for the characters it cannot hold.
QByteArray EncodeAnsiText(const QString& Text, const QByteArray& AnsiCodeSet);
// Text in US-ASCII, code page 20127, with the same substitutes.
QByteArray EncodeAsciiText(const QString& Text);
QByteArray EncodeUtf7(const QString& Text);
