// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/KestrixCoreExport.h"

#include <QString>
#include <QStringList>

// The list tools of MyFunctions: case conversions and the duplicate search
// over the lines of the password list.

// List tools over any list of strings; each line is replaced in place.
KESTRIX_CORE_EXPORT void UpperCaseLines(QStringList& Lines);
KESTRIX_CORE_EXPORT void LowerCaseLines(QStringList& Lines);
KESTRIX_CORE_EXPORT void RandomCaseLines(QStringList& Lines);
// True when no two lines are equal by IsSameString. On false, Duplicate (when
// given) holds the last line, in list order, that equals some other line.
KESTRIX_CORE_EXPORT bool LinesAreUnique(const QStringList& Lines, bool IgnoreEmpty,
                                        QString* Duplicate = nullptr);
// Equality under the collator of the default locale at its default strength.
bool IsSameString(const QString& A, const QString& B);
