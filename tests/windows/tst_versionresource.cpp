// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The version resource of kestrix.exe, read through GetFileVersionInfoW and
// VerQueryValueW as the About window reads it.

#include "support/VersionTesting.h"
#include "versioninfo/MyVersionInfo.h"

#include "KestrixBuildConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString BesideTest(const QString& Name)
{
    // The path depends on where the test binary lies, not on the current folder, so Qt6Core.dll
    // has to be in the test's own folder for its row to pass.
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + u'/' + Name);
}

} // namespace

class TestVersionResource : public QObject
{
    Q_OBJECT

private slots:
    void readFileVersion_data();
    void readFileVersion();
    void noResourceInThisTest();

private:
    // A member rather than a local of the data function, because the folder is deleted with its
    // QTemporaryDir and plain.txt must still exist when the rows run.
    QTemporaryDir FDir;
};

void TestVersionResource::readFileVersion_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("found");
    QTest::addColumn<TFileVersion>("expected");
    QVERIFY(FDir.isValid());
    const QString Text = FDir.filePath(QStringLiteral("plain.txt"));
    QFile File(Text);
    QVERIFY(File.open(QIODevice::WriteOnly));
    // Long enough to hold headers, yet the second byte is M too, so the file lacks the "MZ"
    // signature of an executable.
    File.write(QByteArray(4096, 'M'));
    // Closing flushes the buffered bytes to disk before the row opens the file by name.
    File.close();

    QTest::newRow("kestrix.exe: the project version")
        << QDir::toNativeSeparators(QStringLiteral(KESTRIX_BINARY)) << true << ProjectVersion;
    // A DLL with a resource of its own: Qt writes its version into it.
    QTest::newRow("Qt6Core.dll") << BesideTest(QStringLiteral("Qt6Core.dll")) << true
                                 << TFileVersion{QT_VERSION_MAJOR, QT_VERSION_MINOR,
                                                 QT_VERSION_PATCH, 0};
    QTest::newRow("this test has no resource")
        << QDir::toNativeSeparators(QCoreApplication::applicationFilePath()) << false
        << TFileVersion{};
    QTest::newRow("not an executable") << QDir::toNativeSeparators(Text) << false << TFileVersion{};
    QTest::newRow("missing file") << BesideTest(QStringLiteral("no-such.exe")) << false
                                  << TFileVersion{};
    QTest::newRow("empty name") << QString() << false << TFileVersion{};
    // Unlike the missing file, this path exists but has no file content to read.
    QTest::newRow("folder") << QDir::toNativeSeparators(FDir.path()) << false << TFileVersion{};
}

void TestVersionResource::readFileVersion()
{
    QFETCH(QString, file);
    QFETCH(bool, found);
    QFETCH(TFileVersion, expected);
    TFileVersion Version{7, 7, 7, 7};
    QCOMPARE(ReadFileVersion(file, Version), found);
    QCOMPARE(Version, expected);
}

// A failed read is kept as 0.0 for the whole process.
void TestVersionResource::noResourceInThisTest()
{
    // Takes no file name; the expected result matches the row that reads this test's own
    // executable.
    QCOMPARE(GetApplicationVersion(), TFileVersion{});
    QCOMPARE(GetVersionString(), QStringLiteral("0.0"));
}

QTEST_MAIN(TestVersionResource)
#include "tst_versionresource.moc"
