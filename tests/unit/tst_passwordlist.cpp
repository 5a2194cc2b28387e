// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "listfile/MyPasswordList.h"

#include "common/KestrixErrors.h"
#include "platform/FileDescriptor.h"
#include "platform/WholeFile.h"
#include "support/ChildProcess.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs WritePasswordListFile against a real file system and checks the bytes, the mode and owner,
// the exact error text and what is left in the folder. An ordinary file is expected to be replaced
// whole by a new one made beside it, while pipes, devices and the process's own descriptors are
// written in place. Failures are brought about by permissions, a size limit, a write hook or a
// small tmpfs. What could harm the test process, such as a kill or a mount, happens in a child.
// The hook and the unnamed-file switch are global, so cleanup() resets them.
QString ErrorOf(const std::function<void()>& Operation)
{
    // Outcome gives a thrown error as its type name and message, such as "EFCreateError: Cannot
    // create file ...", so one comparison checks both.
    return QString::fromUtf8(ChildProcess::Outcome(Operation));
}

// The message for a file that exists and may be written, in a folder where no new file can be
// made. A plain "Cannot create file" is expected where the file itself is missing or refused.
QString CannotReplace(const QString& Name, const QString& Reason)
{
    // Both arguments go into one arg() call, so a percent sign and digit in the file name are not
    // taken for a place to fill.
    return QStringLiteral("EFCreateError: Cannot replace file \"%1\" safely: no new file can be "
                          "created in its folder (%2), and writing over the file itself could "
                          "leave it damaged. The file is left as it was; use a folder in which "
                          "you may create files")
        .arg(Name, Reason);
}

QString WriteError(const QString& Name, const QString& Reason)
{
    // For a failure after the target was opened: the reason is the system's text for the error of
    // write(2).
    return QStringLiteral("EWriteError: Stream write error: \"%1\": %2").arg(Name, Reason);
}

// A write(2) for the write hook that the test sets up before each use.
std::function<ssize_t(int, const void*, std::size_t)> GWriteHook;
// A plain function, because the hook is handed over as one; the lambda behind it can capture what
// a test needs. GWriteHook must be set before this is installed, since calling an empty
// std::function throws.
ssize_t HookedWrite(int Fd, const void* Data, std::size_t Size)
{
    return GWriteHook(Fd, Data, Size);
}

// Entries and their modes, "name 0600", hidden ones too.
QStringList EntriesWithModes(const QString& Folder)
{
    QStringList Listed;
    // The mode is printed in octal without a leading zero, so 0600 comes out as "600" and the "0"
    // is put before it here.
    for (const QString& Name : Entries(Folder))
        Listed << Name + QStringLiteral(" 0") + QString::number(ModeOf(Folder + u'/' + Name), 8);
    return Listed;
}

} // namespace

// The tests depend on Linux: they use /proc, /dev/full, mount namespaces and unnamed files.
// Several need root to act as two users and skip without it.
class TestPasswordList : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fileBytes_data();
    void fileBytes();
    void longTextInPieces_data();
    void longTextInPieces();
    void unknownNameIsAnsi();
    void replacesLongerFile();
    void replaceLeavesHardLinkAlone();
    void newFileIsPrivate_data();
    void newFileIsPrivate();
    void existingFileKeepsMode();
    void relativeName();
    void cannotCreate_data();
    void cannotCreate();
    void folderNotWritable();
    void readOnlyFile();
    void folderNotWritableFileWritable_data();
    void folderNotWritableFileWritable();
    void fullDisk();
    void failedWriteKeepsOldFile_data();
    void failedWriteKeepsOldFile();
    void writeErrorsNameFileAndReason_data();
    void writeErrorsNameFileAndReason();
    void killedWriteLeavesNothing_data();
    void killedWriteLeavesNothing();
    void fullFileSystemKeepsOldFile();
    void othersFileBecomesWritersOwn();
    void othersFileInStickyFolder();
    void othersFileInLockedFolder();
    void followsSymbolicLinks_data();
    void followsSymbolicLinks();
    void pipesWrittenInPlace_data();
    void pipesWrittenInPlace();
    void ownDescriptorsWrittenAsTheyStand_data();
    void ownDescriptorsWrittenAsTheyStand();
    void readOnlyDescriptorRefused();
    void longestFileName();
    void nameNotValidUtf8();

private:
    // Made anew for each row by init(). Where a test locks a folder inside it, it unlocks it
    // again, or the removal could fail.
    std::unique_ptr<QTemporaryDir> FDir;
};

void TestPasswordList::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
}

void TestPasswordList::cleanup()
{
    // The write hook goes first of all, even after a failed comparison, since its lambda may refer
    // to locals of a test that has returned.
    SetWriteCallForTesting(nullptr);
    SetUnnamedTemporaryFilesForTesting(true);
}

