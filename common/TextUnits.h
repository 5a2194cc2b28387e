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

// Text with every CR LF and every lone CR as one LF: the program's own
// messages break their lines with lone CRs, which a box or a terminal shows
// as line breaks only in this form.
KESTRIX_CORE_EXPORT QString FoldLineBreaksToLf(const QString& Text);
