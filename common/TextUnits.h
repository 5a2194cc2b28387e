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

// CR and LF, each of which ends a line of a password list or a settings file.
constexpr bool IsLineBreak(QChar C)
{
    return C == u'\r' || C == u'\n';
}

// The size of the line break that starts at I: 2 for CR LF, 1 for a lone CR
// or a lone LF, 0 where none starts (I at the end included).
inline qsizetype LineBreakSizeAt(QStringView S, qsizetype I)
{
    if (I >= S.size() || !IsLineBreak(S[I])) {
        return 0;
    }
    return S[I] == u'\r' && I + 1 < S.size() && S[I + 1] == u'\n' ? 2 : 1;
}

// The size of S without the CRs and LFs at its end.
inline qsizetype SizeWithoutTrailingLineBreaks(QStringView S)
{
    qsizetype Size = S.size();
    while (Size > 0 && IsLineBreak(S[Size - 1])) {
        --Size;
    }
    return Size;
}

// Text with every CR LF and every lone CR as one LF: the program's own
// messages break their lines with lone CRs, which a box or a terminal shows
// as line breaks only in this form.
KESTRIX_CORE_EXPORT QString FoldLineBreaksToLf(const QString& Text);
