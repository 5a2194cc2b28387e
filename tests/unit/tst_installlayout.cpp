// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Where a build keeps its files as installed software: the per-user settings
// file by the XDG rules, its folder created 0700 when the settings are saved,
// and History.txt in the documentation folder. (The portable rule, beside the
// executable, is tst_config's.)

#include "common/MyConfig.h"

#include "common/KestrixErrors.h"
#include "support/ChildProcess.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Tests the path rules by passing the environment values or the executable's path as arguments, so
// those rows do not depend on the machine. Creating folders is tried on real temporary folders,
// and the last case asks about the running test program itself.
class TestInstallLayout : public QObject
{
    Q_OBJECT

private slots:
    void userSettingsFileName_data();
    void userSettingsFileName();
    void createFolderOfFile_data();
    void createFolderOfFile();
    void createFolderOfFileWithoutPermission();
    void historyFileName_data();
    void historyFileName();
    void historyFileNameOfThisProcess();
};

// An absolute configHome wins. Otherwise the file goes below .config in home, and the rows cover
// the values that look usable but are not absolute.
void TestInstallLayout::userSettingsFileName_data()
{
    QTest::addColumn<QByteArray>("configHome"); // XDG_CONFIG_HOME
    QTest::addColumn<QByteArray>("home");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("absolute") << QByteArray("/srv/cfg") << QByteArray("/home/me")
                              << QByteArray("/srv/cfg/kestrix/kestrix.ini");
    // The slash already there must not be doubled.
    QTest::newRow("absolute with trailing slash")
        << QByteArray("/srv/cfg/") << QByteArray("/home/me")
        << QByteArray("/srv/cfg/kestrix/kestrix.ini");
    // A null array is empty too, so this one row covers a variable that is missing and one that is
    // set to nothing.
    QTest::newRow("unset or empty") << QByteArray() << QByteArray("/home/me")
                                    << QByteArray("/home/me/.config/kestrix/kestrix.ini");
    QTest::newRow("relative is ignored") << QByteArray("cfg") << QByteArray("/home/me")
                                         << QByteArray("/home/me/.config/kestrix/kestrix.ini");
    QTest::newRow("dot-relative is ignored") << QByteArray("./cfg") << QByteArray("/home/me")
                                             << QByteArray("/home/me/.config/kestrix/kestrix.ini");
    // Expanding ~ is the shell's work. Taken literally, the name would mean a folder called ~
    // below the current one.
    QTest::newRow("tilde is not expanded, so relative")
        << QByteArray("~/cfg") << QByteArray("/home/me")
        << QByteArray("/home/me/.config/kestrix/kestrix.ini");
    // Qt's own path functions treat names starting with ":/" as absolute resource paths, so a test
    // through QDir would accept this one.
    QTest::newRow("resource-like name is relative")
        << QByteArray(":/cfg") << QByteArray("/home/me")
        << QByteArray("/home/me/.config/kestrix/kestrix.ini");
    QTest::newRow("home with trailing slash") << QByteArray() << QByteArray("/home/me/")
                                              << QByteArray("/home/me/.config/kestrix/kestrix.ini");
    // Joining with a slash without looking would give "//.config".
    QTest::newRow("home is the root")
        << QByteArray() << QByteArray("/") << QByteArray("/.config/kestrix/kestrix.ini");
    // Bytes that are not UTF-8 stay as they are.
    QTest::newRow("bytes kept") << QByteArray("/srv/\xff\xe9") << QByteArray("/home/me")
                                << QByteArray("/srv/\xff\xe9/kestrix/kestrix.ini");
}

void TestInstallLayout::userSettingsFileName()
{
    QFETCH(QByteArray, configHome);
    QFETCH(QByteArray, home);
    QFETCH(QByteArray, expected);
    // Compared as bytes, because a detour through QString would replace those that are not UTF-8.
    QCOMPARE(UserSettingsFileNameFor(configHome, home).Bytes(), expected);
}

