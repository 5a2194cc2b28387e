// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/NativeFileName.h"

// Windows names are UTF-16 throughout; they are kept as UTF-8, in which the
// separators and the period of an extension are the bytes they are on Linux.

TNativeFileName TNativeFileName::FromBytes(QByteArray Bytes)
{
    return TNativeFileName(std::move(Bytes));
}

TNativeFileName TNativeFileName::FromText(const QString& Text)
{
    return TNativeFileName(Text.toUtf8());
}

QString TNativeFileName::Text() const
{
    return QString::fromUtf8(FBytes);
}

std::filesystem::path TNativeFileName::FileSystemPath() const
{
    // From UTF-16: a narrow string would be taken in the ANSI code page.
    return std::filesystem::path(Text().toStdWString());
}
