// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The files of the program through the Windows file API: the settings file
// replaced whole, refused while another program writes it or while it is
// read-only, and password list files written byte for byte.

#include "common/KestrixErrors.h"
#include "generation/PasswordOptions.h"
#include "listfile/MyPasswordList.h"
#include "platform/SystemError.h"
#include "settings/MySettings.h"
#include "support/SettingsFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <windows.h>

#include <functional>

namespace {

QByteArray ReadAll(const QString& Name)
{
    QFile File(Name);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("<missing>");
}

bool WriteFile(const QString& Name, const QByteArray& Bytes)
{
    QFile File(Name);
    return File.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           File.write(Bytes) == Bytes.size();
}

// The message of the error Operation raises, "TypeName: message"; empty when none.
QString Outcome(const std::function<void()>& Operation)
{
    try {
        Operation();
    } catch (const EKestrixError& Error) {
        return Error.TypeName() + QStringLiteral(": ") + Error.Message();
    }
    return QString();
}

// A handle another program holds, closed at the end of the scope.
class THeldFile
{
public:
    THeldFile(const QString& Name, DWORD Access, DWORD Share)
        : FHandle(CreateFileW(reinterpret_cast<LPCWSTR>(Name.utf16()), Access, Share, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ~THeldFile()
    {
        if (FHandle != INVALID_HANDLE_VALUE)
            CloseHandle(FHandle);
    }
    bool IsOpen() const { return FHandle != INVALID_HANDLE_VALUE; }

private:
    HANDLE FHandle;
};

bool SetReadOnly(const QString& Name, bool ReadOnly)
{
    return SetFileAttributesW(reinterpret_cast<LPCWSTR>(Name.utf16()),
                              ReadOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL) != 0;
}

} // namespace

class TestWindowsFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void savedBytes();
    void saveReplacesWholeFile();
    void loadWhileHeldByAnotherProgram_data();
    void loadWhileHeldByAnotherProgram();
    void saveReadOnlyFile();
    void saveMissingFolder();
    void listFileBytes_data();
    void listFileBytes();
    void listFileTruncatesLongerFile();
    void listFileMissingFolder();

private:
    QString Path(const QString& Name) const
    {
        return QDir::toNativeSeparators(FDir->filePath(Name));
    }
    QStringList Entries() const
    {
        return QDir(FDir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    std::unique_ptr<QTemporaryDir> FDir;
};

void TestWindowsFiles::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
}

void TestWindowsFiles::cleanup()
{
    for (const QString& Name : Entries())
        SetReadOnly(Path(Name), false);
    FDir.reset();
}

// The bytes on disk are exactly the content: no CR added before the LFs.
void TestWindowsFiles::savedBytes()
{
    const QString Name = Path(QStringLiteral("kestrix.ini"));
    TPasswordOptions Options;
    Options.CustomChars = QStringLiteral("\u00E9\u20AC");
    Options.UseCustomChars = true;
    SaveSettingsFile(Name, Options);
    QCOMPARE(ReadAll(Name),
             WrittenSettings({{"UseCustomChars", "1"}, {"CustomChars", "\xC3\xA9\xE2\x82\xAC"}}));
    QCOMPARE(Entries(), QStringList{QStringLiteral("kestrix.ini")});
}

void TestWindowsFiles::saveReplacesWholeFile()
{
    const QString Name = Path(QStringLiteral("kestrix.ini"));
    QVERIFY(WriteFile(Name, QByteArray(4096, 'x') + "\r\n[Other]\r\nKey=1\r\n"));
    SaveSettingsFile(Name, TPasswordOptions());
    QCOMPARE(ReadAll(Name), WrittenSettings());
    // The content went beside the file and took its place: nothing is left over.
    QCOMPARE(Entries(), QStringList{QStringLiteral("kestrix.ini")});
    TPasswordOptions Read;
    Read.PasswordLength = 77;
    LoadSettingsFile(Name, Read);
    QCOMPARE(Read.PasswordLength, 10);
}

void TestWindowsFiles::loadWhileHeldByAnotherProgram_data()
{
    QTest::addColumn<DWORD>("access");
    QTest::addColumn<DWORD>("share");
    QTest::addColumn<bool>("refused");
    QTest::newRow("written, others may read")
        << DWORD(GENERIC_WRITE) << DWORD(FILE_SHARE_READ) << true;
    QTest::newRow("written, others may read and write")
        << DWORD(GENERIC_WRITE) << DWORD(FILE_SHARE_READ | FILE_SHARE_WRITE) << true;
    QTest::newRow("read, others may read")
        << DWORD(GENERIC_READ) << DWORD(FILE_SHARE_READ) << false;
    QTest::newRow("read, others may do anything")
        << DWORD(GENERIC_READ) << DWORD(FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)
        << false;
}

// A settings file another program holds open for writing cannot be opened:
// a real sharing violation, reported as the file-open error.
void TestWindowsFiles::loadWhileHeldByAnotherProgram()
{
    QFETCH(DWORD, access);
    QFETCH(DWORD, share);
    QFETCH(bool, refused);
    const QString Name = Path(QStringLiteral("kestrix.ini"));
    QVERIFY(WriteFile(Name, SettingsFile({QStringLiteral("PasswordLength=33")})));
    const THeldFile Held(Name, access, share);
    QVERIFY(Held.IsOpen());
    TPasswordOptions Options;
    const QString Error = Outcome([&] { LoadSettingsFile(Name, Options); });
    if (refused) {
        QCOMPARE(Error, QStringLiteral("EFOpenError: Cannot open file \"%1\". %2")
                            .arg(Name, SystemErrorText(ERROR_SHARING_VIOLATION)));
        QCOMPARE(Options.PasswordLength, 10);
    } else {
        QCOMPARE(Error, QString());
        QCOMPARE(Options.PasswordLength, 33);
    }
}

void TestWindowsFiles::saveReadOnlyFile()
{
    const QString Name = Path(QStringLiteral("kestrix.ini"));
    const QByteArray Old = SettingsFile({QStringLiteral("PasswordLength=33")});
    QVERIFY(WriteFile(Name, Old));
    QVERIFY(SetReadOnly(Name, true));
    QCOMPARE(Outcome([&] { SaveSettingsFile(Name, TPasswordOptions()); }),
             QStringLiteral("EFCreateError: Cannot create file \"%1\". %2")
                 .arg(Name, SystemErrorText(ERROR_ACCESS_DENIED)));
    QCOMPARE(ReadAll(Name), Old);
    QCOMPARE(Entries(), QStringList{QStringLiteral("kestrix.ini")});
}

void TestWindowsFiles::saveMissingFolder()
{
    const QString Name = Path(QStringLiteral("missing\\kestrix.ini"));
    const QString Error = Outcome([&] { SaveSettingsFile(Name, TPasswordOptions()); });
    QVERIFY2(
        Error.startsWith(QStringLiteral("EFCreateError: Cannot create file \"%1\". ").arg(Name)),
        qPrintable(Error));
    QVERIFY(!QFile::exists(Name));
}

void TestWindowsFiles::listFileBytes_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("ASCII") << QStringLiteral("ASCII") << QByteArray("ab\r\ncd\nx");
    QTest::newRow("UTF-8") << QStringLiteral("UTF-8")
                           << QByteArray("\xEF\xBB\xBF"
                                         "ab\r\ncd\nx");
    QTest::newRow("Unicode") << QStringLiteral("Unicode")
                             << QByteArray("\xFF\xFE"
                                           "a\0b\0\r\0\n\0c\0d\0\n\0x\0",
                                           18);
    QTest::newRow("Big Endian Unicode") << QStringLiteral("Big Endian Unicode")
                                        << QByteArray("\xFE\xFF\0a\0b\0\r\0\n\0c\0d\0\n\0x", 18);
}

// Written in binary: a lone LF stays one byte, CR LF stays two.
void TestWindowsFiles::listFileBytes()
{
    QFETCH(QString, encoding);
    QFETCH(QByteArray, expected);
    const QString Name = Path(QStringLiteral("list.txt"));
    WritePasswordListFile(Name, QStringLiteral("ab\r\ncd\nx"), encoding);
    QCOMPARE(ReadAll(Name), expected);
}

void TestWindowsFiles::listFileTruncatesLongerFile()
{
    const QString Name = Path(QStringLiteral("list.txt"));
    QVERIFY(WriteFile(Name, QByteArray(10000, 'z')));
    WritePasswordListFile(Name, QStringLiteral("new"), TTextEncoding::Ascii);
    QCOMPARE(ReadAll(Name), QByteArray("new"));
}

void TestWindowsFiles::listFileMissingFolder()
{
    const QString Name = Path(QStringLiteral("missing\\list.txt"));
    QCOMPARE(
        Outcome([&] { WritePasswordListFile(Name, QStringLiteral("x"), TTextEncoding::Ascii); }),
        QStringLiteral("EFCreateError: Cannot create file \"%1\". %2")
            .arg(Name, SystemErrorText(ERROR_PATH_NOT_FOUND)));
}

QTEST_MAIN(TestWindowsFiles)
#include "tst_windowsfiles.moc"
