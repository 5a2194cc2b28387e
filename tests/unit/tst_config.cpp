// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/MyConfig.h"
#include "platform/PathNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#ifndef Q_OS_WIN
#include "platform/ExecutablePath.h"

#include <cerrno>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

// Checks the names a process derives from its own executable: the path itself, the settings file
// and the application title. The functions ending in "For" take the path as an argument and are
// tested with tables, while the Get functions are tested on the running test program.
// GetSettingsFileName() has state that SetSettingsFileNameForTesting() overrides, and Qt Test runs
// the slots in the order declared here, so settingsFileNameOfThisProcess() has to stay ahead of
// settingsFileNameForTesting().
class TestConfig : public QObject
{
    Q_OBJECT

private slots:
    void executablePath();
    void executablePathFallback_data();
    void executablePathFallback();
    void noExecutablePathWithoutProc();
    void settingsFileName_data();
    void settingsFileName();
    void settingsFileNameKeepsBytes();
    void settingsFileNameOfThisProcess();
    void settingsFileNameForTesting();
    void applicationTitle_data();
    void applicationTitle();
    void titleOfThisProcess();
    void releaseDate();
};

void TestConfig::executablePath()
{
    const QString Path = GetExecutablePath();
    QVERIFY(IsAbsolutePath(Path));
    // baseName() stops at the first period, so tst_config.exe passes as well.
    QCOMPARE(QFileInfo(Path).baseName(), QStringLiteral("tst_config"));
    // Holds only if the reported path is already free of symbolic links, since canonicalFilePath()
    // resolves them.
    QCOMPARE(NativePathText(QFileInfo(Path).canonicalFilePath()), Path);
    QCOMPARE(GetExecutablePath(), Path);
}

void TestConfig::executablePathFallback_data()
{
    QTest::addColumn<QByteArray>("reported"); // empty: the system could not tell
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("reported, beside")
        << "/opt/k/bin/kestrix"_ba << false << "/opt/k/bin/kestrix"_ba;
    QTest::newRow("reported, installed: the real place wins")
        << "/tmp/unpacked/usr/bin/kestrix"_ba << true << "/tmp/unpacked/usr/bin/kestrix"_ba;
    QTest::newRow("not reported, installed: where it was installed")
        << QByteArray() << true << "/usr/bin/kestrix"_ba;
    // Never a relative settings file such as ".ini" in the current folder.
    QTest::newRow("not reported, beside: none") << QByteArray() << false << QByteArray();
}

void TestConfig::executablePathFallback()
{
    QFETCH(QByteArray, reported);
    QFETCH(bool, installed);
    QFETCH(QByteArray, expected);
    const TNativeFileName found =
        ExecutableFileNameFor(TNativeFileName::FromBytes(reported),
                              installed ? TFileLayout::Installed : TFileLayout::BesideExecutable,
                              TNativeFileName::FromBytes("/usr/bin/kestrix"));
    QCOMPARE(found.Bytes(), expected);
    // No executable name must give no settings name. Simply appending the extension would yield
    // ".ini", a file in whatever folder is current.
    QCOMPARE(SettingsFileNameFor(TNativeFileName()).Bytes(), QByteArray());
    QCOMPARE(SettingsFileNameFor(QString()), QString());
}