void TestInstallLayout::createFolderOfFile_data()
{
    // Paths are relative to a fresh folder, which "@" stands for in the outcome.
    QTest::addColumn<QStringList>("folders"); // there before, mode 0755
    QTest::addColumn<QString>("file");        // a plain file there before, if any
    QTest::addColumn<QString>("target");
    // Given in octal, like the 022 and 077 of the rows.
    QTest::addColumn<int>("umask");
    QTest::addColumn<QStringList>("created"); // each with mode 0700
    QTest::addColumn<QString>("outcome");

    const QStringList None;
    QTest::newRow("folder there") << QStringList{u"kestrix"_s} << QString()
                                  << u"kestrix/kestrix.ini"_s << 022 << None << u"OK"_s;
    QTest::newRow("folder missing") << None << QString() << u"kestrix/kestrix.ini"_s << 022
                                    << QStringList{u"kestrix"_s} << u"OK"_s;
    QTest::newRow("folders above missing too")
        << None << QString() << u".config/kestrix/kestrix.ini"_s << 022
        << QStringList{u".config"_s, u".config/kestrix"_s} << u"OK"_s;
    // The folder a is there already and must keep its 0755, while the two below it are made with
    // 0700.
    QTest::newRow("only the missing ones")
        << QStringList{u"a"_s} << QString() << u"a/b/c/kestrix.ini"_s << 022
        << QStringList{u"a/b"_s, u"a/b/c"_s} << u"OK"_s;
    // With no umask to take bits away, 0700 must come from the mode asked for when the folder is
    // made.
    QTest::newRow("open umask") << None << QString() << u"kestrix/kestrix.ini"_s << 0
                                << QStringList{u"kestrix"_s} << u"OK"_s;
    QTest::newRow("closed umask") << None << QString() << u"kestrix/kestrix.ini"_s << 077
                                  << QStringList{u"kestrix"_s} << u"OK"_s;
    // The empty part between the slashes must not count as a folder of its own.
    QTest::newRow("double slash") << None << QString() << u"cfg//kestrix/kestrix.ini"_s << 022
                                  << QStringList{u"cfg"_s, u"cfg/kestrix"_s} << u"OK"_s;
    // The message names the settings file, which the user wanted to save, and not the folder that
    // could not be made.
    QTest::newRow("file in the way")
        << None << u"kestrix"_s << u"kestrix/kestrix.ini"_s << 022 << None
        << u"EFCreateError: Cannot create file \"@/kestrix/kestrix.ini\". File exists"_s;
    QTest::newRow("file further up")
        << None << u"a"_s << u"a/b/kestrix.ini"_s << 022 << None
        << u"EFCreateError: Cannot create file \"@/a/b/kestrix.ini\". File exists"_s;
}

void TestInstallLayout::createFolderOfFile()
{
    QFETCH(QStringList, folders);
    QFETCH(QString, file);
    QFETCH(QString, target);
    QFETCH(int, umask);
    QFETCH(QStringList, created);
    QFETCH(QString, outcome);

    QTemporaryDir Dir;
    QVERIFY(Dir.isValid());
    for (const QString& Folder : folders) {
        QVERIFY(QDir().mkpath(Dir.filePath(Folder)));
        // mkpath() is subject to the umask of the test run, so the mode is set explicitly to have
        // a known value to compare with later.
        QVERIFY(ChangeMode(Dir.filePath(Folder), 0755));
    }
    if (!file.isEmpty())
        QVERIFY(WriteAll(Dir.filePath(file), "x"));

    QByteArray Result;
    {
        // Limited to this block, so that the row's umask governs the call under test and not the
        // files of other rows.
        TScopedUmask Mask(mode_t(umask & 0777));
        Result = ChildProcess::Outcome(
            [&] { CreateFolderOfFile(TNativeFileName::FromText(Dir.filePath(target))); });
    }
    // The rows cannot know the temporary folder, so its path is put in for "@" here. "OK" has no
    // "@" and stays as it is.
    QCOMPARE(QString::fromUtf8(Result), QString(outcome).replace(u'@', Dir.path()));
    // Compared exactly: the mode must be 0700 under each of the umasks 0, 022 and 077.
    for (const QString& Folder : created)
        QCOMPARE(ModeOf(Dir.filePath(Folder)), mode_t(0700));
    // Folders that were there before must not be tightened to 0700.
    for (const QString& Folder : folders)
        QCOMPARE(ModeOf(Dir.filePath(Folder)), mode_t(0755));
    if (outcome == u"OK"_s)
        QVERIFY(QFileInfo(QFileInfo(Dir.filePath(target)).path()).isDir());
    // Nothing but the folders: no file is created.
    QVERIFY(!QFileInfo::exists(Dir.filePath(target)) || target == file);
}