void TestPasswordList::fileBytes_data()
{
    QTest::addColumn<QString>("encodingName");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");

    const QString Ascii = QStringLiteral("Ab3\r\nxY9");
    // ANSI depends on the locale; an ASCII text is the same in every one.
    QTest::newRow("ANSI") << QStringLiteral("ANSI") << Ascii << QByteArray("Ab3\r\nxY9");
    QTest::newRow("ASCII") << QStringLiteral("ASCII") << Ascii << QByteArray("Ab3\r\nxY9");
    // Little-endian: the low byte comes first. The size 18 is the mark and eight characters of two
    // bytes; without it the array would end at the first NUL.
    QTest::newRow("Unicode") << QStringLiteral("Unicode") << Ascii
                             << QByteArray("\xFF\xFE"
                                           "A\0b\0003\0\r\0\n\0x\0Y\0009\0",
                                           18);
    QTest::newRow("Big Endian Unicode") << QStringLiteral("Big Endian Unicode") << Ascii
                                        << QByteArray("\xFE\xFF\0A\0b\0003\0\r\0\n\0x\0Y\0009", 18);
    // The mark is a literal of its own because A, b and 3 are hexadecimal digits and would be read
    // as part of \xBF.
    QTest::newRow("UTF-8") << QStringLiteral("UTF-8") << Ascii
                           << QByteArray("\xEF\xBB\xBF"
                                         "Ab3\r\nxY9");
    QTest::newRow("UTF-7") << QStringLiteral("UTF-7") << Ascii << QByteArray("Ab3\r\nxY9");

    // Seven UTF-16 units: two accented letters around a t, the line break, and an emoji that takes
    // two of them.
    const QString Accented = QString::fromUtf16(u"\u00E9t\u00E9\r\n\U0001F600");
    // The accented letter has a close ASCII letter and becomes e. The emoji has none, and its two
    // units give one question mark.
    QTest::newRow("ASCII, best fit and question mark")
        << QStringLiteral("ASCII") << Accented << QByteArray("ete\r\n?");
    QTest::newRow("UTF-8, beyond ASCII")
        << QStringLiteral("UTF-8") << Accented
        << QByteArray("\xEF\xBB\xBF\xC3\xA9t\xC3\xA9\r\n\xF0\x9F\x98\x80");
    // Two bytes for the mark and seven units of two bytes make 16. The emoji is D83D DE00, each
    // unit with its low byte first.
    QTest::newRow("Unicode, surrogate pair") << QStringLiteral("Unicode") << Accented
                                             << QByteArray("\xFF\xFE\xE9\0t\0\xE9\0\r\0\n\0"
                                                           "\x3D\xD8\x00\xDE",
                                                           16);
    // 00E9 is AOk in UTF-7's base64. The first run needs its closing hyphen, since the t after it
    // could be more base64; the second ends at the CR without one. The emoji's bytes D8 3D DE 00
    // give 2D3eAA, and no mark is written.
    QTest::newRow("UTF-7, beyond ASCII")
        << QStringLiteral("UTF-7") << Accented << QByteArray("+AOk-t+AOk\r\n+2D3eAA-");
    QTest::newRow("trailing line break kept")
        << QStringLiteral("ASCII") << QStringLiteral("a\r\n") << QByteArray("a\r\n");

    // An empty text is still written as a file, and the encoding alone decides whether that file
    // has any bytes.
    QTest::newRow("empty text, UTF-8: the mark alone")
        << QStringLiteral("UTF-8") << QString() << QByteArray("\xEF\xBB\xBF");
    QTest::newRow("empty text, ASCII: nothing")
        << QStringLiteral("ASCII") << QString() << QByteArray();
    QTest::newRow("empty text, Unicode: the mark alone")
        << QStringLiteral("Unicode") << QString() << QByteArray("\xFF\xFE");
}

void TestPasswordList::fileBytes()
{
    QFETCH(QString, encodingName);
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    const QString Name = FDir->filePath(QStringLiteral("list.txt"));
    WritePasswordListFile(Name, text, encodingName);
    QCOMPARE(ReadAll(Name), expected);
}

void TestPasswordList::longTextInPieces_data()
{
    QTest::addColumn<QString>("encodingName");
    QTest::addColumn<bool>("unnamed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");

    // A surrogate pair where the first piece would end: it must stay whole.
    const qsizetype Units = PasswordListPieceUnits;
    // The pair takes the units Units - 1 and Units, counted from 0, so a cut at exactly Units
    // would fall between its halves. With 2 * Units + 8 units in all, a further piece follows.
    const QString Across =
        QString(Units - 1, u'a') + QString::fromUtf16(u"\U0001F600") + QString(Units + 7, u'b');
    const QByteArray As(Units - 1, 'a');
    const QByteArray Bs(Units + 7, 'b');
    QByteArray Utf16;
    // The expected bytes are built unit by unit here and not by the encoder under test.
    for (const QChar C : Across) {
        Utf16 += char(C.unicode() & 0xFF);
        Utf16 += char(C.unicode() >> 8);
    }
    for (const bool Unnamed : {true, false}) {
        const char* Way = Unnamed ? ", unnamed file" : ", named file";
        QTest::addRow("UTF-8, pair across pieces%s", Way)
            << QStringLiteral("UTF-8") << Unnamed << Across
            << QByteArray("\xEF\xBB\xBF" + As + "\xF0\x9F\x98\x80" + Bs);
        // A pair cut in two would show as two question marks, or as stray surrogates, instead of
        // the one expected.
        QTest::addRow("ASCII, pair across pieces%s", Way)
            << QStringLiteral("ASCII") << Unnamed << Across << QByteArray(As + '?' + Bs);
        QTest::addRow("Unicode, pair across pieces%s", Way)
            << QStringLiteral("Unicode") << Unnamed << Across << QByteArray("\xFF\xFE" + Utf16);
        // The text ends just where a piece does, so losing the last piece or writing one twice
        // would change the length.
        QTest::addRow("ASCII, exactly two pieces%s", Way)
            << QStringLiteral("ASCII") << Unnamed << QString(2 * Units, u'x')
            << QByteArray(2 * Units, 'x');
    }
}

void TestPasswordList::longTextInPieces()
{
    QFETCH(QString, encodingName);
    QFETCH(bool, unnamed);
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    SetUnnamedTemporaryFilesForTesting(unnamed);
    const QString Name = FDir->filePath(QStringLiteral("list.txt"));
    // Longer than some of the new texts can be, so bytes left over from the old file would be
    // seen.
    QVERIFY(WriteAll(Name, QByteArray(300000, 'o')));
    WritePasswordListFile(Name, text, encodingName);
    QCOMPARE(ReadAll(Name), expected);
    // The new file must have taken the list's name, with no second entry beside it, whichever way
    // it was made.
    QCOMPARE(Entries(FDir->path()), QStringList{QStringLiteral("list.txt")});
}

void TestPasswordList::unknownNameIsAnsi()
{
    const QString Text = QString::fromUtf16(u"p\u00E9\u20AC");
    const QString Name = FDir->filePath(QStringLiteral("list.txt"));
    // Names are matched with their case: "utf-8" is not "UTF-8", so the text is written as ANSI
    // and has no mark.
    WritePasswordListFile(Name, Text, QStringLiteral("utf-8"));
    // What ANSI gives for these characters depends on the locale, so the expected bytes come from
    // EncodeText and not from a literal.
    QCOMPARE(ReadAll(Name), EncodeText(Text, TTextEncoding::Ansi));
    WritePasswordListFile(Name, Text, TTextEncoding::Ansi);
    QCOMPARE(ReadAll(Name), EncodeText(Text, TTextEncoding::Ansi));
}

void TestPasswordList::replacesLongerFile()
{
    const QString Name = FDir->filePath(QStringLiteral("list.txt"));
    // Writing five bytes over 4096 without cutting the file would leave 4091 of the old ones after
    // them.
    QVERIFY(WriteAll(Name, QByteArray(4096, 'x')));
    WritePasswordListFile(Name, QStringLiteral("short"), QStringLiteral("ASCII"));
    QCOMPARE(ReadAll(Name), QByteArray("short"));
}

