// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The files of the program through the Windows file API: the settings file
// replaced whole, refused while another program writes it or while it is
// read-only, with the cause that stopped it, and password list files written
// byte for byte, into devices and named pipes too.

#include "common/KestrixErrors.h"
#include "common/MyConfig.h"
#include "generation/PasswordOptions.h"
#include "listfile/MyPasswordList.h"
#include "platform/NativeFileName.h"
#include "platform/SystemError.h"
#include "platform/UserFolders.h"
#include "settings/MySettings.h"
#include "support/SettingsFiles.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <windows.h>

#include <functional>

namespace {

// The marker text keeps a file that can't be opened apart from one that is empty.
QByteArray ReadAll(const QString& Name)
{
    QFile File(Name);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("<missing>");
}

// Shares its name with the WriteFile of the Windows API; the argument types decide which one a
// call means. The file is closed on return, so the test can then open it in any way it likes.
bool WriteFile(const QString& Name, const QByteArray& Bytes)
{
    QFile File(Name);
    return File.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           File.write(Bytes) == Bytes.size();
}

// The message of the error Operation raises, "TypeName: message"; empty when none.
QString Outcome(const std::function<void()>& Operation)
{
    // Catches EKestrixError and what derives from it. Anything else leaves the function and fails
    // the test. A refused load, for example, gives "EFOpenError: Cannot open file ...".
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
    // The file must already exist, because OPEN_EXISTING doesn't create one. Ask IsOpen() after
    // this: without a handle nothing is held, and a test that expects a refusal would mislead.
    THeldFile(const QString& Name, DWORD Access, DWORD Share)
        : FHandle(CreateFileW(reinterpret_cast<LPCWSTR>(Name.utf16()), Access, Share, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ~THeldFile()
    {
        // CreateFileW reports failure with INVALID_HANDLE_VALUE and not with null.
        if (FHandle != INVALID_HANDLE_VALUE)
            CloseHandle(FHandle);
    }
    bool IsOpen() const { return FHandle != INVALID_HANDLE_VALUE; }

private:
    HANDLE FHandle;
};

// Sets the whole attribute set, so passing false clears hidden and system marks along with
// read-only.
bool SetReadOnly(const QString& Name, bool ReadOnly)
{
    return SetFileAttributesW(reinterpret_cast<LPCWSTR>(Name.utf16()),
                              ReadOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL) != 0;
}

// Waits for a file the peer program creates when it is ready.
bool WaitForFile(const QString& Name)
{
    // One minute at most, looking every 20 ms, so a peer that never gets ready fails the test
    // instead of hanging it.
    const QDeadlineTimer Deadline(60000);
    while (!QFile::exists(Name)) {
        if (Deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
    return true;
}

// tests/windows/file_peer.cpp, a second program, run for the length of the scope.
class TPeer
{
public:
    // Returns without waiting for the peer to do its work. The caller must wait for the peer's
    // READY file before it relies on the held file or the pipe.
    explicit TPeer(const QStringList& Arguments)
    {
        FProcess.start(QStringLiteral(KESTRIX_FILE_PEER), Arguments);
    }
    ~TPeer()
    {
        // Matters when a check fails and the test returns early: a holding peer whose STOP file
        // was never written would wait up to 120 s, so it is killed after 30.
        if (FProcess.state() != QProcess::NotRunning && !FProcess.waitForFinished(30000))
            FProcess.kill();
    }
    // The peer exits with 0 when its steps worked, with 1 when one failed and with 2 for a wrong
    // command line.
    bool Finished() { return FProcess.waitForFinished(60000) && FProcess.exitCode() == 0; }

private:
    QProcess FProcess;
};

} // namespace

// The tests share nothing but FDir, a temporary folder that init() makes and cleanup() removes
// around each test function and each data row. Path() names a file in it and Entries() lists what
// a test left there, which is how the tests show that a save leaves no temporary file behind.
// Outcome() turns a raised error into text, so that type, file name and system message are
// compared in one go.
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
    void saveWhileHeldByAnotherProgram_data();
    void saveWhileHeldByAnotherProgram();
    void saveReadOnlyFile();
    void saveMissingFolder();
    void listFileBytes_data();
    void listFileBytes();
    void listFileTruncatesLongerFile();
    void listFileMissingFolder();
    void systemSettingsFolder();
    void installerMark_data();
    void installerMark();
    void settingsFolderCreated();
    void settingsFolderBlocked();
    void listFileIntoDevice_data();
    void listFileIntoDevice();
    void listFileIntoPipe();
    void listFileIntoMissingPipe();
    void relativeNamesReplace_data();
    void relativeNamesReplace();
    void fullFileNames_data();
    void fullFileNames();

private:
    QString Path(const QString& Name) const
    {
        // Backslashes, because the expected error messages repeat the name exactly as it was
        // passed in.
        return QDir::toNativeSeparators(FDir->filePath(Name));
    }
    QStringList Entries() const
    {
        // Includes hidden and system files, so a leftover can't escape by its attributes. Folders
        // are not listed.
        return QDir(FDir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    std::unique_ptr<QTemporaryDir> FDir;
};

void TestWindowsFiles::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    // A failure here makes Qt Test skip the test function, so the tests may use FDir without a
    // check.
    QVERIFY(FDir->isValid());
}

void TestWindowsFiles::cleanup()
{
    // Windows refuses to delete a read-only file, so the folder of saveReadOnlyFile() could not be
    // removed otherwise.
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
    // The two custom characters take five bytes in UTF-8: C3 A9 for the first, E2 82 AC for the
    // second.
    QCOMPARE(ReadAll(Name),
             WrittenSettings({{"UseCustomChars", "1"}, {"CustomChars", "\xC3\xA9\xE2\x82\xAC"}}));
    QCOMPARE(Entries(), QStringList{QStringLiteral("kestrix.ini")});
}

void TestWindowsFiles::saveReplacesWholeFile()
{
    const QString Name = Path(QStringLiteral("kestrix.ini"));
    // The old content is long and has a section of its own, so a save that overwrote in place
    // without truncating, or merged with the old file, would show.
    QVERIFY(WriteFile(Name, QByteArray(4096, 'x') + "\r\n[Other]\r\nKey=1\r\n"));
    SaveSettingsFile(Name, TPasswordOptions());
    QCOMPARE(ReadAll(Name), WrittenSettings());
    // The content went beside the file and took its place: nothing is left over.
    QCOMPARE(Entries(), QStringList{QStringLiteral("kestrix.ini")});
    TPasswordOptions Read;
    // A value other than the default 10, so that finding 10 afterwards proves the load has set it.
    Read.PasswordLength = 77;
    LoadSettingsFile(Name, Read);
    QCOMPARE(Read.PasswordLength, 10);
}

// What the holder does with the file decides, not what it shares. In the second row it lets others
// read and write, and the load must still be refused, which means that the loader's own open
// doesn't admit a writer.
void TestWindowsFiles::loadWhileHeldByAnotherProgram_data()
{
    QTest::addColumn<DWORD>("access");
    QTest::addColumn<DWORD>("share");
    QTest::addColumn<bool>("refused");
    // The casts give the values the exact type of the column, which Qt Test checks when a row is
    // filled.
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
        // SystemErrorText supplies the expected ending, so the test doesn't depend on the language
        // of the system.
        QCOMPARE(Error, QStringLiteral("EFOpenError: Cannot open file \"%1\". %2")
                            .arg(Name, SystemErrorText(ERROR_SHARING_VIOLATION)));
        // A refused load leaves the options as they were, here at the default length.
        QCOMPARE(Options.PasswordLength, 10);
    } else {
        QCOMPARE(Error, QString());
        QCOMPARE(Options.PasswordLength, 33);
    }
}

// The share column counts for handles of this program alone; the peer opens the file with no
// sharing whatever the row says. The last row shares reading and writing but not deletion, which
// is enough to keep the file from being replaced.
void TestWindowsFiles::saveWhileHeldByAnotherProgram_data()
{
    QTest::addColumn<bool>("secondProgram");
    QTest::addColumn<DWORD>("share");
    QTest::newRow("another program, no sharing") << true << DWORD(0);
    QTest::newRow("a handle of this program, no sharing") << false << DWORD(0);
    QTest::newRow("a handle of this program, read and write shared")
        << false << DWORD(FILE_SHARE_READ | FILE_SHARE_WRITE);
}

// ReplaceFileW meets the sharing violation first; the box names it, not what
// the fallback's move met after it. The old file stays whole, nothing is left
// beside it.
void TestWindowsFiles::saveWhileHeldByAnotherProgram()
{
    QFETCH(bool, secondProgram);
    QFETCH(DWORD, share);
    const QString Name = Path(QStringLiteral("kestrix.ini"));
    const QByteArray Old = SettingsFile({QStringLiteral("PasswordLength=33")});
    QVERIFY(WriteFile(Name, Old));
    // The signal files lie beside the test's folder and not in it, so Entries() doesn't see them.
    // The random name of the folder goes into theirs, which keeps them apart from those of another
    // run.
    const QString Ready = QDir::toNativeSeparators(QDir::tempPath()) + QStringLiteral("\\") +
                          QFileInfo(FDir->path()).fileName() + QStringLiteral(".ready");
    const QString Stop = Ready + QStringLiteral(".stop");
    std::unique_ptr<TPeer> Peer;
    std::unique_ptr<THeldFile> Held;
    if (secondProgram) {
        Peer = std::make_unique<TPeer>(QStringList{QStringLiteral("hold"), Name, Ready, Stop});
        // Without this wait the save could run before the peer has opened the file, and succeed.
        QVERIFY(WaitForFile(Ready));
    } else {
        Held = std::make_unique<THeldFile>(Name, GENERIC_READ | GENERIC_WRITE, share);
        QVERIFY(Held->IsOpen());
    }
    // Only recorded here. A failed check returns from the function at once, so the error is
    // compared after the file is released and the signal files are removed.
    const QString Error = Outcome([&] { SaveSettingsFile(Name, TPasswordOptions()); });
    // Ends the peer's wait. In the rows without a peer nothing reads this file, and it is removed
    // below all the same.
    QVERIFY(WriteFile(Stop, QByteArray()));
    if (Peer)
        QVERIFY(Peer->Finished());
    // Must come before the old content is read: with no sharing, even this program couldn't open
    // the file a second time.
    Held.reset();
    QFile::remove(Ready);
    QFile::remove(Stop);
    QCOMPARE(Error, QStringLiteral("EFCreateError: Cannot create file \"%1\". %2")
                        .arg(Name, SystemErrorText(ERROR_SHARING_VIOLATION)));
    // Shows that the failed save didn't touch the file, not even by truncating it.
    QCOMPARE(ReadAll(Name), Old);
    // Wine's ReplaceFileW moves the old file aside through an empty temporary
    // file of its own (rfXXXX.tmp) and leaves that behind when it fails;
    // Windows leaves nothing. Kestrix leaves nothing of its own.
    QStringList Left = Entries();
    // An entry is forgiven only when it has such a name and is empty. An rf3a.tmp of 0 bytes is
    // dropped from the list, while one with content stays and fails the comparison.
    Left.removeIf([&](const QString& Entry) {
        return QRegularExpression(QStringLiteral("^rf[0-9a-f]{1,4}\\.tmp$"))
                   .match(Entry)
                   .hasMatch() &&
               QFileInfo(Path(Entry)).size() == 0;
    });
    QCOMPARE(Left, QStringList{QStringLiteral("kestrix.ini")});
}

void TestWindowsFiles::saveReadOnlyFile()
{
    const QString Name = Path(QStringLiteral("kestrix.ini"));
    const QByteArray Old = SettingsFile({QStringLiteral("PasswordLength=33")});
    QVERIFY(WriteFile(Name, Old));
    QVERIFY(SetReadOnly(Name, true));
    // The read-only mark has to stop the save; clearing it and writing anyway would fail here.
    // cleanup() takes the mark off later.
    QCOMPARE(Outcome([&] { SaveSettingsFile(Name, TPasswordOptions()); }),
             QStringLiteral("EFCreateError: Cannot create file \"%1\". %2")
                 .arg(Name, SystemErrorText(ERROR_ACCESS_DENIED)));
    QCOMPARE(ReadAll(Name), Old);
    QCOMPARE(Entries(), QStringList{QStringLiteral("kestrix.ini")});
}

// Saving doesn't make the folder; that is the work of CreateFolderOfFile, tested in
// settingsFolderCreated().
void TestWindowsFiles::saveMissingFolder()
{
    const QString Name = Path(QStringLiteral("missing\\kestrix.ini"));
    const QString Error = Outcome([&] { SaveSettingsFile(Name, TPasswordOptions()); });
    // Compares the type, the wording and the name but leaves the system's text open. On failure
    // the whole message is printed.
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
    // The literal is split after the byte order mark, because a and b are hex digits and "\xBFab"
    // would be read as one escape.
    QTest::newRow("UTF-8") << QStringLiteral("UTF-8")
                           << QByteArray("\xEF\xBB\xBF"
                                         "ab\r\ncd\nx");
    // The length is given since the text contains zero bytes: 2 for the byte order mark and 2 for
    // each of the 8 characters make 18.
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
    // The encoding is passed by its name here, while the other tests pass a TTextEncoding value.
    WritePasswordListFile(Name, QStringLiteral("ab\r\ncd\nx"), encoding);
    QCOMPARE(ReadAll(Name), expected);
}

void TestWindowsFiles::listFileTruncatesLongerFile()
{
    const QString Name = Path(QStringLiteral("list.txt"));
    // Much longer than the new text, so remains of the old file would show after the three new
    // bytes.
    QVERIFY(WriteFile(Name, QByteArray(10000, 'z')));
    WritePasswordListFile(Name, QStringLiteral("new"), TTextEncoding::Ascii);
    QCOMPARE(ReadAll(Name), QByteArray("new"));
}

void TestWindowsFiles::listFileMissingFolder()
{
    const QString Name = Path(QStringLiteral("missing\\list.txt"));
    // The folder isn't there, so Windows reports a missing path rather than a missing file.
    QCOMPARE(
        Outcome([&] { WritePasswordListFile(Name, QStringLiteral("x"), TTextEncoding::Ascii); }),
        QStringLiteral("EFCreateError: Cannot create file \"%1\". %2")
            .arg(Name, SystemErrorText(ERROR_PATH_NOT_FOUND)));
}

// The system's roaming application data folder, which Wine (like Windows)
// also puts into %APPDATA%.
void TestWindowsFiles::systemSettingsFolder()
{
    const QString Folder = SystemSettingsFolder();
    QCOMPARE(Folder, QDir::toNativeSeparators(qEnvironmentVariable("APPDATA")));
    // Must begin like "C:\" and go on after it: a relative name or the bare root of a drive fails.
    QVERIFY2(Folder.size() > 3 && Folder.at(1) == u':' && Folder.at(2) == u'\\',
             qPrintable(Folder));
    // This test binary is no installed copy: its settings stay beside it.
    QCOMPARE(SettingsFileLayout(), TFileLayout::BesideExecutable);
    QCOMPARE(UserSettingsFileName().Text(), Folder + QStringLiteral("\\Kestrix\\kestrix.ini"));
}

// An empty mark means that nothing is created. Only a file with the exact name counts, letter case
// aside: a folder doesn't, nor does a longer name that begins the same way.
void TestWindowsFiles::installerMark_data()
{
    QTest::addColumn<QString>("mark");
    QTest::addColumn<bool>("isFile");
    QTest::addColumn<bool>("installed");
    QTest::newRow("no mark") << QString() << false << false;
    QTest::newRow("the mark") << QStringLiteral("kestrix.installed") << true << true;
    QTest::newRow("the mark in other case") << QStringLiteral("KESTRIX.INSTALLED") << true << true;
    QTest::newRow("a folder of that name") << QStringLiteral("kestrix.installed") << false << false;
    QTest::newRow("another name") << QStringLiteral("kestrix.installed.txt") << true << false;
}

void TestWindowsFiles::installerMark()
{
    QFETCH(QString, mark);
    QFETCH(bool, isFile);
    QFETCH(bool, installed);
    if (!mark.isEmpty()) {
        if (isFile)
            QVERIFY(WriteFile(Path(mark), QByteArray()));
        else
            QVERIFY(QDir(FDir->path()).mkdir(mark));
    }
    // Only the mark is created, so the answer can't depend on kestrix.exe being there.
    QCOMPARE(HasInstallerMark(Path(QStringLiteral("kestrix.exe"))), installed);
    // The same question with the forward slashes that Qt uses in paths.
    QCOMPARE(HasInstallerMark(FDir->filePath(QStringLiteral("kestrix.exe"))), installed);
}

// The folders of the per-user file are made as needed, names outside the
// ANSI code page included.
void TestWindowsFiles::settingsFolderCreated()
{
    // Two levels of folders are missing. The characters in the first one can hardly all be found
    // in a single ANSI code page, so a detour through one would lose some of them.
    const QString Name = Path(QStringLiteral("\u00FC \u20AC \u65E5\\Kestrix\\kestrix.ini"));
    CreateFolderOfFile(TNativeFileName::FromText(Name));
    // Checked before the save, which doesn't create folders and would only report their absence.
    QVERIFY(QFileInfo(QFileInfo(Name).path()).isDir());
    SaveSettingsFile(Name, TPasswordOptions());
    QCOMPARE(ReadAll(Name), WrittenSettings());
    // Folders that are there already are left as they are.
    CreateFolderOfFile(TNativeFileName::FromText(Name));
    // The second call must neither fail on existing folders nor disturb the file inside.
    QCOMPARE(ReadAll(Name), WrittenSettings());
}

// A file where a folder should be: the error names the settings file and
// gives the system's text of a Windows error.
void TestWindowsFiles::settingsFolderBlocked()
{
    QVERIFY(WriteFile(Path(QStringLiteral("Kestrix")), QByteArray("x")));
    const QString Name = Path(QStringLiteral("Kestrix\\kestrix.ini"));
    const QString Error = Outcome([&] { CreateFolderOfFile(TNativeFileName::FromText(Name)); });
    QVERIFY2(
        Error.startsWith(QStringLiteral("EFCreateError: Cannot create file \"%1\". ").arg(Name)),
        qPrintable(Error));
    // Which of these errors appears depends on the step at which Windows meets the blocking file,
    // so any of the three texts passes.
    const QStringList Expected{SystemErrorText(ERROR_ALREADY_EXISTS),
                               SystemErrorText(ERROR_DIRECTORY),
                               SystemErrorText(ERROR_PATH_NOT_FOUND)};
    // Takes the text after the closing quote of the file name. The 3 skips the quote, the period
    // and the space.
    QVERIFY2(Expected.contains(Error.mid(Error.indexOf(QStringLiteral("\". ")) + 3)),
             qPrintable(Error));
}

// The null device can be named in several ways, in either case and even as if it lay in a folder.
// None of them may end up as a real file.
void TestWindowsFiles::listFileIntoDevice_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("NUL") << QStringLiteral("NUL");
    QTest::newRow("nul, lower case") << QStringLiteral("nul");
    QTest::newRow("device namespace") << QStringLiteral("\\\\.\\NUL");
    QTest::newRow("NUL in a folder") << QStringLiteral("sub\\NUL");
}

// The null device takes the bytes; no file appears, none is left beside it.
void TestWindowsFiles::listFileIntoDevice()
{
    QFETCH(QString, name);
    // Needed for the row "sub\NUL", whose folder has to exist.
    QVERIFY(QDir(FDir->path()).mkdir(QStringLiteral("sub")));
    const QString Previous = QDir::currentPath();
    // The plain names are relative, so a file made by mistake would land in the test's folder,
    // where Entries() finds it.
    QVERIFY(QDir::setCurrent(FDir->path()));
    // Recorded and compared later, so that a failure can't leave the process in the temporary
    // folder, which Windows won't delete while it is the current one.
    const QString Error = Outcome(
        [&] { WritePasswordListFile(name, QStringLiteral("ab\r\ncd"), TTextEncoding::Utf8); });
    QDir::setCurrent(Previous);
    QCOMPARE(Error, QString());
    QCOMPARE(Entries(), QStringList());
    QCOMPARE(QDir(FDir->filePath(QStringLiteral("sub"))).entryList(QDir::Files | QDir::Hidden),
             QStringList());
}

// A named pipe with a reader at its other end gets exactly the file's bytes.
void TestWindowsFiles::listFileIntoPipe()
{
    // The process id keeps the names of two runs at the same time apart.
    const QString Pipe = QStringLiteral("\\\\.\\pipe\\kestrix-test-%1").arg(GetCurrentProcessId());
    const QString Output = Path(QStringLiteral("received.bin"));
    const QString Ready = Path(QStringLiteral("ready"));
    TPeer Reader({QStringLiteral("pipe"), Pipe, Output, Ready});
    // The peer creates READY after the pipe, so from here on there is a pipe to open.
    QVERIFY(WaitForFile(Ready));
    // In UTF-8 with its mark this is 3 + 9 + 100000 = 100012 bytes, more than the 65536 the peer
    // asks for as its buffer. The writer has to go on correctly while the reader empties the pipe.
    const QString Text = QStringLiteral("ab\r\n\u00E9\u20AC") + QString(100000, u'x');
    QCOMPARE(Outcome([&] { WritePasswordListFile(Pipe, Text, TTextEncoding::Utf8); }), QString());
    // The peer writes its output after the other end is closed, so it must have ended before the
    // file is read. This also shows that the writer doesn't keep the pipe open.
    QVERIFY(Reader.Finished());
    QCOMPARE(ReadAll(Output), QByteArray("\xEF\xBB\xBF") + Text.toUtf8());
}

// A pipe nobody serves is no file to create: the error names the pipe.
void TestWindowsFiles::listFileIntoMissingPipe()
{
    const QString Pipe =
        QStringLiteral("\\\\.\\pipe\\kestrix-nobody-%1").arg(GetCurrentProcessId());
    // With no server for it the pipe doesn't exist, and the plain "file not found" must come
    // through instead of an error from a temporary file beside it.
    QCOMPARE(
        Outcome([&] { WritePasswordListFile(Pipe, QStringLiteral("x"), TTextEncoding::Ascii); }),
        QStringLiteral("EFCreateError: Cannot create file \"%1\". %2")
            .arg(Pipe, SystemErrorText(ERROR_FILE_NOT_FOUND)));
}

namespace {

// Sets the current folder for the length of the scope.
class TCurrentFolder
{
public:
    // The old folder is stored before the change. Whether the change worked is told by IsSet(),
    // which the tests check before they use a relative name.
    explicit TCurrentFolder(const QString& Folder) : FPrevious(QDir::currentPath())
    {
        FSet = QDir::setCurrent(Folder);
    }
    // Runs on an early return by a failed check too, so later tests start from the folder they
    // expect.
    ~TCurrentFolder() { QDir::setCurrent(FPrevious); }
    bool IsSet() const { return FSet; }

private:
    QString FPrevious;
    bool FSet = false;
};

enum class TFolder
{
    Executable, // the test program's own folder, on Wine's Z:
    BelowExe,   // another folder on that drive
    Temporary   // the user's temporary folder, on C:
};

} // namespace

// Three folders times six spellings give 18 rows. NAME and DRIVE are placeholders which the test
// fills in, because the real names depend on the process id and the folder.
void TestWindowsFiles::relativeNamesReplace_data()
{
    QTest::addColumn<TFolder>("folder");
    QTest::addColumn<QString>("name"); // NAME: the file's own name, DRIVE: the folder's
    const QList<std::pair<const char*, TFolder>> Folders{
        {"the exe's folder", TFolder::Executable},
        {"another folder on its drive", TFolder::BelowExe},
        {"the temporary folder on C:", TFolder::Temporary}};
    // A drive-relative name such as "C:a.txt" means the current folder of that drive, not its
    // root. Windows drops a trailing period, so "NAME." must reach the same file as "NAME".
    const QList<std::pair<const char*, QString>> Names{
        {"plain", QStringLiteral("NAME")},
        {"dot", QStringLiteral(".\\NAME")},
        {"up and down", QStringLiteral("sub\\..\\NAME")},
        {"forward slashes", QStringLiteral("./sub/../NAME")},
        {"drive-relative", QStringLiteral("DRIVENAME")},
        {"trailing period", QStringLiteral("NAME.")}};
    for (const auto& [FolderName, Folder] : Folders) {
        for (const auto& [What, Name] : Names) {
            QTest::addRow("%s, %s", FolderName, What) << Folder << Name;
        }
    }
}

// An existing file replaced by a relative name: a list file, then the
// settings file, each written twice, as two /file runs from that folder do.
void TestWindowsFiles::relativeNamesReplace()
{
    QFETCH(TFolder, folder);
    QFETCH(QString, name);
    // Declared outside the switch, because the folder is deleted together with this object and has
    // to last until the end of the test.
    std::unique_ptr<QTemporaryDir> Below;
    QString Folder;
    switch (folder) {
    case TFolder::Executable:
        Folder = QCoreApplication::applicationDirPath();
        break;
    case TFolder::BelowExe:
        Below = std::make_unique<QTemporaryDir>(QCoreApplication::applicationDirPath() +
                                                QStringLiteral("/relative-XXXXXX"));
        QVERIFY(Below->isValid());
        Folder = Below->path();
        break;
    case TFolder::Temporary:
        Folder = FDir->path();
        break;
    }
    Folder = QDir::toNativeSeparators(Folder);
    // The drive is cut from the first two characters below, so a network path without a drive
    // letter can't be used.
    QVERIFY2(Folder.size() > 2 && Folder.at(1) == u':', qPrintable(Folder));
    if (folder == TFolder::Temporary)
        QVERIFY2(Folder.startsWith(u'C', Qt::CaseInsensitive), qPrintable(Folder));
    QVERIFY(QDir(Folder).mkpath(QStringLiteral("sub")));
    // The program's own folder isn't emptied after the test, so the files carry the process id.
    // The common beginning also serves to find leftovers.
    const QString Own = QStringLiteral("kestrix-relative-%1").arg(GetCurrentProcessId());
    const QString List = Own + QStringLiteral(".txt");
    const QString Settings = Own + QStringLiteral(".ini");
    const QString Drive = Folder.left(2);
    // replace() changes the string itself, so it works on a copy and the pattern stays intact for
    // the settings name. In C:\T with process id 42, "DRIVENAME" becomes
    // "C:kestrix-relative-42.txt".
    const QString ListName =
        QString(name).replace(QStringLiteral("DRIVE"), Drive).replace(QStringLiteral("NAME"), List);
    const QString SettingsName = QString(name)
                                     .replace(QStringLiteral("DRIVE"), Drive)
                                     .replace(QStringLiteral("NAME"), Settings);
    // The full path is used for setting up, reading and removing, so the checks don't rest on the
    // relative name under test.
    const QString ListPath = Folder + u'\\' + List;
    const QString SettingsPath = Folder + u'\\' + Settings;
    // Both files exist beforehand and are longer than the new list text, so the first round
    // already has to replace something.
    QVERIFY(WriteFile(ListPath, QByteArray(5000, 'o')));
    QVERIFY(WriteFile(SettingsPath, QByteArray(5000, 'o')));
    // Results are gathered first and compared after the clean-up, since a failed comparison
    // returns at once and would leave files in the program's folder.
    QStringList Errors;
    QByteArray ListBytes, SettingsBytes;
    QStringList Left;
    {
        const TCurrentFolder Current(Folder);
        QVERIFY(Current.IsSet());
        // The second round replaces a file written by the first, not one made by the test.
        for (const char* Text : {"first", "second"}) {
            Errors << Outcome([&] {
                WritePasswordListFile(ListName, QString::fromLatin1(Text), TTextEncoding::Ascii);
            });
            TPasswordOptions Options;
            // 11 in the first round and 12 in the second, so the final content tells which save
            // came last.
            Options.PasswordLength = Text[0] == 'f' ? 11 : 12;
            Errors << Outcome([&] { SaveSettingsFile(SettingsName, Options); });
        }
        ListBytes = ReadAll(ListPath);
        SettingsBytes = ReadAll(SettingsPath);
        // Also looks for names with a period in front, so a hidden temporary file made from the
        // target's name is caught.
        Left = QDir(Folder).entryList({Own + u'*', u'.' + Own + u'*'},
                                      QDir::Files | QDir::Hidden | QDir::System);
    }
    QFile::remove(ListPath);
    QFile::remove(SettingsPath);
    QDir(Folder).rmdir(QStringLiteral("sub"));
    // Two rounds with two writes each, none of which may report an error.
    QCOMPARE(Errors, QStringList(4, QString()));
    QCOMPARE(ListBytes, QByteArray("second"));
    QCOMPARE(SettingsBytes, WrittenSettings({{"PasswordLength", "12"}}));
    // The list is sorted by name, which puts .ini before .txt. Anything more is a leftover.
    QCOMPARE(Left, (QStringList{Settings, List}));
}

void TestWindowsFiles::fullFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("full"); // %1: the current folder
    QTest::newRow("plain") << QStringLiteral("a.txt") << QStringLiteral("%1\\a.txt");
    QTest::newRow("up") << QStringLiteral("..\\a.txt") << QStringLiteral("%1\\..\\a.txt");
    QTest::newRow("absolute stays")
        << QStringLiteral("C:\\x\\a.txt") << QStringLiteral("C:\\x\\a.txt");
    // A device name isn't joined to the current folder but moved into the device namespace. The
    // next row shows that a folder in front of it is dropped and its letter case kept.
    QTest::newRow("device") << QStringLiteral("NUL") << QStringLiteral("\\\\.\\NUL");
    QTest::newRow("device in a folder")
        << QStringLiteral("sub\\nul") << QStringLiteral("\\\\.\\nul");
    QTest::newRow("pipe stays") << QStringLiteral("\\\\.\\pipe\\p")
                                << QStringLiteral("\\\\.\\pipe\\p");
    QTest::newRow("outside the ANSI code page")
        << QStringLiteral("\u65E5 \u20AC.txt") << QStringLiteral("%1\\\u65E5 \u20AC.txt");
    // The name alone has 300 characters, beyond the 260 of MAX_PATH, so a buffer of that fixed
    // size would not do.
    QTest::newRow("long") << QString(300, u'n') << QStringLiteral("%1\\") + QString(300, u'n');
}

// Absolute names as the system makes them, longer ones than MAX_PATH too.
void TestWindowsFiles::fullFileNames()
{
    QFETCH(QString, name);
    QFETCH(QString, full);
    QVERIFY(QDir(FDir->path()).mkdir(QStringLiteral("sub")));
    const QString Folder = QDir::toNativeSeparators(FDir->path());
    QString Made;
    {
        const TCurrentFolder Current(Folder);
        QVERIFY(Current.IsSet());
        // Made while the folder is current, as the result depends on it. The files named in the
        // rows are not created.
        Made = FullFileName(TNativeFileName::FromText(name)).Text();
    }
    // Rows without %1 hold a complete name already and come through unchanged.
    QString Expected = full.arg(Folder);
    // The system resolves the step upwards, so the expected name must too: C:\T\..\a.txt becomes
    // C:\a.txt. cleanPath gives forward slashes, which are turned back for the comparison.
    if (Expected.contains(QStringLiteral("\\..\\")))
        Expected = QDir::toNativeSeparators(QDir::cleanPath(Expected));
    QCOMPARE(Made, Expected);
}

QTEST_MAIN(TestWindowsFiles)
#include "tst_windowsfiles.moc"
