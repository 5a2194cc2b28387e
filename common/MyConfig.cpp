// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/MyConfig.h"

#include "KestrixBuildConfig.h"
#include "common/KestrixErrors.h"
#include "common/TextCase.h"
#include "common/TextUnits.h"
#include "platform/ConsoleProgram.h"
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

// Works out the file names the process lives by: its executable, settings file and History.txt,
// and the title cut from the executable's name. The functions whose names end in For are rules
// over their arguments; the ones without arguments feed them the values of this process, and
// several keep the answer in a static, fixed from the first call. The layout decides whether the
// settings sit beside the executable or in a folder per user. The override held here outranks the
// computed settings name whenever it is set.
std::optional<TNativeFileName>& SettingsFileNameOverride()
{
    static std::optional<TNativeFileName> Name;
    return Name;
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
    // Bytes from 0x80 up belong to encoded non-ASCII characters and are skipped before they could
    // be taken for Latin-1 characters.
    while (At >= 0 && !(uchar(Path.at(At)) < 0x80 && IsPathSeparator(QLatin1Char(Path.at(At)))))
        --At;
    return At;
}

// Where the extension begins: the last period after the last path separator,
// else the end. The rule is the same over bytes, as the separators and "."
// are single bytes in every file-name encoding of the system.
qsizetype ExtensionStart(const QString& Path)
{
    const qsizetype Period = Path.lastIndexOf(u'.');
    // In "/opt/kestrix.d/kestrix" the period at 12 lies before the separator at 14, so the result
    // is the length, 22. With neither present, -1 > -1 is false and the result is again the
    // length.
    return Period > LastSeparator(Path) ? Period : Path.size();
}

qsizetype ExtensionStart(const QByteArray& Path)
{
    const qsizetype Period = Path.lastIndexOf('.');
    return Period > LastSeparator(Path) ? Period : Path.size();
}

struct TExecutablePath
{
    TNativeFileName Name;
    int Error = 0;
};

const TExecutablePath& ExecutablePathOfProcess()
{
    // One read fills both the name and the error, so the two accessors can't disagree.
    static const TExecutablePath Path = [] {
        TExecutablePath Found;
        const TNativeFileName Reported = ReadExecutablePath(Found.Error);
        Found.Name = ExecutableFileNameFor(
            Reported, BuildFileLayout(), TNativeFileName::FromBytes(KESTRIX_INSTALLED_EXECUTABLE));
        // ReadExecutablePath may have failed and the installed path stepped in; the path is then
        // known, and a leftover error number would contradict that.
        if (!Found.Name.IsEmpty())
            Found.Error = 0;
        return Found;
    }();
    return Path;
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
    static const QString Path = GetExecutableFileName().Text();
    return Path;
}

QString SettingsFileNameFor(const QString& ExecutablePath)
{
    if (ExecutablePath.isEmpty())
        return QString();
    return ExecutablePath.left(ExtensionStart(ExecutablePath)) + QStringLiteral(".ini");
}

TNativeFileName SettingsFileNameFor(const TNativeFileName& ExecutablePath)
{
    const QByteArray& Path = ExecutablePath.Bytes();
    if (Path.isEmpty())
        return TNativeFileName();
    // Cutting bytes instead of text keeps a name that doesn't survive decoding in the locale's
    // encoding.
    return TNativeFileName::FromBytes(Path.left(ExtensionStart(Path)) + ".ini");
}

TFileLayout BuildFileLayout()
{
    return KESTRIX_INSTALLED_LAYOUT ? TFileLayout::Installed : TFileLayout::BesideExecutable;
}

TFileLayout SettingsFileLayout()
{
    // The installer mark is looked for once; one that appears or goes later doesn't move the
    // settings of a running process.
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
    // The test for a leading slash turns away an unset, empty or relative value at once.
    // XdgConfigHome "cfg" with Home "/home/u/" gives /home/u/.config/kestrix/kestrix.ini;
    // XdgConfigHome "/" is trimmed to nothing and gives /kestrix/kestrix.ini.
    const QByteArray ConfigHome = XdgConfigHome.startsWith('/')
                                      ? Trimmed(XdgConfigHome)
                                      : Trimmed(Home) + QByteArrayLiteral("/.config");
    return TNativeFileName::FromBytes(ConfigHome + QByteArrayLiteral("/kestrix/kestrix.ini"));
}

TNativeFileName UserSettingsFileName()
{
    const QString SystemFolder = SystemSettingsFolder();
    if (!SystemFolder.isEmpty())
        return TNativeFileName::FromText(SystemFolder +
                                         NativePathText(QStringLiteral("/Kestrix/kestrix.ini")));
    // homePath() is text and has to be encoded back to file-name bytes, while the environment
    // variable already is bytes.
    return UserSettingsFileNameFor(qgetenv("XDG_CONFIG_HOME"), QFile::encodeName(QDir::homePath()));
}

