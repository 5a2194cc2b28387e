// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/PathNames.h"

bool IsPathSeparator(QChar C)
{
    return C == u'/';
}

bool IsAbsolutePath(const QString& Path)
{
    return Path.startsWith(u'/');
}

QString NativePathText(const QString& Path)
{
    return Path;
}