// The list is replaced by a new file: another name for the old one (a hard
// link) keeps the old content, as the README and the manual say.
void TestPasswordList::replaceLeavesHardLinkAlone()
{
    const QString Name = FDir->filePath(QStringLiteral("list.txt"));
    const QString Other = FDir->filePath(QStringLiteral("other.txt"));
    QVERIFY(WriteAll(Name, "old"));
    // Now both names lead to one inode with a link count of 2. Writing in place would change the
    // content under both.
    QCOMPARE(::link(QFile::encodeName(Name).constData(), QFile::encodeName(Other).constData()), 0);
    WritePasswordListFile(Name, QStringLiteral("new"), QStringLiteral("ASCII"));
    QCOMPARE(ReadAll(Name), QByteArray("new"));
    QCOMPARE(ReadAll(Other), QByteArray("old"));
    struct stat Info;
    QCOMPARE(::stat(QFile::encodeName(Other).constData(), &Info), 0);
    // The old inode has lost the name list.txt and keeps just this one, which shows that the name
    // was moved to another file.
    QCOMPARE(Info.st_nlink, nlink_t(1));
}

// With umask 000 nothing is taken away from the mode asked for, so 0600 has to come from the
// writer. With 022 a file asked for as 0666 would end as 0644.
void TestPasswordList::newFileIsPrivate_data()
{
    QTest::addColumn<int>("umask");
    QTest::newRow("umask 000") << 0;
    QTest::newRow("umask 022") << 022;
}

void TestPasswordList::newFileIsPrivate()
{
    QFETCH(int, umask);
    // The umask belongs to the whole process, so it is set for this scope only and comes back even
    // when a comparison returns early.
    const TScopedUmask Mask(mode_t(umask & 0777));
    const QString Name = FDir->filePath(QStringLiteral("new.txt"));
    WritePasswordListFile(Name, QStringLiteral("secret"), QStringLiteral("UTF-8"));
    QCOMPARE(ModeOf(Name), mode_t(0600));
}

void TestPasswordList::existingFileKeepsMode()
{
    const QString Name = FDir->filePath(QStringLiteral("shared.txt"));
    QVERIFY(WriteAll(Name, "old"));
    // Set by chmod, which the umask does not touch. A new file starts as 0600, so 0644 afterwards
    // shows that the mode was carried over from the old file.
    QCOMPARE(::chmod(QFile::encodeName(Name).constData(), 0644), 0);
    WritePasswordListFile(Name, QStringLiteral("new"), QStringLiteral("ASCII"));
    QCOMPARE(ModeOf(Name), mode_t(0644));
    QCOMPARE(ReadAll(Name), QByteArray("new"));
}

void TestPasswordList::relativeName()
{
    const QString Old = QDir::currentPath();
    // The current folder belongs to the whole process. It is put back before the comparisons,
    // because a failed one returns from the test at once.
    QVERIFY(QDir::setCurrent(FDir->path()));
    WritePasswordListFile(QStringLiteral("relative.txt"), QStringLiteral("r"),
                          QStringLiteral("ASCII"));
    const QString Error = ErrorOf([] {
        // The message must show the name absolute and tidied: missing/../missing/x.txt becomes
        // missing/x.txt below the current folder.
        WritePasswordListFile(QStringLiteral("missing/../missing/x.txt"), QStringLiteral("r"),
                              QStringLiteral("ASCII"));
    });
    QVERIFY(QDir::setCurrent(Old));
    QCOMPARE(ReadAll(FDir->filePath(QStringLiteral("relative.txt"))), QByteArray("r"));
    // The canonical path is used because the system reports the current folder with symbolic links
    // resolved, which FDir->path() need not be.
    QCOMPARE(Error, QStringLiteral("EFCreateError: Cannot create file \"%1/missing/x.txt\". "
                                   "No such file or directory")
                        .arg(QDir(FDir->path()).canonicalPath()));
}

void TestPasswordList::cannotCreate_data()
{
    QTest::addColumn<QString>("relativeName"); // below the temporary folder; "" is the empty name
    QTest::addColumn<QString>("shownName");    // the same below the folder, absolute
    QTest::addColumn<QString>("systemText");
    QTest::newRow("folder missing")
        << QStringLiteral("nowhere/list.txt") << QStringLiteral("nowhere/list.txt")
        << QStringLiteral("No such file or directory");
    // The test makes this folder before it writes, so the name exists but cannot be a file.
    QTest::newRow("name is a folder")
        << QStringLiteral("folder") << QStringLiteral("folder") << QStringLiteral("Is a directory");
    QTest::newRow("empty name") << QString() << QString()
                                << QStringLiteral("No such file or directory");
}

void TestPasswordList::cannotCreate()
{
    QFETCH(QString, relativeName);
    QFETCH(QString, shownName);
    QFETCH(QString, systemText);
    QVERIFY(QDir(FDir->path()).mkdir(QStringLiteral("folder")));
    const QString Old = QDir::currentPath();
    QVERIFY(QDir::setCurrent(FDir->path()));
    const QString Error = ErrorOf([&] {
        WritePasswordListFile(relativeName, QStringLiteral("pw"), QStringLiteral("UTF-8"));
    });
    QVERIFY(QDir::setCurrent(Old));
    const QString Root = QDir(FDir->path()).canonicalPath();
    // An empty name made absolute is the current folder itself, so the message shows the folder
    // with no slash after it.
    const QString Shown = shownName.isEmpty() ? Root : Root + u'/' + shownName;
    QCOMPARE(Error,
             QStringLiteral("EFCreateError: Cannot create file \"%1\". %2").arg(Shown, systemText));
}

void TestPasswordList::folderNotWritable()
{
    // Run as an unprivileged user: root would be let in.
    const QString Folder = FDir->filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkdir(Folder));
    // A QTemporaryDir is open to its owner alone. The unprivileged child must be able to pass
    // through it to reach the locked folder.
    QCOMPARE(::chmod(QFile::encodeName(FDir->path()).constData(), 0755), 0);
    // 0555 lets everyone list and enter the folder but create nothing in it. The mode is put back
    // before the comparisons, so that the folder can be removed even if they fail.
    QCOMPARE(::chmod(QFile::encodeName(Folder).constData(), 0555), 0);
    const QString Name = Folder + QStringLiteral("/list.txt");
    const QByteArray Outcome = ChildProcess::OutcomeAsUnprivileged(
        [&] { WritePasswordListFile(Name, QStringLiteral("pw"), QStringLiteral("ASCII")); });
    ::chmod(QFile::encodeName(Folder).constData(), 0755);
    // No file exists yet, so this is the plain creation error and not the longer one about
    // replacing.
    QCOMPARE(
        QString::fromUtf8(Outcome),
        QStringLiteral("EFCreateError: Cannot create file \"%1\". Permission denied").arg(Name));
    QVERIFY(!QFile::exists(Name));
}

