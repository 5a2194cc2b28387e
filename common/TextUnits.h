// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/KestrixCoreExport.h"

#include <QString>
#include <QStringView>

// True when a surrogate pair (a high surrogate, then a low one) starts at I.
inline bool IsSurrogatePairAt(QStringView S, qsizetype I)
{
    return I >= 0 && I + 1 < S.size() && S[I].isHighSurrogate() && S[I + 1].isLowSurrogate();
}

// The character that starts at I, as a number: a surrogate pair as its code
// point (Size 2), any other code unit, a lone surrogate included, as itself
// (Size 1). Distinct characters give distinct numbers.
inline char32_t CharacterAt(QStringView S, qsizetype I, qsizetype& Size)
{
    if (IsSurrogatePairAt(S, I)) {
        Size = 2;
        return QChar::surrogateToUcs4(S[I], S[I + 1]);
    }
    Size = 1;
    return S[I].unicode();
}

// Text with every CR LF and every lone CR as one LF: the program's own
// messages break their lines with lone CRs, which a box or a terminal shows
// as line breaks only in this form.
KESTRIX_CORE_EXPORT QString FoldLineBreaksToLf(const QString& Text);
