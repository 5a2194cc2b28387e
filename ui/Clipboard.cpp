// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/Clipboard.h"

#include "common/ClipboardHints.h"

#include <QMimeData>

QMimeData* ClipboardMimeData(const QString& Text, bool IsSecret)
{
    auto* Data = new QMimeData;
    Data->setText(Text);
    if (IsSecret)
        for (const TClipboardHint& Hint : SecretClipboardHints)
            Data->setData(QString::fromLatin1(Hint.Type.data(), qsizetype(Hint.Type.size())),
                          QByteArray(Hint.Value.data(), qsizetype(Hint.Value.size())));
    return Data;
}
