#pragma once

#include <QList>
#include <QString>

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

void ParsePwdFormat(const QString& Template, qint32 Length, TPwdFormat& Result);
QString ApplyPwdFormat(const TPwdFormat& Format, const QString& Password);
