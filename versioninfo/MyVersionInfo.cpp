// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "versioninfo/MyVersionInfo.h"

#include "common/MyConfig.h"
#include "resources/ResourceStrings.h"

namespace {

// Process-wide cache: written once by GetApplicationVersion, never reset. Only
// the GUI thread reads the version, so there is no lock.
bool GVersionRead = false;
TFileVersion GCachedVersion;

} // namespace

bool ReadFileVersion(const QString& FileName, TFileVersion& Version)
{
    return ReadFileVersion(TNativeFileName::FromText(FileName), Version);
}

TFileVersion GetApplicationVersion()
{
    if (!GVersionRead) {
        GVersionRead = true;
        // A failed read leaves the record all zero, and that is what we keep.
        TFileVersion Version;
        ReadFileVersion(GetExecutableFileName(), Version);
        GCachedVersion = Version;
    }
    return GCachedVersion;
}

QString GetVersionString()
{
    const TFileVersion Version = GetApplicationVersion();
    QString Text = QString::number(Version.Major) + u'.' + QString::number(Version.Minor);
    if (Version.Release != 0 || Version.Build != 0)
        Text += u'.' + QString::number(Version.Release);
    if (Version.Build != 0)
        Text += u'.' + QString::number(Version.Build) + u' ' + ResourceStrings::SBeta;
    return Text;
}

#ifdef KESTRIX_TESTING
void SetApplicationVersionForTesting(const TFileVersion& Version)
{
    GVersionRead = true;
    GCachedVersion = Version;
}
#endif
