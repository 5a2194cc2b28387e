// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Settings files as the program writes them: UTF-8 mark, one section, CR LF
// after every line and an empty line at the end.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

inline const QByteArray Utf8Mark("\xEF\xBB\xBF");

// A [General] section of the given "Key=Value" lines, in that order.
inline QByteArray SettingsFile(const QStringList& Lines)
{
    QByteArray Content = Utf8Mark + "[General]\r\n";
    for (const QString& Line : Lines)
        Content += Line.toUtf8() + "\r\n";
    return Content + "\r\n";
}

// What closing the program writes: every key in its order, the design values
// but for Changes ({key, value} pairs, the value as stored).
inline QByteArray WrittenSettings(const QList<QPair<QByteArray, QByteArray>>& Changes = {})
{
    QList<QPair<QByteArray, QByteArray>> Keys = {
        {"PasswordLength", "10"}, {"NumberOfPasswords", "5"}, {"UseLowerLetters", "1"},
        {"UseUpperLetters", "1"}, {"UseDigits", "1"},         {"DoubleDigitProbability", "1"},
        {"NoSimilarChars", "1"},  {"UseCustomChars", "0"},    {"UseCustomFormat", "0"},
        {"CustomChars", ""},      {"CustomFormat", ""},
    };
    for (const auto& Change : Changes) {
        bool Found = false;
        for (auto& Key : Keys) {
            if (Key.first == Change.first) {
                Key.second = Change.second;
                Found = true;
            }
        }
        if (!Found) {
            // A misspelt key would make the expected file wrong without a word.
            std::fprintf(stderr, "WrittenSettings: no key %s\n", Change.first.constData());
            std::abort();
        }
    }
    QByteArray Content = Utf8Mark + "[General]\r\n";
    for (const auto& Key : Keys)
        Content += Key.first + '=' + Key.second + "\r\n";
    return Content + "\r\n";
}

// The file of the design values.
inline const QByteArray DefaultSettingsFile = WrittenSettings();
