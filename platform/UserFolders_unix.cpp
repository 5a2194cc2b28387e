// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/UserFolders.h"

QString SystemSettingsFolder()
{
    return QString();
}

bool HasInstallerMark(const QString& ExecutablePath)
{
    Q_UNUSED(ExecutablePath);
    return false;
}