TNativeFileName GetSettingsNativeFileName()
{
    if (const auto& Name = SettingsFileNameOverride())
        return *Name;
    static const TNativeFileName Name =
        SettingsFileLayout() == TFileLayout::Installed
            ? UserSettingsFileName()
            : SettingsFileNameFor(WindowProgramFileName(GetExecutableFileName()));
    return Name;
}

QString GetSettingsFileName()
{
    // This test is needed although GetSettingsNativeFileName makes it too: without it, a first
    // call during an override would store the test's name in the static below for the rest of the
    // process.
    if (const auto& Name = SettingsFileNameOverride())
        return Name->Text();
    static const QString Name = GetSettingsNativeFileName().Text();
    return Name;
}

namespace {

// Creates Folder and the missing folders above it, top first, each 0700.
std::error_code CreateFolderPath(const std::filesystem::path& Folder)
{
    std::error_code Error;
    // An existing folder ends the recursion and keeps its permissions. Failure to query it isn't
    // reported here; the creation below sets Error afresh.
    if (Folder.empty() || std::filesystem::is_directory(Folder, Error))
        return {};
    // A root is its own parent, so this comparison keeps the recursion from going on forever.
    if (Folder.parent_path() != Folder) {
        if (const std::error_code Above = CreateFolderPath(Folder.parent_path()))
            return Above;
    }
    // This is true only when the call itself made the folder. If another process made it in the
    // meantime, the result is false without an error, and that folder's permissions stay
    // untouched.
    if (std::filesystem::create_directory(Folder, Error)) {
        // Whatever the umask, the folder is its owner's alone.
        std::filesystem::permissions(Folder, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace, Error);
    }
    return Error;
}

} // namespace

void CreateFolderOfFile(const TNativeFileName& GivenName)
{
    const TNativeFileName FileName = FullFileName(GivenName);
    std::filesystem::path Path = FileName.FileSystemPath();
    std::error_code Error;
    if (!IsAbsolutePath(FileName.Text()))
        Path = std::filesystem::current_path(Error) / Path;
    const std::filesystem::path Folder = Path.lexically_normal().parent_path();
    if (!Error)
        Error = CreateFolderPath(Folder);
    if (Error)
        RaiseCreateError(FileName.Text(), SystemErrorNumber(Error));
}

void CreateSettingsFolder()
{
    // Beside the executable the folder is there already.
    if (SettingsFileLayout() == TFileLayout::Installed)
        CreateFolderOfFile(GetSettingsNativeFileName());
}

QString HistoryFileNameFor(const QString& ExecutablePath, TFileLayout Layout)
{
    QString Folder = QFileInfo(ExecutablePath).path();
    if (Layout == TFileLayout::Installed)
        Folder += QStringLiteral("/" KESTRIX_BIN_TO_DOCDIR);
    // cleanPath resolves "." and ".." parts by text alone, without looking at the disk.
    return QDir::cleanPath(Folder + QStringLiteral("/History.txt"));
}

QString GetHistoryFileName()
{
    return HistoryFileNameFor(GetExecutablePath(), BuildFileLayout());
}

QString GetTranslationsFolder()
{
    return QDir::cleanPath(QFileInfo(GetExecutablePath()).path() +
                           QStringLiteral("/" KESTRIX_BIN_TO_TRANSLATIONS));
}

#ifdef KESTRIX_TESTING
void SetSettingsFileNameForTesting(const QString& FileName)
{
    if (FileName.isEmpty())
        SettingsFileNameOverride().reset();
    else
        SettingsFileNameOverride() = TNativeFileName::FromText(FileName);
}
#endif

QString ApplicationTitleFor(const QString& ExecutablePath)
{
    // Without a separator LastSeparator gives -1, so the whole string is the name.
    QString Name = ExecutablePath.mid(LastSeparator(ExecutablePath) + 1);
    const qsizetype Period = Name.indexOf(u'.');
    if (Period >= 0)
        Name.truncate(Period);
    // A name that begins with its period, such as ".kestrix", is cut to nothing, and sliced()
    // below must not start past the end.
    if (Name.isEmpty())
        return Name;

    // The first character stays as it is (a surrogate pair counts as one);
    // the rest goes through the system's lower-case mapping, which keeps the
    // length and a lone surrogate.
    const qsizetype First = IsSurrogatePairAt(Name, 0) ? 2 : 1;
    return Name.left(First) + LowerCaseText(QStringView(Name).sliced(First));
}

QString GetApplicationTitle()
{
    static const QString Title = ApplicationTitleFor(GetExecutablePath());
    return Title;
}

QDate GetReleaseDate()
{
    // Set with the version, in cmake/KestrixVersion.cmake.
    return QDate(KESTRIX_RELEASE_YEAR, KESTRIX_RELEASE_MONTH, KESTRIX_RELEASE_DAY);
}
