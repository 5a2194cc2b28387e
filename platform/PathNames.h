// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/KestrixCoreExport.h"

#include <QChar>
#include <QString>

// How the system writes paths: "/" on Linux; "\", "/" and a drive's ":" on
// Windows.

// True for a character that ends a folder (or drive) name in a path.
bool IsPathSeparator(QChar C);

// True for a path that does not depend on the current directory.
bool IsAbsolutePath(const QString& Path);

// Path with the system's own separators, as messages show it.
KESTRIX_CORE_EXPORT QString NativePathText(const QString& Path);
