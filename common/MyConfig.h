#pragma once

#include "platform/NativeFileName.h"

#include <QDate>
#include <QString>

// The full path of the running executable as the system reports it
// (/proc/self/exe, GetModuleFileNameW), read on the first call: the bytes
// exactly, which name the folder even where they are not valid in the
// locale's encoding.
const TNativeFileName& GetExecutableFileName();
// The same as text, for showing.
QString GetExecutablePath();

// ExecutablePath with its extension replaced by ".ini". The extension is the
// part from the last period that follows the last path separator ("/"; on
// Windows also "\" and a drive's ":"); a name without one
// gets ".ini" appended, so a period in a folder name is never an extension.
QString SettingsFileNameFor(const QString& ExecutablePath);
TNativeFileName SettingsFileNameFor(const TNativeFileName& ExecutablePath);

// The settings file beside the executable, computed at the first call and the
// same name for the rest of the process.
TNativeFileName GetSettingsNativeFileName();
// The same as text, for showing.
QString GetSettingsFileName();

// Points GetSettingsFileName at another file, so that tests never touch the
// file beside the test binary. An empty name returns to the computed path.
void SetSettingsFileNameForTesting(const QString& FileName);

// The executable's file name without its folder, cut at its first period,
// every character after the first in lower case: "KESTRIX.EXE" gives "Kestrix".
QString ApplicationTitleFor(const QString& ExecutablePath);
// ApplicationTitleFor(GetExecutablePath()): the caption of the error box.
QString GetApplicationTitle();

// The fixed release date of this build.
QDate GetReleaseDate();
