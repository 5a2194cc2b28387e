// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/NativeFileName.h"

#include <QFile>

// Bytes pass through unchanged on every route except FromText and Text, which convert with QFile's
// file name encoding.
TNativeFileName TNativeFileName::FromBytes(QByteArray Bytes)
{
    return TNativeFileName(std::move(Bytes));
}

TNativeFileName TNativeFileName::FromText(const QString& Text)
{
    return TNativeFileName(QFile::encodeName(Text));
}

// Undecodable bytes are lost here, so passing the result to FromText can name a different file.
QString TNativeFileName::Text() const
{
    return QFile::decodeName(FBytes);
}

std::filesystem::path TNativeFileName::FileSystemPath() const
{
    return std::filesystem::path(FBytes.toStdString());
}

TNativeFileName FullFileName(const TNativeFileName& Name)
{
    return Name;
}
