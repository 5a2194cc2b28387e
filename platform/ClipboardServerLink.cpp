// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/ClipboardServerLink.h"

#include <QByteArray>

QByteArray ClipboardServerVariable(const TClipboardServerLink& Link)
{
    return QByteArray(ClipboardServerVariableName) + '=' + QByteArray::number(Link.TextFd) + ',' +
           QByteArray::number(Link.ReadyFd);
}
