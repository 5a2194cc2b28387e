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

void TestInstallLayout::userSettingsFileName_data()
{
    QTest::addColumn<QByteArray>("configHome"); // XDG_CONFIG_HOME
    QTest::addColumn<QByteArray>("home");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("absolute") << QByteArray("/srv/cfg") << QByteArray("/home/me")
                              << QByteArray("/srv/cfg/kestrix/kestrix.ini");
    QTest::newRow("absolute with trailing slash")
        << QByteArray("/srv/cfg/") << QByteArray("/home/me")
        << QByteArray("/srv/cfg/kestrix/kestrix.ini");
    QTest::newRow("unset or empty") << QByteArray() << QByteArray("/home/me")
                                    << QByteArray("/home/me/.config/kestrix/kestrix.ini");
    QTest::newRow("relative is ignored") << QByteArray("cfg") << QByteArray("/home/me")
                                         << QByteArray("/home/me/.config/kestrix/kestrix.ini");
    QTest::newRow("dot-relative is ignored") << QByteArray("./cfg") << QByteArray("/home/me")
                                             << QByteArray("/home/me/.config/kestrix/kestrix.ini");
    QTest::newRow("tilde is not expanded, so relative")
        << QByteArray("~/cfg") << QByteArray("/home/me")
        << QByteArray("/home/me/.config/kestrix/kestrix.ini");
    QTest::newRow("resource-like name is relative")
        << QByteArray(":/cfg") << QByteArray("/home/me")
        << QByteArray("/home/me/.config/kestrix/kestrix.ini");
    QTest::newRow("home with trailing slash") << QByteArray() << QByteArray("/home/me/")
                                              << QByteArray("/home/me/.config/kestrix/kestrix.ini");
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
    QCOMPARE(UserSettingsFileNameFor(configHome, home).Bytes(), expected);
}

void TestInstallLayout::createFolderOfFile_data()
{
    // Paths are relative to a fresh folder, which "@" stands for in the outcome.
    QTest::addColumn<QStringList>("folders"); // there before, mode 0755
    QTest::addColumn<QString>("file");        // a plain file there before, if any
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("umask");
    QTest::addColumn<QStringList>("created"); // each with mode 0700
    QTest::addColumn<QString>("outcome");

    const QStringList none;
    QTest::newRow("folder there") << QStringList{u"kestrix"_s} << QString()
                                  << u"kestrix/kestrix.ini"_s << 022 << none << u"OK"_s;
    QTest::newRow("folder missing") << none << QString() << u"kestrix/kestrix.ini"_s << 022
                                    << QStringList{u"kestrix"_s} << u"OK"_s;
    QTest::newRow("folders above missing too")
        << none << QString() << u".config/kestrix/kestrix.ini"_s << 022
        << QStringList{u".config"_s, u".config/kestrix"_s} << u"OK"_s;
    QTest::newRow("only the missing ones")
        << QStringList{u"a"_s} << QString() << u"a/b/c/kestrix.ini"_s << 022
        << QStringList{u"a/b"_s, u"a/b/c"_s} << u"OK"_s;
    QTest::newRow("open umask") << none << QString() << u"kestrix/kestrix.ini"_s << 0
                                << QStringList{u"kestrix"_s} << u"OK"_s;
    QTest::newRow("closed umask") << none << QString() << u"kestrix/kestrix.ini"_s << 077
                                  << QStringList{u"kestrix"_s} << u"OK"_s;
    QTest::newRow("double slash") << none << QString() << u"cfg//kestrix/kestrix.ini"_s << 022
                                  << QStringList{u"cfg"_s, u"cfg/kestrix"_s} << u"OK"_s;
    QTest::newRow("file in the way")
        << none << u"kestrix"_s << u"kestrix/kestrix.ini"_s << 022 << none
        << u"EFCreateError: Cannot create file \"@/kestrix/kestrix.ini\". File exists"_s;
    QTest::newRow("file further up")
        << none << u"a"_s << u"a/b/kestrix.ini"_s << 022 << none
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

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const QString& folder : folders) {
        QVERIFY(QDir().mkpath(dir.filePath(folder)));
        QVERIFY(ChangeMode(dir.filePath(folder), 0755));
    }
    if (!file.isEmpty())
        QVERIFY(WriteAll(dir.filePath(file), "x"));

    QByteArray result;
    {
        TScopedUmask mask(mode_t(umask & 0777));
        result = ChildProcess::Outcome(
            [&] { CreateFolderOfFile(TNativeFileName::FromText(dir.filePath(target))); });
    }
    QCOMPARE(QString::fromUtf8(result), QString(outcome).replace(u'@', dir.path()));
    for (const QString& folder : created)
        QCOMPARE(ModeOf(dir.filePath(folder)), mode_t(0700));
    for (const QString& folder : folders)
        QCOMPARE(ModeOf(dir.filePath(folder)), mode_t(0755));
    if (outcome == u"OK"_s)
        QVERIFY(QFileInfo(QFileInfo(dir.filePath(target)).path()).isDir());
    // Nothing but the folders: no file is created.
    QVERIFY(!QFileInfo::exists(dir.filePath(target)) || target == file);
}

