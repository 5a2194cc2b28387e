// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/Clipboard.h"

#include "common/ClipboardHints.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

// Marks clipboard content as secret and later recognises it: writing and checking walk the same
// SecretClipboardHints table, so a hint added there takes effect in both.
QString HintType(const TClipboardHint& Hint)
{
    return QString::fromLatin1(Hint.Type.data(), qsizetype(Hint.Type.size()));
}

QByteArray HintValue(const TClipboardHint& Hint)
{
    return QByteArray(Hint.Value.data(), qsizetype(Hint.Value.size()));
}

} // namespace

QMimeData* ClipboardMimeData(const QString& Text, bool IsSecret)
{
    auto* Data = new QMimeData;
    Data->setText(Text);
    if (IsSecret)
        for (const TClipboardHint& Hint : SecretClipboardHints)
            Data->setData(HintType(Hint), HintValue(Hint));
    return Data;
}

bool HasSecretMarks(const QMimeData& Data)
{
    for (const TClipboardHint& Hint : SecretClipboardHints) {
        // An absent format reads as an empty array, so it fails against any non-empty value.
        if (Data.data(HintType(Hint)) != HintValue(Hint))
            return false;
    }
    return true;
}

bool OwnsClipboard(QClipboard& Clipboard)
{
    const QString Platform = QGuiApplication::platformName();
    // The prefix match also takes in variants such as "wayland-egl".
    const bool Shared = Platform == QLatin1String("xcb") || Platform.startsWith(u"wayland");
    // Elsewhere, as on "offscreen", the left side is already true and Qt is not asked.
    return !Shared || Clipboard.ownsClipboard();
}