// Runs the call as an unprivileged user because root is not held back by permission bits: as root
// the folder would simply be created.
void TestInstallLayout::createFolderOfFileWithoutPermission()
{
    QTemporaryDir Dir;
    QVERIFY(Dir.isValid());
    QVERIFY(ChangeMode(Dir.path(), 0755)); // the unprivileged user may look in
    const QString Locked = Dir.filePath(u"locked"_s);
    QVERIFY(QDir().mkdir(Locked));
    // Reading and entering are allowed but not writing, so making a folder inside fails with
    // EACCES, "Permission denied".
    QVERIFY(ChangeMode(Locked, 0555));
    const QString Target = Locked + u"/kestrix/kestrix.ini"_s;
    const QByteArray Result = ChildProcess::OutcomeAsUnprivileged(
        [&] { CreateFolderOfFile(TNativeFileName::FromText(Target)); });
    QCOMPARE(QString::fromUtf8(Result),
             u"EFCreateError: Cannot create file \"%1\". Permission denied"_s.arg(Target));
    QVERIFY(!QFileInfo::exists(Locked + u"/kestrix"_s));
    // Writable again before QTemporaryDir removes the tree.
    QVERIFY(ChangeMode(Locked, 0755));
}

void TestInstallLayout::historyFileName_data()
{
    QTest::addColumn<QString>("executable");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("expected");
    // Not installed: the file stands beside the executable, whatever the folder is called, even
    // one named bin.
    QTest::newRow("build tree") << u"/src/kestrix/build/bin/kestrix"_s << false
                                << u"/src/kestrix/build/bin/History.txt"_s;
    QTest::newRow("portable copy")
        << u"/media/stick/Kestrix.exe"_s << false << u"/media/stick/History.txt"_s;
    // The documentation folder is found from the executable, one level above bin, so the same rule
    // serves /usr and a home folder.
    QTest::newRow("installed under /usr")
        << u"/usr/bin/kestrix"_s << true << u"/usr/share/doc/kestrix/History.txt"_s;
    QTest::newRow("installed under a home folder")
        << u"/home/me/.local/bin/kestrix"_s << true
        << u"/home/me/.local/share/doc/kestrix/History.txt"_s;
    // The last period is in a folder name here. Code that cut the path at it, as if an extension
    // began there, would end up in the wrong place.
    QTest::newRow("installed, period in a folder")
        << u"/opt/kestrix-1.0/bin/kestrix"_s << true
        << u"/opt/kestrix-1.0/share/doc/kestrix/History.txt"_s;
}

void TestInstallLayout::historyFileName()
{
    QFETCH(QString, executable);
    QFETCH(bool, installed);
    QFETCH(QString, expected);
    const TFileLayout Layout = installed ? TFileLayout::Installed : TFileLayout::BesideExecutable;
    QCOMPARE(HistoryFileNameFor(executable, Layout), expected);
}

void TestInstallLayout::historyFileNameOfThisProcess()
{
    const QString Folder = QFileInfo(GetExecutablePath()).path();
    // cleanPath() resolves the ".." in the text alone, so /usr/bin/../share becomes /usr/share and
    // the file need not exist.
    const QString Expected = BuildFileLayout() == TFileLayout::Installed
                                 ? QDir::cleanPath(Folder + u"/../share/doc/kestrix/History.txt"_s)
                                 : Folder + u"/History.txt"_s;
    QCOMPARE(GetHistoryFileName(), Expected);
}

// No QCoreApplication is created, so the functions tested here have to work without one.
QTEST_APPLESS_MAIN(TestInstallLayout)
#include "tst_installlayout.moc"