void TestInstallLayout::createFolderOfFileWithoutPermission()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(ChangeMode(dir.path(), 0755)); // the unprivileged user may look in
    const QString locked = dir.filePath(u"locked"_s);
    QVERIFY(QDir().mkdir(locked));
    QVERIFY(ChangeMode(locked, 0555));
    const QString target = locked + u"/kestrix/kestrix.ini"_s;
    const QByteArray result = ChildProcess::OutcomeAsUnprivileged(
        [&] { CreateFolderOfFile(TNativeFileName::FromText(target)); });
    QCOMPARE(QString::fromUtf8(result),
             u"EFCreateError: Cannot create file \"%1\". Permission denied"_s.arg(target));
    QVERIFY(!QFileInfo::exists(locked + u"/kestrix"_s));
    QVERIFY(ChangeMode(locked, 0755));
}

void TestInstallLayout::historyFileName_data()
{
    QTest::addColumn<QString>("executable");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("build tree") << u"/src/kestrix/build/bin/kestrix"_s << false
                                << u"/src/kestrix/build/bin/History.txt"_s;
    QTest::newRow("portable copy")
        << u"/media/stick/Kestrix.exe"_s << false << u"/media/stick/History.txt"_s;
    QTest::newRow("installed under /usr")
        << u"/usr/bin/kestrix"_s << true << u"/usr/share/doc/kestrix/History.txt"_s;
    QTest::newRow("installed under a home folder")
        << u"/home/me/.local/bin/kestrix"_s << true
        << u"/home/me/.local/share/doc/kestrix/History.txt"_s;
    QTest::newRow("installed, period in a folder")
        << u"/opt/kestrix-1.0/bin/kestrix"_s << true
        << u"/opt/kestrix-1.0/share/doc/kestrix/History.txt"_s;
}

void TestInstallLayout::historyFileName()
{
    QFETCH(QString, executable);
    QFETCH(bool, installed);
    QFETCH(QString, expected);
    const TFileLayout layout = installed ? TFileLayout::Installed : TFileLayout::BesideExecutable;
    QCOMPARE(HistoryFileNameFor(executable, layout), expected);
}

void TestInstallLayout::historyFileNameOfThisProcess()
{
    const QString folder = QFileInfo(GetExecutablePath()).path();
    const QString expected = BuildFileLayout() == TFileLayout::Installed
                                 ? QDir::cleanPath(folder + u"/../share/doc/kestrix/History.txt"_s)
                                 : folder + u"/History.txt"_s;
    QCOMPARE(GetHistoryFileName(), expected);
}

QTEST_APPLESS_MAIN(TestInstallLayout)
#include "tst_installlayout.moc"