void TestPasswordList::readOnlyFile()
{
    // The folder may be written and the file may not: a rename could replace
    // it, but a file its user may not write is refused, as opening it is.
    QVERIFY(ChangeMode(FDir->path(), 0755));
    const QString Folder = FDir->filePath(QStringLiteral("shared"));
    QVERIFY(QDir().mkdir(Folder));
    // The writer owns both the folder and the file, so the file's mode 0444 is the one thing that
    // stands in the way.
    QVERIFY(ChildProcess::GiveToUnprivileged(Folder));
    const QString Name = Folder + QStringLiteral("/list.txt");
    QVERIFY(WriteAll(Name, "old"));
    QVERIFY(ChildProcess::GiveToUnprivileged(Name));
    QVERIFY(ChangeMode(Name, 0444));
    const QByteArray Outcome = ChildProcess::OutcomeAsUnprivileged(
        [&] { WritePasswordListFile(Name, QStringLiteral("pw"), QStringLiteral("ASCII")); });
    QCOMPARE(
        QString::fromUtf8(Outcome),
        QStringLiteral("EFCreateError: Cannot create file \"%1\". Permission denied").arg(Name));
    // The refusal must come before any replacement: the old content is there, and so is no second
    // file.
    QCOMPARE(ReadAll(Name), QByteArray("old"));
    QCOMPARE(Entries(Folder), QStringList{QStringLiteral("list.txt")});
}

void TestPasswordList::folderNotWritableFileWritable_data()
{
    QTest::addColumn<int>("owner"); // -1: the writer
    QTest::addColumn<int>("mode");
    // The two rows differ in why the file may be written: as its owner, or through the bits for
    // others. Neither helps, since a new file needs write permission on the folder.
    QTest::newRow("the writer's own file") << -1 << 0644;
    QTest::newRow("root's file, writable by all") << 0 << 0666;
}

void TestPasswordList::folderNotWritableFileWritable()
{
    // Nothing can go beside the file, and written over, the file would be
    // damaged by a full disk or a kill on the way: it is refused before any
    // of it is touched, with a message that says why and what to do.
    if (!ChildProcess::DropsPrivileges())
        QSKIP("the writer must be another user than the folder's owner, which needs root");
    QFETCH(int, owner);
    QFETCH(int, mode);
    QVERIFY(ChangeMode(FDir->path(), 0755));
    const QString Folder = FDir->filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkdir(Folder));
    const QString Name = Folder + QStringLiteral("/list.txt");
    const QByteArray Old(20000, 'o');
    QVERIFY(WriteAll(Name, Old));
    // In the other row the file stays with the user who runs the test, which is root whenever this
    // point is reached as another user than the writer.
    if (owner < 0)
        QVERIFY(ChildProcess::GiveToUnprivileged(Name));
    QVERIFY(ChangeMode(Name, mode_t(mode)));
    // Last of the preparations, after the file has been made in the folder and given its mode.
    QVERIFY(ChangeMode(Folder, 0555));
    const QByteArray Outcome = ChildProcess::OutcomeAsUnprivileged(
        [&] { WritePasswordListFile(Name, QStringLiteral("pw"), QStringLiteral("ASCII")); });
    QVERIFY(ChangeMode(Folder, 0755));
    QCOMPARE(QString::fromUtf8(Outcome), CannotReplace(Name, QStringLiteral("Permission denied")));
    QCOMPARE(ReadAll(Name), Old);
    // Content, mode and entries are all checked, since the refusal must leave nothing changed, not
    // even for a moment's trial.
    QCOMPARE(ModeOf(Name), mode_t(mode));
    QCOMPARE(Entries(Folder), QStringList{QStringLiteral("list.txt")});
}

void TestPasswordList::fullDisk()
{
    QVERIFY2(QFile::exists(QStringLiteral("/dev/full")), "this test needs /dev/full");
    // /dev/full opens without trouble and fails each write, so the error is a write error and not
    // one of creation. It is a device, so it is written in place and never replaced.
    QCOMPARE(ErrorOf([] {
                 WritePasswordListFile(QStringLiteral("/dev/full"), QStringLiteral("pw"),
                                       QStringLiteral("UTF-8"));
             }),
             WriteError(QStringLiteral("/dev/full"), QStringLiteral("No space left on device")));
}

void TestPasswordList::failedWriteKeepsOldFile_data()
{
    QTest::addColumn<bool>("oldFile");
    QTest::addColumn<bool>("unnamed"); // O_TMPFILE, or a named file as without it
    QTest::newRow("the old file stays whole") << true << true;
    QTest::newRow("no old file: none is left") << false << true;
    QTest::newRow("named new file: the old file stays whole") << true << false;
    QTest::newRow("named new file, no old file: none is left") << false << false;
}

void TestPasswordList::failedWriteKeepsOldFile()
{
    // A write that stops part way (here at the file size limit, as on a full
    // disk) is an error, and leaves neither a partial list nor a new file.
    QFETCH(bool, oldFile);
    QFETCH(bool, unnamed);
    const QString Name = FDir->filePath(QStringLiteral("list.txt"));
    // Written by the parent, before the child's limit applies, so it may be larger than the 4096
    // bytes allowed there.
    const QByteArray Old(15000, 'o');
    if (oldFile)
        QVERIFY(WriteAll(Name, Old));
    const QString Text(100000, u'x');
    // The limit and the switch for unnamed files are set in the child, so they end with it. Of
    // 100000 bytes only 4096 fit, and the write then fails with "File too large".
    const ChildProcess::TResult Result = ChildProcess::Run({.FileSizeLimit = 4096}, [&] {
        SetUnnamedTemporaryFilesForTesting(unnamed);
        return ChildProcess::Outcome(
            [&] { WritePasswordListFile(Name, Text, QStringLiteral("ASCII")); });
    });
    // The child must end by itself: a process stopped by a signal would have had no chance to
    // report the error or to clean up.
    QVERIFY(Result.Exited);
    QCOMPARE(QString::fromUtf8(Result.Output), WriteError(Name, QStringLiteral("File too large")));
    if (oldFile) {
        QCOMPARE(ReadAll(Name), Old);
        QCOMPARE(Entries(FDir->path()), QStringList{QStringLiteral("list.txt")});
    } else {
        // Without an old file the folder must be empty again, so neither a short list nor a
        // temporary file remains.
        QCOMPARE(Entries(FDir->path()), QStringList());
    }
}

