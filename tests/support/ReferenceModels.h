// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Plain, slow versions of the fast code, as the behaviour is defined: tests,
// benchmarks and fuzz targets hold the real thing against them.

#include "generation/MyPasswordFormat.h"
#include "listtools/MyFunctionsLines.h"

#include <QString>
#include <QStringList>

// Every line against every other through IsSameString, the last match
// overwriting the earlier ones. The hashing search must give the same answer.
inline bool PairwiseLinesAreUnique(const QStringList& Lines, bool IgnoreEmpty, QString& Duplicate)
{
    Duplicate.clear();
    bool Result = true;
    for (qsizetype I = 0; I < Lines.size(); ++I) {
        for (qsizetype J = 0; J < Lines.size(); ++J) {
            if (J == I)
                continue;
            if (IgnoreEmpty && (Lines[I].isEmpty() || Lines[J].isEmpty()))
                continue;
            if (IsSameString(Lines[I], Lines[J])) {
                Duplicate = Lines[I];
                Result = false;
                break;
            }
        }
    }
    return Result;
}

// The layout step by step: each piece inserted into the growing text at Index
// plus the Values before it. The single pass of ApplyPwdFormat must give the
// same text. Every code unit is a character here.
inline QString ApplyByInserting(const TPwdFormat& Format, const QString& Password)
{
    QString Result = Format.Format;
    qint64 Read = 1;
    qint64 Shift = 0;
    for (const TPwdFmtHolder& Holder : Format.Holders) {
        if (Read <= Password.size() && Holder.Value > 0) {
            const QString Piece = Password.mid(Read - 1, Holder.Value);
            const qint64 At = Holder.Index + Shift;
            if (At > Result.size())
                Result.append(Piece);
            else
                Result.insert(At - 1, Piece);
        }
        Read += Holder.Value;
        Shift += Holder.Value;
    }
    return Result;
}
