// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/UserFolders.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

QString SystemSettingsFolder()
{
    // The system's own answer, not %APPDATA%, which any parent process may
    // have set to anything.
    PWSTR Path = nullptr;
    QString Found;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &Path)))
        Found = QString::fromWCharArray(Path);
    CoTaskMemFree(Path);
    return Found;
}

bool HasInstallerMark(const QString& ExecutablePath)
{
    qsizetype Slash = ExecutablePath.size();
    while (Slash > 0 && ExecutablePath.at(Slash - 1) != u'\\' &&
           ExecutablePath.at(Slash - 1) != u'/')
        --Slash;
    const QString Mark = ExecutablePath.left(Slash) + QString::fromUtf16(InstallerMarkName);
    const DWORD Attributes = GetFileAttributesW(reinterpret_cast<LPCWSTR>(Mark.utf16()));
    return Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}