void TestPasswordList::writeErrorsNameFileAndReason_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("reason");
    QTest::newRow("disk full") << ENOSPC << QStringLiteral("No space left on device");
    QTest::newRow("input/output error") << EIO << QStringLiteral("Input/output error");
    QTest::newRow("quota") << EDQUOT << QStringLiteral("Disk quota exceeded");
}

void TestPasswordList::writeErrorsNameFileAndReason()
{
    // The message says which file and why, so that the user can act on it;
    // the type name and its text stay as they were.
    QFETCH(int, error);
    QFETCH(QString, reason);
    const QString name = FDir->filePath(QStringLiteral("list.txt"));
    QVERIFY(WriteAll(name, "old"));
    // For the four bytes of "pw12" the hook lets 2 through, then 1 of the 2 left, and fails on the
    // last one. This also checks that the writer goes on after a short write instead of taking it
    // for an error.
    GWriteHook = [error](int Fd, const void* Data, std::size_t Size) -> ssize_t {
        // Half of it goes through, then the failure.
        if (Size > 1)
            return ::write(Fd, Data, Size / 2);
        errno = error;
        return -1;
    };
    SetWriteCallForTesting(HookedWrite);
    const QString outcome = ErrorOf(
        [&] { WritePasswordListFile(name, QStringLiteral("pw12"), QStringLiteral("ASCII")); });
    // Removed as soon as the write is over, so nothing that follows can run into the failing hook.
    SetWriteCallForTesting(nullptr);
    QCOMPARE(outcome, WriteError(name, reason));
    // Three of the four new bytes had been written by then, yet none of them may be seen in the
    // old file.
    QCOMPARE(ReadAll(name), QByteArray("old"));
    QCOMPARE(Entries(FDir->path()), QStringList{QStringLiteral("list.txt")});
}

void TestPasswordList::killedWriteLeavesNothing_data()
{
    QTest::addColumn<bool>("oldFile");
    QTest::addColumn<bool>("unnamed");
    QTest::addColumn<QStringList>("whileWriting"); // the folder half way through the write
    QTest::addColumn<QStringList>("afterwards");   // the folder after the kill
    QTest::newRow("unnamed new file, old file")
        << true << true << QStringList{QStringLiteral("list.txt 0644")}
        << QStringList{QStringLiteral("list.txt 0644")};
    QTest::newRow("unnamed new file, no old file")
        << false << true << QStringList() << QStringList();
    // Without O_TMPFILE the new file needs a name from the start: hidden, and
    // its owner's alone however it ends.
    QTest::newRow("named new file, old file")
        << true << false
        << QStringList{QStringLiteral(".list.txt.* 0600"), QStringLiteral("list.txt 0644")}
        << QStringList{QStringLiteral(".list.txt.* 0600"), QStringLiteral("list.txt 0644")};
}

void TestPasswordList::killedWriteLeavesNothing()
{
    // SIGKILL half way through the write, in a child: a killed process
    // cleans up nothing, so only a new file without a name leaves no trace.
    QFETCH(bool, oldFile);
    QFETCH(bool, unnamed);
    QFETCH(QStringList, whileWriting);
    QFETCH(QStringList, afterwards);
    const QString name = FDir->filePath(QStringLiteral("list.txt"));
    const QByteArray old(5000, 'o');
    if (oldFile) {
        QVERIFY(WriteAll(name, old));
        QVERIFY(ChangeMode(name, 0644));
    }
    // The new file's name ends in eight characters that differ from run to run. They become a
    // star, so ".list.txt.", the eight and " 0600" compare as ".list.txt.* 0600".
    const auto Masked = [](QStringList Listed) {
        Listed.replaceInStrings(QRegularExpression(QStringLiteral("^\\.list\\.txt\\.\\w{8} ")),
                                QStringLiteral(".list.txt.* "));
        return Listed;
    };
    // What the child saw, kept outside the folder it looks at.
    const QTemporaryDir report;
    QVERIFY(report.isValid());
    // The kill must hit the child and not the test. The folder is on disk, so the parent can look
    // at it afterwards.
    const ChildProcess::TResult result = ChildProcess::Run({}, [&]() -> QByteArray {
        SetUnnamedTemporaryFilesForTesting(unnamed);
        // Called on the first write: it passes half the bytes on, records what the folder shows at
        // that moment, and kills its own process. Nothing after the kill runs.
        GWriteHook = [&](int Fd, const void* Data, std::size_t Size) -> ssize_t {
            ::write(Fd, Data, Size / 2);
            const QByteArray seen = Masked(EntriesWithModes(FDir->path())).join(u',').toUtf8();
            // Stored in a file because a killed child never returns its result to the parent.
            WriteAll(report.filePath(QStringLiteral("seen")), seen);
            ::kill(::getpid(), SIGKILL);
            return -1;
        };
        SetWriteCallForTesting(HookedWrite);
        WritePasswordListFile(name, QString(100000, u'x'), QStringLiteral("ASCII"));
        // Reached only if the hook did not end the process. The child then exits normally and the
        // check of Exited below fails.
        return "not killed";
    });
    QVERIFY(!result.Exited);
    // An empty folder is recorded as an empty text; skipping empty parts turns that into an empty
    // list and not a list of one empty name.
    QCOMPARE(QString::fromUtf8(ReadAll(report.filePath(QStringLiteral("seen"))))
                 .split(u',', Qt::SkipEmptyParts),
             whileWriting);
    // Read by the parent after the child is gone: this is what a user would find.
    QCOMPARE(Masked(EntriesWithModes(FDir->path())), afterwards);
    if (oldFile)
        QCOMPARE(ReadAll(name), old);
}

