// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/SingleLineValidator.h"

#include "common/TextUnits.h"

// Compacts Input in place, Kept trailing the read index, and moves the cursor back once per break
// removed before it: "a\nb" with cursor 3 becomes "ab" with cursor 2.
QValidator::State TSingleLineValidator::validate(QString& Input, int& Position) const
{
    qsizetype Kept = 0;
    int NewPosition = Position;
    for (qsizetype I = 0; I < Input.size(); ++I) {
        const QChar C = Input.at(I);
        if (IsLineBreak(C)) {
            if (I < Position) {
                --NewPosition;
            }
            continue;
        }
        Input[Kept++] = C;
    }
    Input.truncate(Kept);
    Position = NewPosition;
    return Acceptable;
}
