// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// Where a copy installed by the system's own installer keeps its per-user
// files. Linux builds are configured as installed software instead
// (KESTRIX_INSTALLED_LAYOUT), with the XDG folders of MyConfig.

// The folder in which the system keeps per-user application settings, when
// it names one: on Windows the roaming application data folder
// (FOLDERID_RoamingAppData, %APPDATA%), with its own separators; empty on
// Linux.
QString SystemSettingsFolder();

// The name of the mark that the Windows setup program leaves beside
// kestrix.exe: a copy with it is an installed one.
inline constexpr char16_t InstallerMarkName[] = u"kestrix.installed";

// True when the installer's mark lies in the folder of ExecutablePath. Always
// false on Linux.
bool HasInstallerMark(const QString& ExecutablePath);