void TestPasswordList::fullFileSystemKeepsOldFile()
{
    // A file system that really runs full: a small tmpfs, mounted over the
    // test's folder in a mount namespace of the child's own, so that nothing
    // of it outlives the child. Mounting needs root.
    const QString Name = FDir->filePath(QStringLiteral("list.txt"));
    const ChildProcess::TResult Result = ChildProcess::Run({}, [&]() -> QByteArray {
        const QByteArray Folder = QFile::encodeName(FDir->path());
        // The order matters. unshare gives the child its own mounts, making them private keeps
        // changes from spreading back, and only then is the tmpfs mounted. Without the second step
        // it could appear in the parent's view as well.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", Folder.constData(), "tmpfs", 0, "size=64k") != 0)
            return QByteArray("skip: ") + std::strerror(errno);
        const QByteArray Old(15000, 'o');
        // The old file must be written after the mount, or the tmpfs would hide it.
        if (!WriteAll(Name, Old))
            return "cannot write the old file";
        // The 64 KB file system already holds 15000 bytes, so 100000 more cannot fit and the write
        // runs into a real "No space left on device".
        const QByteArray Outcome = ChildProcess::Outcome(
            [&] { WritePasswordListFile(Name, QString(100000, u'x'), QStringLiteral("ASCII")); });
        // The child has to inspect the result itself: the mount is its own, and the parent sees
        // the empty folder underneath.
        return Outcome + "; old file " + (ReadAll(Name) == Old ? "whole" : "changed") +
               "; entries: " + Entries(FDir->path()).join(u' ').toUtf8();
    });
    QVERIFY(Result.Exited);
    // A child without the right to mount reports that with this prefix, whose six characters
    // mid(6) removes from the reason.
    if (Result.Output.startsWith("skip: "))
        QSKIP(("no tmpfs can be mounted here (" + Result.Output.mid(6) + ")").constData());
    QCOMPARE(QString::fromUtf8(Result.Output),
             WriteError(Name, QStringLiteral("No space left on device")) +
                 QStringLiteral("; old file whole; entries: list.txt"));
}

void TestPasswordList::othersFileBecomesWritersOwn()
{
    // A file another user planted, world-readable and writable: the new list
    // must be the writer's alone, or that user reads the passwords.
    if (::geteuid() != 0)
        QSKIP("only root can give the planted file to another user");
    // Writable by all with the sticky bit, like /tmp. Root may replace the file even so, which the
    // unprivileged writer in othersFileInStickyFolder() may not.
    QVERIFY(ChangeMode(FDir->path(), 01777));
    const QString Name = FDir->filePath(QStringLiteral("list.txt"));
    QVERIFY(WriteAll(Name, "planted"));
    QCOMPARE(::chown(QFile::encodeName(Name).constData(), ChildProcess::UnprivilegedId,
                     ChildProcess::UnprivilegedId),
             0);
    // With 0666 kept, as existingFileKeepsMode() expects for the writer's own file, the new list
    // would be open to all. The mode is carried over only when the owner is the writer.
    QVERIFY(ChangeMode(Name, 0666));

    WritePasswordListFile(Name, QStringLiteral("secret"), QStringLiteral("ASCII"));
    struct stat Info;
    QCOMPARE(::stat(QFile::encodeName(Name).constData(), &Info), 0);
    // Owner and group are both checked, since either one left over from the planted file would
    // leave a claim on the new one.
    QCOMPARE(Info.st_uid, ::geteuid());
    QCOMPARE(Info.st_gid, ::getegid());
    // 07777 drops the file type but keeps the set-id and sticky bits, so none of those may be left
    // either.
    QCOMPARE(Info.st_mode & 07777, mode_t(0600));
    QCOMPARE(ReadAll(Name), QByteArray("secret"));
    QCOMPARE(Entries(FDir->path()), QStringList{QStringLiteral("list.txt")});
}

void TestPasswordList::othersFileInStickyFolder()
{
    // In a shared folder like /tmp another user's file can be neither
    // replaced nor removed; writing the passwords into it instead would hand
    // them to its owner, so the list is refused.
    if (!ChildProcess::DropsPrivileges())
        QSKIP("the planted file needs another owner than the writer");
    // The sticky bit lets just the owner of a file, the owner of the folder or root rename over
    // it. The child may create files here but is none of these.
    QVERIFY(ChangeMode(FDir->path(), 01777));
    const QString Name = FDir->filePath(QStringLiteral("list.txt"));
    QVERIFY(WriteAll(Name, "planted"));
    // The child could open the file for writing, so the refusal has to come from the replacement,
    // which the system answers with "Operation not permitted".
    QVERIFY(ChangeMode(Name, 0666));
    const QByteArray Outcome = ChildProcess::OutcomeAsUnprivileged(
        [&] { WritePasswordListFile(Name, QStringLiteral("secret"), QStringLiteral("ASCII")); });
    QCOMPARE(QString::fromUtf8(Outcome),
             QStringLiteral("EFCreateError: Cannot create file \"%1\". Operation not permitted")
                 .arg(Name));
    QCOMPARE(ReadAll(Name), QByteArray("planted"));
    // The new list may already exist under another name when the replacement is refused; it must
    // be gone afterwards.
    QCOMPARE(Entries(FDir->path()), QStringList{QStringLiteral("list.txt")});
}

void TestPasswordList::othersFileInLockedFolder()
{
    // A world-writable file of a third user in a folder the writer may not
    // write to: it cannot be replaced, and written into it would hand the
    // passwords to its owner, so the list is refused.
    if (!ChildProcess::DropsPrivileges())
        QSKIP("the planted file needs an owner other than root and the writer");
    QVERIFY(ChangeMode(FDir->path(), 0755));
    const QString Folder = FDir->filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkdir(Folder));
    const QString Name = Folder + QStringLiteral("/list.txt");
    QVERIFY(WriteAll(Name, "planted"));
    // Any user id apart from root's and the writer's will do; it needs no account, since chown
    // takes the bare number.
    const uid_t Third = ChildProcess::UnprivilegedId - 1;
    QCOMPARE(::chown(QFile::encodeName(Name).constData(), Third, Third), 0);
    QVERIFY(ChangeMode(Name, 0666));
    QVERIFY(ChangeMode(Folder, 0555));
    const QByteArray Outcome = ChildProcess::OutcomeAsUnprivileged(
        [&] { WritePasswordListFile(Name, QStringLiteral("secret"), QStringLiteral("ASCII")); });
    QVERIFY(ChangeMode(Folder, 0755));
    // The same message as for a file of the writer's own in such a folder: what counts is that
    // nothing can be created beside it.
    QCOMPARE(QString::fromUtf8(Outcome), CannotReplace(Name, QStringLiteral("Permission denied")));
    QCOMPARE(ReadAll(Name), QByteArray("planted"));
}

void TestPasswordList::followsSymbolicLinks_data()
{
    // %DIR% stands for the row's folder, which init() has not made yet when this table is built.
    QTest::addColumn<QStringList>("links"); // "name -> target", made in this order
    QTest::addColumn<bool>("targetExists");
    QTest::addColumn<QString>("written"); // the file that gets the list

    QTest::newRow("absolute link into another folder")
        << QStringList{QStringLiteral("list.txt -> %DIR%/real/list.txt")} << true
        << QStringLiteral("real/list.txt");
    QTest::newRow("relative link") << QStringList{QStringLiteral("list.txt -> real/list.txt")}
                                   << true << QStringLiteral("real/list.txt");
    // A relative target counts from the folder of its link: list.txt leads to real/middle, and the
    // "list.txt" in there means real/list.txt and not the first link again.
    QTest::newRow("chain of links") << QStringList{QStringLiteral("real/middle -> list.txt"),
                                                   QStringLiteral("list.txt -> real/middle")}
                                    << true << QStringLiteral("real/list.txt");
    QTest::newRow("link to no file yet: the file is created where it points")
        << QStringList{QStringLiteral("list.txt -> real/list.txt")} << false
        << QStringLiteral("real/list.txt");
}

