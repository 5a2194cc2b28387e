// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/ClipboardClearing.h"

#include "ui/Clipboard.h"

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
    return Data != nullptr && HasSecretMarks(*Data) && OwnsClipboard(*Clipboard);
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
    const bool Pending = FTimer.isActive();
    FTimer.stop();
    // A timer counts milliseconds in an int: about 24 days at most.
    FTimer.setInterval(int(std::min<long long>(std::max(Seconds, 0) * 1000LL, INT_MAX)));
    disconnect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
               &TClipboardClearing::OnClipboardChanged);
    if (FSeconds > 0)
        connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
                &TClipboardClearing::OnClipboardChanged);
    // A copy still waiting to be taken off goes after the new time, counted
    // from now; without a time it stays, as the user now asks.
    if (Pending && FSeconds > 0)
        FTimer.start();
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
