// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <span>

// One placeholder of a parsed template.
struct TPwdFmtHolder
{
    qint32 Index = 0; // 1-based position in Format before which the piece goes
    qint32 Value = 0; // number of password characters in the piece

    bool operator==(const TPwdFmtHolder&) const = default;
};

// A template parsed for one password length.
struct TPwdFormat
{
    QString Format;               // the literal characters only
    QList<TPwdFmtHolder> Holders; // placeholders, left to right
};

// Fills Result (emptied first) from Template for passwords of Length
// characters. Every text is a valid template.
void ParsePwdFormat(const QString& Template, qint32 Length, TPwdFormat& Result);

// The password laid out in Format: its literals, with the first
// min(length, sum of Values) password characters placed at the holders. A
// surrogate pair counts as one character, so a pair is never split. Format is
// a record as ParsePwdFormat leaves it (Index never decreasing).
QString ApplyPwdFormat(const TPwdFormat& Format, const QString& Password);

// ApplyPwdFormat appending to Out, for callers that know where the password's
// characters start: CharStarts holds the first code unit of each character and
// then Password.size(). With CharStarts empty every code unit is a character.
void AppendPwdFormat(QString& Out, const TPwdFormat& Format, QStringView Password,
                     std::span<const qsizetype> CharStarts);