void TestPasswordList::followsSymbolicLinks()
{
    QFETCH(QStringList, links);
    QFETCH(bool, targetExists);
    QFETCH(QString, written);
    const QDir Dir(FDir->path());
    QVERIFY(Dir.mkdir(QStringLiteral("real")));
    if (targetExists)
        QVERIFY(WriteAll(Dir.filePath(written), QByteArray(5000, 'o')));
    QStringList LinkNames;
    for (const QString& Link : links) {
        // Each entry is split into the link's name and its target, and the target is stored as
        // written, so relative links stay relative.
        const QStringList Parts = Link.split(QStringLiteral(" -> "));
        const QString Target = QString(Parts[1]).replace(QStringLiteral("%DIR%"), Dir.path());
        QCOMPARE(::symlink(QFile::encodeName(Target).constData(),
                           QFile::encodeName(Dir.filePath(Parts[0])).constData()),
                 0);
        LinkNames << Parts[0];
    }

    WritePasswordListFile(Dir.filePath(QStringLiteral("list.txt")), QStringLiteral("pw"),
                          QStringLiteral("ASCII"));
    QCOMPARE(ReadAll(Dir.filePath(written)), QByteArray("pw"));
    // Renaming the new file onto the name given would have put a plain file in place of the link.
    for (const QString& Link : LinkNames)
        QVERIFY2(QFileInfo(Dir.filePath(Link)).isSymLink(), qPrintable(Link));
    // The replacement was made in the target's folder and nothing was left.
    QStringList Expected = Entries(FDir->path());
    QCOMPARE(Expected, (QStringList{QStringLiteral("list.txt"), QStringLiteral("real")}));
    // Just the links made inside real/ are listed there. For the chain that is "middle", so with
    // the list itself the sorted entries are list.txt and middle.
    QStringList InReal = LinkNames.filter(QStringLiteral("real/"))
                             .replaceInStrings(QStringLiteral("real/"), QString());
    InReal << QStringLiteral("list.txt");
    InReal.sort();
    QCOMPARE(Entries(Dir.filePath(QStringLiteral("real"))), InReal);
    // A file created at the end of a link is as private as one created directly.
    if (!targetExists)
        QCOMPARE(ModeOf(Dir.filePath(written)), mode_t(0600));
}

void TestPasswordList::pipesWrittenInPlace_data()
{
    QTest::addColumn<bool>("named"); // a FIFO in the folder, or a pipe through /proc/self/fd
    QTest::newRow("named FIFO") << true;
    QTest::newRow("pipe through /proc/self/fd, as /dev/stdout is") << false;
}

void TestPasswordList::pipesWrittenInPlace()
{
    // A pipe is written into; renaming a file over it would take the list
    // away from its reader.
    QFETCH(bool, named);
    TFileDescriptor ReadEnd;
    TFileDescriptor WriteEnd;
    QString Name;
    if (named) {
        Name = FDir->filePath(QStringLiteral("fifo"));
        QCOMPARE(::mkfifo(QFile::encodeName(Name).constData(), 0600), 0);
        // O_NONBLOCK lets the reader open the FIFO before there is a writer, and with a reader in
        // place the writer's own open does not wait.
        ReadEnd = TFileDescriptor(
            ::open(QFile::encodeName(Name).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    } else {
        int Fds[2];
        QCOMPARE(::pipe2(Fds, O_CLOEXEC), 0);
        ReadEnd = TFileDescriptor(Fds[0]);
        WriteEnd = TFileDescriptor(Fds[1]);
        // The name leads to the write end of this process, so the writer meets a pipe behind a
        // path, with no file it could replace.
        Name = QStringLiteral("/proc/self/fd/%1").arg(Fds[1]);
    }
    QVERIFY(ReadEnd.IsOpen());

    // The 11 bytes fit in the pipe's buffer, so the write finishes although nobody reads until
    // later.
    WritePasswordListFile(Name, QStringLiteral("pw1\r\npw2"), QStringLiteral("UTF-8"));
    struct stat Info;
    QCOMPARE(::stat(QFile::encodeName(Name).constData(), &Info), 0);
    QVERIFY(S_ISFIFO(Info.st_mode));
    // Closes the pipe's write end, so that the read below meets an end of file instead of waiting
    // if nothing was written. For the FIFO there was none to close.
    WriteEnd = TFileDescriptor();
    char Buffer[64];
    const ssize_t Got = ::read(ReadEnd.Get(), Buffer, sizeof Buffer);
    QCOMPARE(QByteArray(Buffer, Got > 0 ? Got : 0), QByteArray("\xEF\xBB\xBFpw1\r\npw2"));
    // The pipe has no entry in the folder at all, and a FIFO must still be the only one.
    QCOMPARE(Entries(FDir->path()), named ? QStringList{QStringLiteral("fifo")} : QStringList());
}

void TestPasswordList::ownDescriptorsWrittenAsTheyStand_data()
{
    QTest::addColumn<QString>("name"); // %1 is the descriptor
    QTest::addColumn<bool>("append");  // opened to append, or at an offset
    QTest::newRow("/proc/self/fd/N, appending") << QStringLiteral("/proc/self/fd/%1") << true;
    QTest::newRow("/dev/fd/N, appending") << QStringLiteral("/dev/fd/%1") << true;
    // Without O_APPEND the position decides where the bytes go, so opening the file afresh would
    // start at 0 and write over the header.
    QTest::newRow("/dev/fd/N, at its offset") << QStringLiteral("/dev/fd/%1") << false;
    QTest::newRow("/proc/thread-self/fd/N") << QStringLiteral("/proc/thread-self/fd/%1") << false;
    QTest::newRow("a link to /proc/self/fd/N, as /dev/stdout is")
        << QStringLiteral("%DIR%/stdout") << true;
}

void TestPasswordList::ownDescriptorsWrittenAsTheyStand()
{
    // A shell's "kestrix /file /dev/stdout >> log" hands over a descriptor
    // that appends; the bytes go through it, after what the log held, and
    // the log is never replaced by a new file.
    QFETCH(QString, name);
    QFETCH(bool, append);
    const QString log = FDir->filePath(QStringLiteral("log.txt"));
    QVERIFY(WriteAll(log, "earlier line\n"));
    // Remembered so that the file can be recognised at the end: a replacement under the same name
    // would have another inode.
    const ino_t inode = [&] {
        struct stat info;
        return ::stat(QFile::encodeName(log).constData(), &info) == 0 ? info.st_ino : 0;
    }();
    const TFileDescriptor fd(
        ::open(QFile::encodeName(log).constData(), O_WRONLY | O_CLOEXEC | (append ? O_APPEND : 0)));
    QVERIFY(fd.IsOpen());
    // Moves the position to 7 by writing over "earlier". The list then takes bytes 7 to 14 and the
    // footer 15 to 21, which covers all 13 bytes the log had.
    if (!append)
        QCOMPARE(::write(fd.Get(), "header\n", 7), ssize_t(7));
    QString shown = QString(name).arg(fd.Get());
    if (name.startsWith(QStringLiteral("%DIR%"))) {
        // A link in the folder, with its target in /proc/self/fd, takes the place of the system's
        // /dev/stdout. The writer must follow it and still see that it ends at a descriptor.
        shown = FDir->filePath(QStringLiteral("stdout"));
        QVERIFY(QFile::link(QStringLiteral("/proc/self/fd/%1").arg(fd.Get()), shown));
    }

    WritePasswordListFile(shown, QStringLiteral("pw1\r\npw2"), QStringLiteral("ASCII"));
    // Goes through the caller's own descriptor. It lands right after the list only if the writer
    // moved the same position.
    QCOMPARE(::write(fd.Get(), "footer\n", 7), ssize_t(7));
    QCOMPARE(ReadAll(log), append ? QByteArray("earlier line\npw1\r\npw2footer\n")
                                  : QByteArray("header\npw1\r\npw2footer\n"));
    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(log).constData(), &info), 0);
    QCOMPARE(info.st_ino, inode);
    // Still open: the descriptor is the caller's, not closed by the writer.
    QVERIFY(::fcntl(fd.Get(), F_GETFD) >= 0);
    QStringList expected{QStringLiteral("log.txt")};
    if (shown.startsWith(FDir->path()))
        expected << QStringLiteral("stdout");
    QCOMPARE(Entries(FDir->path()), expected);
}

