// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/MyConfig.h"

#include "KestrixBuildConfig.h"
#include "common/KestrixErrors.h"
#include "common/TextCase.h"
#include "common/TextUnits.h"
#include "platform/ExecutablePath.h"
#include "platform/PathNames.h"
#include "platform/SystemError.h"
#include "platform/UserFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <optional>
#include <system_error>

namespace {

std::optional<TNativeFileName>& SettingsFileNameOverride()
{
    static std::optional<TNativeFileName> name;
    return name;
}

// Where the last folder name of Path ends: the position of its last path
// separator, or -1.
qsizetype LastSeparator(const QString& Path)
{
    qsizetype At = Path.size() - 1;
    while (At >= 0 && !IsPathSeparator(Path.at(At)))
        --At;
    return At;
}

qsizetype LastSeparator(const QByteArray& Path)
{
    qsizetype At = Path.size() - 1;
    while (At >= 0 && !(uchar(Path.at(At)) < 0x80 && IsPathSeparator(QLatin1Char(Path.at(At)))))
        --At;
    return At;
}

// Where the extension begins: the last period after the last path separator,
// else the end. The rule is the same over bytes, as the separators and "."
// are single bytes in every file-name encoding of the system.
qsizetype ExtensionStart(const QString& Path)
{
    const qsizetype period = Path.lastIndexOf(u'.');
    return period > LastSeparator(Path) ? period : Path.size();
}

qsizetype ExtensionStart(const QByteArray& Path)
{
    const qsizetype period = Path.lastIndexOf('.');
    return period > LastSeparator(Path) ? period : Path.size();
}

struct TExecutablePath
{
    TNativeFileName Name;
    int Error = 0;
};

const TExecutablePath& ExecutablePathOfProcess()
{
    static const TExecutablePath path = [] {
        TExecutablePath found;
        const TNativeFileName reported = ReadExecutablePath(found.Error);
        found.Name = ExecutableFileNameFor(
            reported, BuildFileLayout(), TNativeFileName::FromBytes(KESTRIX_INSTALLED_EXECUTABLE));
        if (!found.Name.IsEmpty())
            found.Error = 0;
        return found;
    }();
    return path;
}

} // namespace

TNativeFileName ExecutableFileNameFor(const TNativeFileName& Reported, TFileLayout Layout,
                                      const TNativeFileName& Installed)
{
    if (!Reported.IsEmpty())
        return Reported;
    return Layout == TFileLayout::Installed ? Installed : TNativeFileName();
}

const TNativeFileName& GetExecutableFileName()
{
    return ExecutablePathOfProcess().Name;
}

int ExecutablePathError()
{
    return ExecutablePathOfProcess().Error;
}

QString GetExecutablePath()
{
    static const QString path = GetExecutableFileName().Text();
    return path;
}

QString SettingsFileNameFor(const QString& ExecutablePath)
{
    if (ExecutablePath.isEmpty())
        return QString();
    return ExecutablePath.left(ExtensionStart(ExecutablePath)) + QStringLiteral(".ini");
}

TNativeFileName SettingsFileNameFor(const TNativeFileName& ExecutablePath)
{
    const QByteArray& path = ExecutablePath.Bytes();
    if (path.isEmpty())
        return TNativeFileName();
    return TNativeFileName::FromBytes(path.left(ExtensionStart(path)) + ".ini");
}

TFileLayout BuildFileLayout()
{
    return KESTRIX_INSTALLED_LAYOUT ? TFileLayout::Installed : TFileLayout::BesideExecutable;
}

TFileLayout SettingsFileLayout()
{
    static const TFileLayout layout =
        HasInstallerMark(GetExecutablePath()) ? TFileLayout::Installed : BuildFileLayout();
    return layout;
}

TNativeFileName UserSettingsFileNameFor(const QByteArray& XdgConfigHome, const QByteArray& Home)
{
    // Without its trailing slashes, so that no "//" comes between the parts.
    const auto Trimmed = [](QByteArray Folder) {
        while (Folder.endsWith('/'))
            Folder.chop(1);
        return Folder;
    };
    const QByteArray configHome = XdgConfigHome.startsWith('/')
                                      ? Trimmed(XdgConfigHome)
                                      : Trimmed(Home) + QByteArrayLiteral("/.config");
    return TNativeFileName::FromBytes(configHome + QByteArrayLiteral("/kestrix/kestrix.ini"));
}

