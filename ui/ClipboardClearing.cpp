// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/ClipboardClearing.h"

#include "common/ClipboardHints.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>
#include <chrono>
#include <climits>

namespace {

// Whether the clipboard holds passwords that this process put there.
bool HoldsOurPasswords()
{
    QClipboard* Clipboard = QGuiApplication::clipboard();
    const QMimeData* Data = Clipboard->mimeData(QClipboard::Clipboard);
    if (Data == nullptr)
        return false;
    for (const TClipboardHint& Hint : SecretClipboardHints) {
        const QString Type = QString::fromLatin1(Hint.Type.data(), qsizetype(Hint.Type.size()));
        if (Data->data(Type) != QByteArray(Hint.Value.data(), qsizetype(Hint.Value.size())))
            return false;
    }
    // X11 and Wayland tell whose the clipboard is; the offscreen and minimal
    // platforms keep it inside the process.
    const QString Platform = QGuiApplication::platformName();
    const bool Shared = Platform == QLatin1String("xcb") || Platform.startsWith(u"wayland");
    return !Shared || Clipboard->ownsClipboard();
}

} // namespace

TClipboardClearing::TClipboardClearing(int Seconds, QObject* Parent) : QObject(Parent)
{
    FTimer.setSingleShot(true);
    connect(&FTimer, &QTimer::timeout, this, &TClipboardClearing::OnTimeout);
    SetSeconds(Seconds);
}

void TClipboardClearing::SetSeconds(int Seconds)
{
    if (Seconds == FSeconds)
        return;
    FSeconds = Seconds;
    FTimer.stop();
    // A timer counts milliseconds in an int: about 24 days at most.
    FTimer.setInterval(int(std::min<long long>(std::max(Seconds, 0) * 1000LL, INT_MAX)));
    disconnect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
               &TClipboardClearing::OnClipboardChanged);
    if (FSeconds > 0)
        connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
                &TClipboardClearing::OnClipboardChanged);
}

void TClipboardClearing::OnClipboardChanged()
{
    // Each copy of passwords starts the time anew; anything else on the
    // clipboard stops it.
    if (HoldsOurPasswords())
        FTimer.start();
    else
        FTimer.stop();
}

void TClipboardClearing::OnTimeout()
{
    if (HoldsOurPasswords())
        QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
}