void TestPasswordList::readOnlyDescriptorRefused()
{
    // /dev/stdin and the like: the descriptor cannot take the bytes, and the
    // file behind it is not replaced instead.
    const QString input = FDir->filePath(QStringLiteral("input.txt"));
    QVERIFY(WriteAll(input, "input"));
    // Opening /dev/fd/N again for writing could succeed, since the file itself is writable. "Bad
    // file descriptor" shows that the descriptor is used as it was opened.
    const TFileDescriptor fd(::open(QFile::encodeName(input).constData(), O_RDONLY | O_CLOEXEC));
    QVERIFY(fd.IsOpen());
    const QString name = QStringLiteral("/dev/fd/%1").arg(fd.Get());
    QCOMPARE(
        ErrorOf(
            [&] { WritePasswordListFile(name, QStringLiteral("pw"), QStringLiteral("ASCII")); }),
        QStringLiteral("EFCreateError: Cannot create file \"%1\". Bad file descriptor").arg(name));
    QCOMPARE(ReadAll(input), QByteArray("input"));
}

void TestPasswordList::longestFileName()
{
    // The file made beside the list must fit the system's limit on names too.
    const QString Name = FDir->filePath(QString(255, u'n'));
    QVERIFY(WriteAll(Name, "old"));
    WritePasswordListFile(Name, QStringLiteral("pw"), QStringLiteral("ASCII"));
    QCOMPARE(ReadAll(Name), QByteArray("pw"));
    QCOMPARE(Entries(FDir->path()), QStringList{QString(255, u'n')});
}

void TestPasswordList::nameNotValidUtf8()
{
    // A name from the command line is bytes; those that are not UTF-8 name
    // their file all the same, and only the message shows them as U+FFFD.
    const QByteArray Folder = QFile::encodeName(FDir->path());
    // The bytes FF, FE and a lone E9 are not UTF-8, so a name that went through QString and back
    // would be another one.
    const QByteArray Name = "\xff\xfe-latin1-\xe9.txt";
    // Removes the file by its bytes, and does so on each way out, since a failed comparison
    // returns early.
    const TAtScopeExit RemoveFile([&] { ::unlink((Folder + '/' + Name).constData()); });
    QVERIFY(WriteAll(FDir->filePath(QStringLiteral("other.txt")), "old"));

    WritePasswordListFile(TNativeFileName::FromBytes(Folder + '/' + Name), QStringLiteral("pw"),
                          TTextEncoding::Ascii);
    // Compared as bytes, where o comes before FF, so the plain name is listed first. A name
    // changed on the way would show up here.
    QCOMPARE(NativeEntries(Folder), (QList<QByteArray>{"other.txt", Name}));
    // Opened by its bytes too, since the helpers that take a QString could not name this file.
    const TFileDescriptor Written(::open((Folder + '/' + Name).constData(), O_RDONLY | O_CLOEXEC));
    char Buffer[16];
    const ssize_t Got = ::read(Written.Get(), Buffer, sizeof Buffer);
    QCOMPARE(QByteArray(Buffer, Got > 0 ? Got : 0), QByteArray("pw"));

    // Replaced again, beside itself as any other file.
    WritePasswordListFile(TNativeFileName::FromBytes(Folder + '/' + Name), QStringLiteral("pw2"),
                          TTextEncoding::Ascii);
    QCOMPARE(NativeEntries(Folder), (QList<QByteArray>{"other.txt", Name}));

    const QString Error = ErrorOf([&] {
        WritePasswordListFile(TNativeFileName::FromBytes(Folder + "/missing-\xff/" + Name),
                              QStringLiteral("pw"), TTextEncoding::Ascii);
    });
    // Each byte that is not UTF-8 becomes one U+FFFD: one in the folder's name, two at the start
    // of the file's and one before ".txt".
    QCOMPARE(Error, QStringLiteral("EFCreateError: Cannot create file \"%1/missing-\uFFFD/"
                                   "\uFFFD\uFFFD-latin1-\uFFFD.txt\". No such file or directory")
                        .arg(FDir->path()));
}

QTEST_APPLESS_MAIN(TestPasswordList)
#include "tst_passwordlist.moc"
