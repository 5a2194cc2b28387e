// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/Clipboard.h"

#include "common/KestrixErrors.h"
#include "resources/ResourceStrings.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

// Puts text on the clipboard through Qt, checking before and after the transfer, and throws
// EClipboardException with the reason when a check fails.
[[noreturn]] void RaiseClipboardError(const QString& Reason)
{
    throw EClipboardException(ResourceStrings::SCannotOpenClipboard.arg(Reason));
}

} // namespace

void SetClipboardText(const QString& Text, bool IsSecret)
{
    // The cast gives null both without an application object and with a console-only
    // QCoreApplication; QGuiApplication::clipboard() needs the GUI one, so this comes first.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        RaiseClipboardError(ResourceStrings::SNoDisplayForClipboard);
    QClipboard* Clipboard = QGuiApplication::clipboard();
    if (Clipboard == nullptr)
        RaiseClipboardError(ResourceStrings::SNoDisplayForClipboard);
    Clipboard->setMimeData(ClipboardMimeData(Text, IsSecret), QClipboard::Clipboard);
    // setMimeData returns no result, so a refusal shows only by asking for ownership afterwards.
    if (!OwnsClipboard(*Clipboard))
        RaiseClipboardError(ResourceStrings::SClipboardNotTaken);
}
