#include "versioninfo/MyVersionInfo.h"

#include "common/MyConfig.h"
#include "resources/ResourceStrings.h"

namespace {

// Process-wide cache: written once by GetApplicationVersion, never reset. Only
// the GUI thread reads the version, so there is no lock.
bool VersionRead = false;
TFileVersion CachedVersion;

} // namespace

TFileVersion GetApplicationVersion()
{
    if (!VersionRead) {
        VersionRead = true;
        // A failed read leaves the record all zero, and that is what we keep.
        TFileVersion Version;
        ReadFileVersion(GetExecutablePath(), Version);
        CachedVersion = Version;
    }
    return CachedVersion;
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

void SetApplicationVersionForTesting(const TFileVersion& Version)
{
    VersionRead = true;
    CachedVersion = Version;
}
