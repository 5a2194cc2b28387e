// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/Clipboard.h"

#include "common/KestrixErrors.h"
#include "resources/ResourceStrings.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

// Password managers mark their clipboard content with this target so that
// clipboard managers and history keep no copy of it.
const QString SPasswordManagerHint = QStringLiteral("x-kde-passwordManagerHint");

[[noreturn]] void RaiseClipboardError(const QString& Reason)
{
    throw EClipboardException(ResourceStrings::SCannotOpenClipboard.arg(Reason));
}

// Only X11 tells whether the selection really changed hands.
bool TookClipboard(QClipboard* Clipboard)
{
    return QGuiApplication::platformName() != QLatin1String("xcb") || Clipboard->ownsClipboard();
}

} // namespace

QMimeData* ClipboardMimeData(const QString& Text, bool IsSecret)
{
    auto* data = new QMimeData;
    data->setText(Text);
    if (IsSecret)
        data->setData(SPasswordManagerHint, QByteArrayLiteral("secret"));
    return data;
}

void SetClipboardText(const QString& Text, bool IsSecret)
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        RaiseClipboardError(ResourceStrings::SNoDisplayForClipboard);
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr)
        RaiseClipboardError(ResourceStrings::SNoDisplayForClipboard);
    clipboard->setMimeData(ClipboardMimeData(Text, IsSecret), QClipboard::Clipboard);
    if (!TookClipboard(clipboard))
        RaiseClipboardError(ResourceStrings::SClipboardNotTaken);
}
