// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>

// The path of one of the program's own files, given by its path relative to
// the executable's folder as the install lays it out ("../lib/kestrix/X");
// the build tree has the same layout. Made of the bytes of the executable's
// path as they are, so that a folder whose name is not valid in the locale's
// encoding still holds the file.
QByteArray InstalledFilePath(QByteArray RelativeToExecutable);
