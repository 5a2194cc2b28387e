// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/InstalledFiles.h"

#include "common/MyConfig.h"

QByteArray InstalledFilePath(QByteArray RelativeToExecutable)
{
    // The path the system reports has no links and no "." or "..", so a
    // leading ".." takes off one folder.
    const QByteArray& Executable = GetExecutableFileName().Bytes();
    QByteArray Folder = Executable.left(Executable.lastIndexOf('/'));
    while (RelativeToExecutable.startsWith("../") && !Folder.isEmpty()) {
        Folder.truncate(Folder.lastIndexOf('/'));
        RelativeToExecutable.remove(0, 3);
    }
    return Folder + '/' + RelativeToExecutable;
}
