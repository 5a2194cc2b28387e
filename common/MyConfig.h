// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/KestrixCoreExport.h"
#include "platform/NativeFileName.h"

#include <QDate>
#include <QString>

// Where a build keeps its files: beside the executable (a build tree, a
// portable copy), or as installed software, with a settings file per user and
// the documents in the documentation folder.
enum class TFileLayout
{
    BesideExecutable,
    Installed
};
// The layout this build was configured for (KESTRIX_INSTALLED_LAYOUT).
TFileLayout BuildFileLayout();
// Where the running copy keeps its settings file: as the build was
// configured, or per user for a Windows copy that its setup program
// installed (the mark beside kestrix.exe, HasInstallerMark). The documents
// stay where BuildFileLayout puts them.
TFileLayout SettingsFileLayout();

// The full path of the running executable as the system reports it
// (/proc/self/exe, GetModuleFileNameW), read on the first call: the bytes
// exactly, which name the folder even where they are not valid in the
// locale's encoding. Where the system cannot tell it (no /proc mounted), an
// installed build takes the path it was installed to, and any other build
// has none: the name is empty and ExecutablePathError() says why.
KESTRIX_CORE_EXPORT const TNativeFileName& GetExecutableFileName();
// The system's error number of that failure; 0 when the path is known.
KESTRIX_CORE_EXPORT int ExecutablePathError();
// The same as text, for showing.
KESTRIX_CORE_EXPORT QString GetExecutablePath();
// The rule behind GetExecutableFileName: Reported when it is there, else in
// an installed build Installed (the executable's path under the prefix it
// was configured for), else nothing.
TNativeFileName ExecutableFileNameFor(const TNativeFileName& Reported, TFileLayout Layout,
                                      const TNativeFileName& Installed);

// ExecutablePath with its extension replaced by ".ini". The extension is the
// part from the last period that follows the last path separator ("/"; on
// Windows also "\" and a drive's ":"); a name without one
// gets ".ini" appended, so a period in a folder name is never an extension.
// No executable path gives no settings file name (never the relative ".ini").
QString SettingsFileNameFor(const QString& ExecutablePath);
TNativeFileName SettingsFileNameFor(const TNativeFileName& ExecutablePath);

// The per-user settings file of an installed build, by the XDG base directory
// rules: XdgConfigHome/kestrix/kestrix.ini when XdgConfigHome is an absolute
// path, else Home/.config/kestrix/kestrix.ini (an unset, empty or relative
// XDG_CONFIG_HOME is ignored). Both are the environment's bytes.
TNativeFileName UserSettingsFileNameFor(const QByteArray& XdgConfigHome, const QByteArray& Home);
// The per-user settings file of an installed copy on this system: in the
// system's settings folder where it names one (Windows:
// %APPDATA%\Kestrix\kestrix.ini), else by the XDG rules above.
TNativeFileName UserSettingsFileName();

// The settings file, computed at the first call and the same name for the rest
// of the process: beside the executable (SettingsFileNameFor; the console
// twin takes that of the window's program, WindowProgramFileName), or for an
// installed copy (SettingsFileLayout) the per-user file (UserSettingsFileName).
TNativeFileName GetSettingsNativeFileName();
// The same as text, for showing.
KESTRIX_CORE_EXPORT QString GetSettingsFileName();

// Creates the folder that is to hold FileName when it is missing, and every
// missing folder above it, each with mode 0700 (as the XDG rules ask of a
// configuration folder; on Windows with the folder's inherited access
// rights); existing folders are left as they are. A folder that cannot be
// created raises EFCreateError naming FileName.
void CreateFolderOfFile(const TNativeFileName& FileName);
// For an installed copy CreateFolderOfFile(GetSettingsNativeFileName()),
// before the settings are written; beside the executable nothing.
void CreateSettingsFolder();

// History.txt, which Help > Version History opens: beside the executable, or
// in an installed build in the documentation folder (share/doc/kestrix).
QString HistoryFileNameFor(const QString& ExecutablePath, TFileLayout Layout);
// HistoryFileNameFor(GetExecutablePath(), BuildFileLayout()).
KESTRIX_CORE_EXPORT QString GetHistoryFileName();
// The folder of the program's translations: beside the executable on
// Windows, under share/ of its prefix elsewhere (the build tree mirrors that).
KESTRIX_CORE_EXPORT QString GetTranslationsFolder();

// Points GetSettingsFileName at another file, so that tests never touch the
// file beside the test binary. An empty name returns to the computed path.
void SetSettingsFileNameForTesting(const QString& FileName);

// The executable's file name without its folder, cut at its first period,
// every character after the first in lower case: "KESTRIX.EXE" gives "Kestrix".
QString ApplicationTitleFor(const QString& ExecutablePath);
// ApplicationTitleFor(GetExecutablePath()): the caption of the error box.
QString GetApplicationTitle();

// The fixed release date of this build.
KESTRIX_CORE_EXPORT QDate GetReleaseDate();