TNativeFileName UserSettingsFileName()
{
    const QString systemFolder = SystemSettingsFolder();
    if (!systemFolder.isEmpty())
        return TNativeFileName::FromText(systemFolder +
                                         NativePathText(QStringLiteral("/Kestrix/kestrix.ini")));
    return UserSettingsFileNameFor(qgetenv("XDG_CONFIG_HOME"), QFile::encodeName(QDir::homePath()));
}

TNativeFileName GetSettingsNativeFileName()
{
    if (const auto& name = SettingsFileNameOverride())
        return *name;
    static const TNativeFileName name = SettingsFileLayout() == TFileLayout::Installed
                                            ? UserSettingsFileName()
                                            : SettingsFileNameFor(GetExecutableFileName());
    return name;
}

QString GetSettingsFileName()
{
    if (const auto& name = SettingsFileNameOverride())
        return name->Text();
    static const QString name = GetSettingsNativeFileName().Text();
    return name;
}

namespace {

// Creates Folder and the missing folders above it, top first, each 0700.
std::error_code CreateFolderPath(const std::filesystem::path& Folder)
{
    std::error_code error;
    if (Folder.empty() || std::filesystem::is_directory(Folder, error))
        return {};
    if (Folder.parent_path() != Folder) {
        if (const std::error_code above = CreateFolderPath(Folder.parent_path()))
            return above;
    }
    if (std::filesystem::create_directory(Folder, error)) {
        // Whatever the umask, the folder is its owner's alone.
        std::filesystem::permissions(Folder, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace, error);
    }
    return error;
}

} // namespace

void CreateFolderOfFile(const TNativeFileName& FileName)
{
    std::filesystem::path path = FileName.FileSystemPath();
    std::error_code error;
    if (!IsAbsolutePath(FileName.Text()))
        path = std::filesystem::current_path(error) / path;
    const std::filesystem::path folder = path.lexically_normal().parent_path();
    if (!error)
        error = CreateFolderPath(folder);
    if (error)
        RaiseCreateError(FileName.Text(), SystemErrorNumber(error));
}

void CreateSettingsFolder()
{
    // Beside the executable the folder is there already.
    if (SettingsFileLayout() == TFileLayout::Installed)
        CreateFolderOfFile(GetSettingsNativeFileName());
}

QString HistoryFileNameFor(const QString& ExecutablePath, TFileLayout Layout)
{
    QString folder = QFileInfo(ExecutablePath).path();
    if (Layout == TFileLayout::Installed)
        folder += QStringLiteral("/" KESTRIX_BIN_TO_DOCDIR);
    return QDir::cleanPath(folder + QStringLiteral("/History.txt"));
}

QString GetHistoryFileName()
{
    return HistoryFileNameFor(GetExecutablePath(), BuildFileLayout());
}

void SetSettingsFileNameForTesting(const QString& FileName)
{
    if (FileName.isEmpty())
        SettingsFileNameOverride().reset();
    else
        SettingsFileNameOverride() = TNativeFileName::FromText(FileName);
}

QString ApplicationTitleFor(const QString& ExecutablePath)
{
    QString name = ExecutablePath.mid(LastSeparator(ExecutablePath) + 1);
    const qsizetype period = name.indexOf(u'.');
    if (period >= 0)
        name.truncate(period);
    if (name.isEmpty())
        return name;

    // The first character stays as it is (a surrogate pair counts as one);
    // the rest goes through the system's lower-case mapping, which keeps the
    // length and a lone surrogate.
    const qsizetype first = IsSurrogatePairAt(name, 0) ? 2 : 1;
    return name.left(first) + LowerCaseText(QStringView(name).sliced(first));
}

QString GetApplicationTitle()
{
    static const QString title = ApplicationTitleFor(GetExecutablePath());
    return title;
}

QDate GetReleaseDate()
{
    // Set with the version, in cmake/KestrixVersion.cmake.
    return QDate(KESTRIX_RELEASE_YEAR, KESTRIX_RELEASE_MONTH, KESTRIX_RELEASE_DAY);
}