void TestConfig::noExecutablePathWithoutProc()
{
#ifdef Q_OS_WIN
    QSKIP("/proc is Linux's");
#else
    // In a child with an empty /proc of its own mount namespace: the path
    // is not found, and the reason is the system's.
    const pid_t pid = ::fork();
    QVERIFY(pid >= 0);
    if (pid == 0) {
        // A new mount namespace starts as a copy whose mounts may still be shared with the
        // original. Making them private first keeps the tmpfs over /proc from spreading to the
        // rest of the system. If a step is refused, status 77 tells the parent to skip.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", "/proc", "tmpfs", 0, "size=16k") != 0)
            ::_exit(77);
        int error = 0;
        // With an empty /proc there is no /proc/self/exe, hence ENOENT. The child reports through
        // its exit status, and _exit() keeps it from running the parent's exit handlers or
        // flushing its buffered output twice.
        const TNativeFileName found = ReadExecutablePath(error);
        ::_exit(found.IsEmpty() && error == ENOENT ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(::waitpid(pid, &status, 0), pid);
    // The exit status means something only after a normal exit; a child killed by a signal fails
    // here.
    QVERIFY(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        QSKIP("no mount namespace can be made here (needs root)");
    QCOMPARE(WEXITSTATUS(status), 0);
    // Starts at -1 so that the 0 expected below proves that a successful call sets the value.
    int error = -1;
    QVERIFY(!ReadExecutablePath(error).IsEmpty());
    QCOMPARE(error, 0);
#endif
}

void TestConfig::settingsFileName_data()
{
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no extension") << QStringLiteral("/opt/kestrix/kestrix")
                                  << QStringLiteral("/opt/kestrix/kestrix.ini");
    QTest::newRow("extension replaced")
        << QStringLiteral("/opt/Kestrix.exe") << QStringLiteral("/opt/Kestrix.ini");
    QTest::newRow("only the last extension")
        << QStringLiteral("/usr/bin/kestrix.tar.gz") << QStringLiteral("/usr/bin/kestrix.tar.ini");
    QTest::newRow("period in a folder name is no extension")
        << QStringLiteral("/home/me/tools.d/kestrix")
        << QStringLiteral("/home/me/tools.d/kestrix.ini");
    QTest::newRow("name ending in a period")
        << QStringLiteral("/bin/kestrix.") << QStringLiteral("/bin/kestrix.ini");
    // The last period is also the first character, so all of "kestrix" counts as the extension and
    // only ".ini" remains.
    QTest::newRow("hidden file name")
        << QStringLiteral("/bin/.kestrix") << QStringLiteral("/bin/.ini");
    QTest::newRow("no folder") << QStringLiteral("kestrix.bin") << QStringLiteral("kestrix.ini");
    QTest::newRow("Windows path") << QStringLiteral("C:\\Tools\\Kestrix.exe")
                                  << QStringLiteral("C:\\Tools\\Kestrix.ini");
#ifdef Q_OS_WIN
    // If the backslash did not end the folder, the last period would be the one in Tools.d and the
    // result would be C:\Tools.ini.
    QTest::newRow("backslash separates folders")
        << QStringLiteral("C:\\Tools.d\\kestrix") << QStringLiteral("C:\\Tools.d\\kestrix.ini");
    QTest::newRow("drive colon ends the folder")
        << QStringLiteral("C:kestrix") << QStringLiteral("C:kestrix.ini");
    QTest::newRow("slash separates folders too")
        << QStringLiteral("C:/Tools.d/kestrix") << QStringLiteral("C:/Tools.d/kestrix.ini");
#else
    // The file name here is "a.b\kestrix", so everything after its only period is replaced,
    // "b\kestrix" included.
    QTest::newRow("backslash is part of the name on Linux")
        << QStringLiteral("/bin/a.b\\kestrix") << QStringLiteral("/bin/a.ini");
#endif
}

void TestConfig::settingsFileName()
{
    QFETCH(QString, executable);
    QFETCH(QString, expected);
    QCOMPARE(SettingsFileNameFor(executable), expected);
}

void TestConfig::settingsFileNameKeepsBytes()
{
    // Bytes that are not UTF-8 stay as they are, where text would have lost
    // them to U+FFFD.
    QCOMPARE(
        SettingsFileNameFor(TNativeFileName::FromBytes("/opt/\xff\xe9.d/kestrix.\xfe")).Bytes(),
        QByteArray("/opt/\xff\xe9.d/kestrix.ini"));
    QCOMPARE(SettingsFileNameFor(TNativeFileName::FromBytes("/opt/\xff\xe9.d/kestrix")).Bytes(),
             QByteArray("/opt/\xff\xe9.d/kestrix.ini"));
#ifdef Q_OS_WIN
    // Windows names are text: the name and its text are the same path.
    QCOMPARE(GetExecutableFileName().Text(), GetExecutablePath());
    QCOMPARE(GetExecutableFileName().Bytes(), GetExecutablePath().toUtf8());
#else
    // The executable's own path is the link's bytes.
    char Link[4096];
    // readlink() writes no terminating zero, so the length has to come from N.
    const ssize_t N = ::readlink("/proc/self/exe", Link, sizeof Link);
    QVERIFY(N > 0);
    QCOMPARE(GetExecutableFileName().Bytes(), QByteArray(Link, N));
    QCOMPARE(GetExecutablePath(), QFile::decodeName(QByteArray(Link, N)));
#endif
}

void TestConfig::settingsFileNameOfThisProcess()
{
    // Runs before any test points the name elsewhere.
    QString Expected = GetExecutablePath();
    if (Expected.endsWith(QStringLiteral(".exe")))
        Expected.chop(4);
    Expected += QStringLiteral(".ini");
    if (BuildFileLayout() == TFileLayout::Installed) {
        const QString ConfigHome = qEnvironmentVariable("XDG_CONFIG_HOME");
        // A relative or unset XDG_CONFIG_HOME is ignored in favour of .config in the home folder.
        // cleanPath() removes a doubled slash: "/cfg/" gives "/cfg//kestrix/kestrix.ini" and then
        // "/cfg/kestrix/kestrix.ini".
        Expected = QDir::cleanPath(
            (ConfigHome.startsWith(u'/') ? ConfigHome : QDir::homePath() + u"/.config"_s) +
            u"/kestrix/kestrix.ini"_s);
    }
    QCOMPARE(GetSettingsFileName(), Expected);
    QCOMPARE(GetSettingsFileName(), Expected);
}

void TestConfig::settingsFileNameForTesting()
{
    const QString Computed = GetSettingsFileName();
    SetSettingsFileNameForTesting(QStringLiteral("/tmp/elsewhere.ini"));
    QCOMPARE(GetSettingsFileName(), QStringLiteral("/tmp/elsewhere.ini"));
    // An empty name ends the override, which also keeps the made-up path from reaching later
    // tests.
    SetSettingsFileNameForTesting(QString());
    QCOMPARE(GetSettingsFileName(), Computed);
}

void TestConfig::applicationTitle_data()
{
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("expected");
    QTest::newRow("KESTRIX.EXE") << QStringLiteral("C:/Tools/KESTRIX.EXE")
                                 << QStringLiteral("Kestrix");
    QTest::newRow("Kestrix") << QStringLiteral("/opt/Kestrix") << QStringLiteral("Kestrix");
    QTest::newRow("kestrix stays lower case")
        << QStringLiteral("/usr/bin/kestrix") << QStringLiteral("kestrix");
    // The title is cut at the first period, unlike the settings name, which loses only its last
    // extension. "KesTrix" then keeps its first letter and has the rest lowered.
    QTest::newRow("cut at the first period")
        << QStringLiteral("/opt/KesTrix.Beta.exe") << QStringLiteral("Kestrix");
    QTest::newRow("period in a folder")
        << QStringLiteral("/opt/v1.2/KESTRIX") << QStringLiteral("Kestrix");
    // Only the letters after the first are lowered, and by Unicode rules: the first É stays, the
    // last becomes é.
    QTest::newRow("non-ASCII letters lowered")
        << QStringLiteral("/opt/") + QString::fromUtf16(u"\u00C9T\u00C9")
        << QString::fromUtf16(u"\u00C9t\u00E9");
    // Cutting at the first period leaves nothing, so the title is empty and no other name steps
    // in.
    QTest::newRow("name starting with a period") << QStringLiteral("/opt/.Kestrix") << QString();
    QTest::newRow("no folder") << QStringLiteral("KESTRIX") << QStringLiteral("Kestrix");
#ifdef Q_OS_WIN
    QTest::newRow("backslash folders")
        << QStringLiteral("C:\\Tools.v2\\KESTRIX.EXE") << QStringLiteral("Kestrix");
    QTest::newRow("drive only") << QStringLiteral("D:KESTRIX.EXE") << QStringLiteral("Kestrix");
#endif
}

void TestConfig::applicationTitle()
{
    QFETCH(QString, executable);
    QFETCH(QString, expected);
    QCOMPARE(ApplicationTitleFor(executable), expected);
}

void TestConfig::releaseDate()
{
    // QDate takes year, month, day. A new date in GetReleaseDate() has to be entered here as well.
    QCOMPARE(GetReleaseDate(), QDate(2015, 2, 25));
}

void TestConfig::titleOfThisProcess()
{
    QCOMPARE(GetApplicationTitle(), QStringLiteral("tst_config"));
}

QTEST_APPLESS_MAIN(TestConfig)
#include "tst_config.moc"
