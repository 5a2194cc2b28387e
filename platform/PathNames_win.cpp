// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/PathNames.h"

#include <QDir>

bool IsPathSeparator(QChar C)
{
    return C == u'\\' || C == u'/' || C == u':';
}

bool IsAbsolutePath(const QString& Path)
{
    // "C:\x", "\\server\share\x"; "C:x" and "\x" depend on the current
    // drive or its directory.
    if (Path.size() >= 3 && Path.at(1) == u':' && (Path.at(2) == u'\\' || Path.at(2) == u'/'))
        return Path.at(0).isLetter();
    return Path.startsWith(QStringLiteral("\\\\")) || Path.startsWith(QStringLiteral("//"));
}

QString NativePathText(const QString& Path)
{
    return QDir::toNativeSeparators(Path);
}
