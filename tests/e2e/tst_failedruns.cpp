// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Runs that fail or warn: the box and its text (on standard error without a
// display, a window with one), the exit status, and what is left on disk
// and in the window that follows a failed run.

#include "support/KestrixRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

class TestFailedRuns : public TKestrixRunTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void emptyPool_data();
    void emptyPool();
    void commandLineErrors_data();
    void commandLineErrors();
    void optionsThatCannotBeMet_data();
    void optionsThatCannotBeMet();
    void injectedFaultsNameFileAndReason_data();
    void injectedFaultsNameFileAndReason();
    void errorBoxLayout();
    void captionFromExecutableName_data();
    void captionFromExecutableName();
    void unprivilegedUser_data();
    void unprivilegedUser();
    void emptyPoolWarningIsTheOnlyWindow();
    void failedRunShowsBoxThenWindow();
    void failedRunLeavesBatchInPane();
    void failedRunEndsWithStatusOne_data();
    void failedRunEndsWithStatusOne();
};

void TestFailedRuns::initTestCase()
{
    VERIFY_KESTRIX_BUILT();
}

void TestFailedRuns::cleanupTestCase()
{
    FXvfb.Stop();
}

void TestFailedRuns::emptyPool_data()
{
    QTest::addColumn<QByteArray>("settings");

    QTest::addRow("every class off") << SettingsFile(
        {u"UseLowerLetters=0"_s, u"UseUpperLetters=0"_s, u"UseDigits=0"_s, u"UseCustomChars=0"_s});
    QTest::addRow("custom characters on but empty")
        << SettingsFile({u"UseLowerLetters=0"_s, u"UseUpperLetters=0"_s, u"UseDigits=0"_s,
                         u"UseCustomChars=1"_s, u"CustomChars="_s});
    QTest::addRow("custom characters off, text set")
        << SettingsFile({u"UseLowerLetters=0"_s, u"UseUpperLetters=0"_s, u"UseDigits=0"_s,
                         u"UseCustomChars=0"_s, u"CustomChars=abc"_s});
    QTest::addRow("double digits without digits")
        << SettingsFile({u"UseLowerLetters=0"_s, u"UseUpperLetters=0"_s, u"UseDigits=0"_s,
                         u"DoubleDigitProbability=1"_s});
    QTest::addRow("with a custom format")
        << SettingsFile({u"UseLowerLetters=0"_s, u"UseUpperLetters=0"_s, u"UseDigits=0"_s,
                         u"UseCustomFormat=1"_s, u"CustomFormat=4-*-4"_s});
}

void TestFailedRuns::emptyPool()
{
    QFETCH(QByteArray, settings);

    TSandbox Box(settings);
    QVERIFY(Box.IsValid());

    const TRun Run = Box.Run({u"/file"_s, u"out.txt"_s});
    VERIFY_RUN(Run, 0);
    QCOMPARE(Run.Out, QByteArray());
    QCOMPARE(Run.Err, HeadlessBox(u"Warning"_s, EmptyPoolWarning));
    // The batch never decided on ASCII, so the file is UTF-8: its mark alone.
    QCOMPARE(ReadAll(Box.InCwd(u"out.txt"_s)), Utf8Mark);
    VERIFY_SANDBOX_CLEAN(Box);

    // The clipboard gets the empty text, and without a display that fails.
    const TRun Clip = Box.Run({u"/clipboard"_s});
    VERIFY_RUN(Clip, 1);
    const QByteArray Warning = HeadlessBox(u"Warning"_s, EmptyPoolWarning);
    QVERIFY2(Clip.Err.startsWith(Warning), qPrintable(Describe(Clip)));
    QString Text;
    QVERIFY2(BoxTextFromOutput(Clip.Err.mid(Warning.size()), u"kestrix"_s, &Text),
             qPrintable(Describe(Clip)));
    QVERIFY2(
        Text.startsWith(CommandLineError + u"\r\rEClipboardException: Cannot open clipboard: "_s),
        qPrintable(Text));
    VERIFY_SANDBOX_CLEAN(Box);
}

void TestFailedRuns::commandLineErrors_data()
{
    QTest::addColumn<QStringList>("args"); // %CWD% and %ROOT% stand for the folders
    QTest::addColumn<QString>("detail");   // after the two CRs; a pattern when isPattern
    QTest::addColumn<bool>("isPattern");

    // The system's text has no period of its own: the box adds the only one.
    const QString AnySystemText = u" [^\r]*[^.\r]\\."_s;

    QTest::addRow("/file without a name")
        << QStringList{u"/file"_s}
        << u"EFCreateError: Cannot create file \"%CWD%\"\\."_s + AnySystemText << true;
    QTest::addRow("/FILE without a name")
        << QStringList{u"/FILE"_s}
        << u"EFCreateError: Cannot create file \"%CWD%\"\\."_s + AnySystemText << true;
    QTest::addRow("folder that does not exist")
        << QStringList{u"/file"_s, u"nosuch/out.txt"_s}
        << u"EFCreateError: Cannot create file \"%CWD%/nosuch/out.txt\". %1."_s.arg(
               SystemText(ENOENT))
        << false;
    QTest::addRow("folder that does not exist, absolute")
        << QStringList{u"/file"_s, u"%ROOT%/nosuch/deeper/out.txt"_s}
        << u"EFCreateError: Cannot create file \"%ROOT%/nosuch/deeper/out.txt\". %1."_s.arg(
               SystemText(ENOENT))
        << false;
    QTest::addRow("missing folder shown resolved")
        << QStringList{u"/file"_s, u"adir/../nosuch/./out.txt"_s}
        << u"EFCreateError: Cannot create file \"%CWD%/nosuch/out.txt\". %1."_s.arg(
               SystemText(ENOENT))
        << false;
    QTest::addRow("name of a folder")
        << QStringList{u"/file"_s, u"adir"_s}
        << u"EFCreateError: Cannot create file \"%CWD%/adir\". %1."_s.arg(SystemText(EISDIR))
        << false;
    QTest::addRow("file used as a folder")
        << QStringList{u"/file"_s, u"plain.txt/out.txt"_s}
        << u"EFCreateError: Cannot create file \"%CWD%/plain.txt/out.txt\". %1."_s.arg(
               SystemText(ENOTDIR))
        << false;
    // The write error names the file and the system's reason.
    const QString FullDisk =
        u"EWriteError: Stream write error: \"/dev/full\": %1."_s.arg(SystemText(ENOSPC));
    QTest::addRow("full disk") << QStringList{u"/file"_s, u"/dev/full"_s} << FullDisk << false;
    QTest::addRow("full disk, third parameter")
        << QStringList{u"/file"_s, u"/dev/full"_s, u"out.txt"_s} << FullDisk << false;
    QTest::addRow("/clipboard") << QStringList{u"/clipboard"_s}
                                << u"EClipboardException: Cannot open clipboard: [^\r]*[^.\r]\\."_s
                                << true;
    QTest::addRow("/CLIPBOARD with a second parameter")
        << QStringList{u"/CLIPBOARD"_s, u"out.txt"_s}
        << u"EClipboardException: Cannot open clipboard: [^\r]*[^.\r]\\."_s << true;
}

void TestFailedRuns::commandLineErrors()
{
    QFETCH(QStringList, args);
    QFETCH(QString, detail);
    QFETCH(bool, isPattern);

    TSandbox Box(SettingsFile({u"PasswordLength=8"_s}));
    QVERIFY(Box.IsValid());
    QVERIFY(QDir(Box.Cwd()).mkdir(u"adir"_s));
    QVERIFY(WriteAll(Box.InCwd(u"plain.txt"_s), "plain"));
    for (QString& Arg : args)
        Arg.replace(u"%CWD%"_s, Box.Cwd()).replace(u"%ROOT%"_s, Box.Root());

    const TRun Run = Box.Run(args);
    VERIFY_RUN(Run, 1);
    QCOMPARE(Run.Out, QByteArray());
    if (isPattern) {
        detail.replace(u"%CWD%"_s, QRegularExpression::escape(Box.Cwd()))
            .replace(u"%ROOT%"_s, QRegularExpression::escape(Box.Root()));
        QString Text;
        QVERIFY2(BoxTextFromOutput(Run.Err, u"kestrix"_s, &Text), qPrintable(Describe(Run)));
        const QRegularExpression Expected(QRegularExpression::anchoredPattern(
            QRegularExpression::escape(CommandLineError + u"\r\r"_s) + detail));
        QVERIFY(Expected.isValid());
        QVERIFY2(Expected.match(Text).hasMatch(), qPrintable(Describe(Run)));
    } else {
        detail.replace(u"%CWD%"_s, Box.Cwd()).replace(u"%ROOT%"_s, Box.Root());
        QCOMPARE(
            QString::fromUtf8(Run.Err),
            QString::fromUtf8(HeadlessBox(u"kestrix"_s, CommandLineError + u"\r\r"_s + detail)));
    }
    QCOMPARE(Entries(Box.Cwd()), (QStringList{u"adir"_s, u"plain.txt"_s}));
    QCOMPARE(ReadAll(Box.InCwd(u"plain.txt"_s)), QByteArray("plain"));
    QVERIFY(!QFileInfo::exists(Box.Root() + u"/nosuch"_s));
    VERIFY_SANDBOX_CLEAN(Box);
}

// Stored options that no batch can meet (every class at least once in too
// short a password): the message on standard error and status 1, with or
// without a display, no window, no file, no batch.
void TestFailedRuns::optionsThatCannotBeMet_data()
{
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("display");
    QTest::addColumn<QString>("message");

    const QStringList TooShort = {u"PasswordLength=2"_s, u"EveryClassAtLeastOnce=1"_s};
    const QString TooShortMessage =
        u"The password length is too short for every chosen character class: a password needs "
        "at least 3 characters to hold one of each."_s;
    const QStringList File = {u"/file"_s, u"out.txt"_s};
    QTest::addRow("/file") << TooShort << File << false << TooShortMessage;
    QTest::addRow("/clipboard") << TooShort << QStringList{u"/clipboard"_s} << false
                                << TooShortMessage;
    QTest::addRow("/file with a display") << TooShort << File << true << TooShortMessage;
    QTest::addRow("/clipboard with a display")
        << TooShort << QStringList{u"/clipboard"_s} << true << TooShortMessage;
    QTest::addRow("/file, format too short")
        << QStringList{u"EveryClassAtLeastOnce=1"_s, u"UseCustomChars=1"_s, u"CustomChars=#"_s,
                       u"UseCustomFormat=1"_s, u"CustomFormat=2-1"_s}
        << File << false
        << u"The custom format shows too few drawn characters for every chosen character "
           "class: it shows 3, and a password needs at least 4 to hold one of each."_s;
}

void TestFailedRuns::optionsThatCannotBeMet()
{
    QFETCH(QStringList, settings);
    QFETCH(QStringList, args);
    QFETCH(bool, display);
    QFETCH(QString, message);

    if (display)
        QVERIFY2(!RequireXvfb().isEmpty(), "Xvfb could not be started");
    TSandbox Box(SettingsFile(settings));
    QVERIFY(Box.IsValid());
    // With a display a window would keep the run from ending: it times out.
    const TRun Run = display ? Box.Run(args, DisplayEnvironment()) : Box.Run(args);
    VERIFY_RUN(Run, 1);
    QCOMPARE(Run.Out, QByteArray());
    QCOMPARE(QString::fromUtf8(Run.Err),
             QString::fromUtf8(
                 HeadlessBox(u"kestrix"_s, CommandLineError + u"\r\rEOptionsError: "_s + message)));
    QCOMPARE(Entries(Box.Cwd()), QStringList());
    VERIFY_SANDBOX_CLEAN(Box);
}

void TestFailedRuns::injectedFaultsNameFileAndReason_data()
{
    QTest::addColumn<QString>("fault"); // strace's -e inject=...
    QTest::addColumn<int>("error");
    QTest::addRow("fsync fails with EIO") << u"fsync:error=EIO"_s << EIO;
    QTest::addRow("fsync finds the disk full") << u"fsync:error=ENOSPC"_s << ENOSPC;
    // %N: the close of the new file, the last one before the rename.
    QTest::addRow("close fails with EIO") << u"close:error=EIO:when=%N"_s << EIO;
}

void TestFailedRuns::injectedFaultsNameFileAndReason()
{
    // A failure the disk reports late, at fsync, is a write error like any
    // other: it names the file and the reason, and the old file stays.
    QFETCH(QString, fault);
    QFETCH(int, error);
    if (QStandardPaths::findExecutable(u"strace"_s).isEmpty())
        QSKIP("strace is not installed (scripts/install-deps.sh test)");
    TSandbox Box(OnlyCustomChars(u"s"_s, 4, 3));
    QVERIFY(Box.IsValid());
    const QString Out = Box.InCwd(u"out.txt"_s);
    QVERIFY(WriteAll(Out, "old list"));
    const QString Call = fault.section(u':', 0, 0);
    if (fault.contains(u"%N"_s)) {
        // A first run counts the calls: the same program makes the same ones.
        const QString Log = Box.Root() + u"/../strace.log"_s;
        const TRun Count =
            RunProcess(u"strace"_s,
                       {u"-o"_s, Log, u"-e"_s, u"trace=close,rename"_s, Box.Exe(), u"/file"_s, Out},
                       Box.Cwd(), ChildEnvironment());
        VERIFY_RUN(Count, 0);
        const QList<QByteArray> Lines = ReadAll(Log).split('\n');
        int Closes = 0;
        for (const QByteArray& Line : Lines) {
            if (Line.startsWith("rename("))
                break;
            if (Line.startsWith("close("))
                ++Closes;
        }
        QVERIFY(Closes > 0);
        fault.replace(u"%N"_s, QString::number(Closes));
        QVERIFY(WriteAll(Out, "old list"));
    }
    const TRun Run = RunProcess(u"strace"_s,
                                {u"-o"_s, u"/dev/null"_s, u"-e"_s, u"trace="_s + Call, u"-e"_s,
                                 u"inject="_s + fault, Box.Exe(), u"/file"_s, Out},
                                Box.Cwd(), ChildEnvironment());
    if (Run.Err.contains("PTRACE") || Run.Err.contains("ptrace"))
        QSKIP(("strace cannot trace here: " + Run.Err).constData());
    VERIFY_RUN(Run, 1);
    QCOMPARE(QString::fromUtf8(Run.Err),
             QString::fromUtf8(HeadlessBox(
                 u"kestrix"_s,
                 CommandLineError + u"\r\rEWriteError: Stream write error: \"%1\": %2."_s.arg(
                                        Out, SystemText(error)))));
    QCOMPARE(ReadAll(Out), QByteArray("old list"));
    QCOMPARE(Entries(Box.Cwd()), QStringList{u"out.txt"_s});
    VERIFY_SANDBOX_CLEAN(Box);
}

// The whole of standard error for the most common mistake, byte for byte.
void TestFailedRuns::errorBoxLayout()
{
    TSandbox Box;
    QVERIFY(Box.IsValid());
    QVERIFY(QDir(Box.Cwd()).mkdir(u"adir"_s));

    const TRun Run = Box.Run({u"/file"_s, u"adir"_s});
    VERIFY_RUN(Run, 1);
    // The two CRs make one empty line between the two texts.
    QCOMPARE(Run.Err, QByteArray("kestrix: Error occurred while running in command line mode.\n"
                                 "kestrix:\n"
                                 "kestrix: EFCreateError: Cannot create file \"") +
                          QFile::encodeName(Box.Cwd()) + "/adir\". " + SystemText(EISDIR).toUtf8() +
                          ".\n");
}

void TestFailedRuns::captionFromExecutableName_data()
{
    QTest::addColumn<QString>("exeName");
    QTest::addColumn<QString>("caption");

    QTest::addRow("kestrix") << u"kestrix"_s << u"kestrix"_s;
    QTest::addRow("Kestrix.bin") << u"Kestrix.bin"_s << u"Kestrix"_s;
    QTest::addRow("KESTRIX.EXE") << u"KESTRIX.EXE"_s << u"Kestrix"_s;
    QTest::addRow("kEsTrIx") << u"kEsTrIx"_s << u"kestrix"_s;
    QTest::addRow("cut at the first period") << u"Pass.Gen.v2"_s << u"Pass"_s;
    QTest::addRow("no letters to lower") << u"k-2_x"_s << u"k-2_x"_s;
}

// The caption, and the settings file beside the copy under the copy's name.
void TestFailedRuns::captionFromExecutableName()
{
    QFETCH(QString, exeName);
    QFETCH(QString, caption);

    TSandbox Box(OnlyCustomChars(u"w"_s, 2, 2), exeName);
    QVERIFY(Box.IsValid());

    const TRun Written = Box.Run({u"/file"_s, u"out.txt"_s});
    VERIFY_RUN(Written, 0);
    QCOMPARE(ReadAll(Box.InCwd(u"out.txt"_s)), QByteArray("ww\r\nww"));

    const TRun Failed = Box.Run({u"/file"_s, u"nosuch/out.txt"_s});
    VERIFY_RUN(Failed, 1);
    QCOMPARE(
        QString::fromUtf8(Failed.Err),
        QString::fromUtf8(HeadlessBox(
            caption, CommandLineError +
                         u"\r\rEFCreateError: Cannot create file \"%1/nosuch/out.txt\". %2."_s.arg(
                             Box.Cwd(), SystemText(ENOENT)))));
    VERIFY_SANDBOX_CLEAN(Box);
}

// Permission cases need a user that the file modes bind: as root the test runs
// the copy as nobody.
void TestFailedRuns::unprivilegedUser_data()
{
    QTest::addColumn<int>("settingsMode");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("errorText");  // the box text; empty for no output
    QTest::addColumn<QByteArray>("written"); // null: no out.txt

    const QString OpenError = u"Cannot open file \"%INI%\". %1."_s.arg(SystemText(EACCES));
    const QStringList File = {u"/file"_s, u"out.txt"_s};

    QTest::addRow("readable settings file")
        << 0644 << File << 0 << QString() << QByteArray("vv\r\nvv");
    QTest::addRow("unreadable settings file, /file")
        << 0000 << File << 1 << OpenError << QByteArray();
    QTest::addRow("unreadable settings file, /file without a name")
        << 0000 << QStringList{u"/file"_s} << 1 << OpenError << QByteArray();
    QTest::addRow("unreadable settings file, /clipboard")
        << 0000 << QStringList{u"/clipboard"_s} << 1 << OpenError << QByteArray();
    QTest::addRow("unreadable settings file, /help")
        << 0000 << QStringList{u"/help"_s} << 1 << OpenError << QByteArray();
    QTest::addRow("folder not writable")
        << 0644 << QStringList{u"/file"_s, u"ro/out.txt"_s} << 1
        << CommandLineError +
               u"\r\rEFCreateError: Cannot create file \"%CWD%/ro/out.txt\". %1."_s.arg(
                   SystemText(EACCES))
        << QByteArray();
    QTest::addRow("read-only file")
        << 0644 << QStringList{u"/file"_s, u"ro.txt"_s} << 1
        << CommandLineError + u"\r\rEFCreateError: Cannot create file \"%CWD%/ro.txt\". %1."_s.arg(
                                  SystemText(EACCES))
        << QByteArray();
}

void TestFailedRuns::unprivilegedUser()
{
    QFETCH(int, settingsMode);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, errorText);
    QFETCH(QByteArray, written);

    const bool AsRoot = ::geteuid() == 0;
    TSandbox Box(OnlyCustomChars(u"v"_s, 2, 2));
    QVERIFY(Box.IsValid());
    const QByteArray SettingsName = QFile::encodeName(Box.SettingsPath());
    QCOMPARE(::chmod(SettingsName.constData(), static_cast<mode_t>(settingsMode)), 0);

    // The current directory belongs to the user that runs the copy; "ro" and
    // "ro.txt" in it do not, or are read-only.
    const QByteArray Cwd = QFile::encodeName(Box.Cwd());
    QVERIFY(QDir(Box.Cwd()).mkdir(u"ro"_s));
    QVERIFY(WriteAll(Box.InCwd(u"ro.txt"_s), "keep"));
    const QByteArray ReadOnlyDir = QFile::encodeName(Box.InCwd(u"ro"_s));
    const QByteArray ReadOnlyFile = QFile::encodeName(Box.InCwd(u"ro.txt"_s));
    QCOMPARE(::chmod(ReadOnlyDir.constData(), 0555), 0);
    QCOMPARE(::chmod(ReadOnlyFile.constData(), 0444), 0);

    QString Program = Box.Exe();
    QStringList Args = args;
    if (AsRoot) {
        QVERIFY2(!QStandardPaths::findExecutable(u"setpriv"_s).isEmpty(),
                 "setpriv is needed to run the copy as an unprivileged user");
        QCOMPARE(::chown(Cwd.constData(), UnprivilegedId, UnprivilegedId), 0);
        Program = u"setpriv"_s;
        Args = QStringList{u"--reuid=%1"_s.arg(UnprivilegedId), u"--regid=%1"_s.arg(UnprivilegedId),
                           u"--clear-groups"_s, Box.Exe()} +
               args;
    }
    const TRun Run = RunProcess(Program, Args, Box.Cwd(), ChildEnvironment());
    VERIFY_RUN(Run, exitCode);
    QCOMPARE(Run.Out, QByteArray());
    errorText.replace(u"%INI%"_s, Box.SettingsPath()).replace(u"%CWD%"_s, Box.Cwd());
    QCOMPARE(QString::fromUtf8(Run.Err),
             errorText.isEmpty() ? QString()
                                 : QString::fromUtf8(HeadlessBox(u"kestrix"_s, errorText)));

    if (written.isNull())
        QVERIFY(!QFileInfo::exists(Box.InCwd(u"out.txt"_s)));
    else
        QCOMPARE(ReadAll(Box.InCwd(u"out.txt"_s)), written);
    QVERIFY(!QFileInfo::exists(Box.InCwd(u"ro/out.txt"_s)));
    QCOMPARE(ReadAll(Box.InCwd(u"ro.txt"_s)), QByteArray("keep"));
    // Only root reads a mode-000 file; for anyone else it is made readable
    // again, which leaves its bytes, inode and time stamp as they are.
    QCOMPARE(::chmod(SettingsName.constData(), 0644), 0);
    VERIFY_SANDBOX_CLEAN(Box);

    // Lets QTemporaryDir remove what a non-root user could not.
    ::chmod(ReadOnlyDir.constData(), 0755);
}

// With a display the empty-pool warning is a real box, and the only window.
void TestFailedRuns::emptyPoolWarningIsTheOnlyWindow()
{
    QVERIFY2(!RequireXvfb().isEmpty(), "Xvfb could not be started");
    TSandbox Box(EmptyPoolSettings());
    QVERIFY(Box.IsValid());
    TStartedKestrix Kestrix;
    QVERIFY(Kestrix.Start(Box.Exe(), {u"/file"_s, u"out.txt"_s}, Box.Cwd(), DisplayEnvironment()));

    const QString Warning = WaitForWindow(u"Warning"_s);
    QVERIFY2(!Warning.isEmpty(), "no Warning box appeared");
    QCOMPARE(Xdotool({u"search"_s, u"--onlyvisible"_s, u"--name"_s, u"."_s}), QStringList{Warning});
    // The file is written once the box has been closed.
    QCOMPARE(Entries(Box.Cwd()), QStringList());
    QVERIFY(PressKeys(Warning, u"Return"_s));

    VERIFY_ENDS(Kestrix, 0, "the warning was closed");
    QCOMPARE(Kestrix.readAllStandardError(), QByteArray());
    QCOMPARE(ReadAll(Box.InCwd(u"out.txt"_s)), Utf8Mark);
    VERIFY_SANDBOX_CLEAN(Box);
}

// A failed run with a display: the application's error box, then the main
// window as in an interactive start, whose close query stores the options as
// they were loaded.
void TestFailedRuns::failedRunShowsBoxThenWindow()
{
    QVERIFY2(!RequireXvfb().isEmpty(), "Xvfb could not be started");
    // Named so that the box caption ("Gen") differs from the window's ("Kestrix").
    TSandbox Box(OnlyCustomChars(u"x"_s, 3, 2), u"Gen.bin"_s);
    QVERIFY(Box.IsValid());
    TStartedKestrix Kestrix;
    QVERIFY(Kestrix.Start(Box.Exe(), {u"/file"_s, u"nosuch/out.txt"_s}, Box.Cwd(),
                          DisplayEnvironment()));

    const QString ErrorBox = WaitForWindow(u"Gen"_s);
    QVERIFY2(!ErrorBox.isEmpty(), "no error box captioned Gen appeared");
    QCOMPARE(Xdotool({u"search"_s, u"--onlyvisible"_s, u"--name"_s, u"."_s}),
             QStringList{ErrorBox});
    QVERIFY(PressKeys(ErrorBox, u"Return"_s));

    const QString Window = WaitForWindow(u"Kestrix"_s);
    QVERIFY2(!Window.isEmpty(), "the main window did not open after the error box");
    QVERIFY(Kestrix.state() != QProcess::NotRunning);
    QVERIFY(PressKeys(Window, u"alt+F4"_s));

    VERIFY_ENDS(Kestrix, 1, "Alt+F4"); // no file was written
    QCOMPARE(ReadAll(Box.SettingsPath()), WrittenSettings({{"PasswordLength", "3"},
                                                           {"NumberOfPasswords", "2"},
                                                           {"UseLowerLetters", "0"},
                                                           {"UseUpperLetters", "0"},
                                                           {"UseDigits", "0"},
                                                           {"UseCustomChars", "1"},
                                                           {"CustomChars", "x"}}));
    QCOMPARE(Entries(Box.Cwd()), QStringList());
}

// The batch of a failed run is not lost: once the error box is closed, the
// main window shows the options as loaded and the passwords in its pane.
void TestFailedRuns::failedRunLeavesBatchInPane()
{
    QVERIFY2(!RequireXvfb().isEmpty(), "Xvfb could not be started");
    TSandbox Box(
        SettingsFile({u"PasswordLength=7"_s, u"NumberOfPasswords=4"_s, u"UseCustomFormat=0"_s}));
    QVERIFY(Box.IsValid());
    TStartedKestrix Kestrix;
    QVERIFY(
        Kestrix.Start(Box.Exe(), {u"/file"_s, u"nosuch/x.txt"_s}, Box.Cwd(), DisplayEnvironment()));

    // The error box is captioned by the executable's name; the window title
    // differs in case, which the exact lookup tells apart.
    const QString ErrorBox = WaitForWindow(u"kestrix"_s);
    QVERIFY2(!ErrorBox.isEmpty(), "no error box captioned kestrix appeared");
    QVERIFY(VisibleWindows(Tools(), u"Kestrix"_s).isEmpty());
    QVERIFY(PressKeys(ErrorBox, u"Return"_s));

    const QString Window = WaitForWindow(u"Kestrix"_s);
    QVERIFY2(!Window.isEmpty(), "the main window did not open after the error box");

    // The focus starts in the length edit; the count edit follows it.
    QCOMPARE(CopyFromFocus(Window), QByteArray("7"));
    QVERIFY(PressKeys(Window, u"Tab"_s));
    QCOMPARE(CopyFromFocus(Window), QByteArray("4"));

    // A click into the pane (at 352, 16 of the client area, below the menu
    // bar) gives it the focus.
    bool Ok = false;
    ::Xdotool(Tools(), {u"windowfocus"_s, u"--sync"_s, Window}, &Ok);
    QVERIFY(Ok);
    ::Xdotool(Tools(),
              {u"mousemove"_s, u"--window"_s, Window, u"--sync"_s, u"452"_s, u"150"_s, u"click"_s,
               u"1"_s},
              &Ok);
    QVERIFY(Ok);
    const QByteArray Copied = CopyFromFocus(Window);
    QVERIFY2(!Copied.isNull(), "the pane's text did not reach the clipboard");
    // The pane's own copy separates lines with LF; the lines are what counts.
    QVERIFY2(!Copied.endsWith('\n') && !Copied.contains('\r'), Copied.constData());
    VERIFY_BATCH(Copied, u'\n', DefaultPool, 7, 4);

    QVERIFY(PressKeys(Window, u"alt+F4"_s));
    VERIFY_ENDS(Kestrix, 1, "Alt+F4");
    QCOMPARE(ReadAll(Box.SettingsPath()),
             WrittenSettings({{"PasswordLength", "7"}, {"NumberOfPasswords", "4"}}));
    QCOMPARE(Entries(Box.Cwd()), QStringList());
}

// Whatever way the window that follows a failed run is closed, the status
// tells the caller that nothing was delivered.
void TestFailedRuns::failedRunEndsWithStatusOne_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("closingKeys"); // pressed one after the other

    const QStringList MissingFolder = {u"/file"_s, u"nosuch/x.txt"_s};
    QTest::addRow("missing folder, Alt+F4") << MissingFolder << QStringList{u"alt+F4"_s};
    QTest::addRow("missing folder, File menu Close")
        << MissingFolder << QStringList{u"alt+f"_s, u"c"_s};
    QTest::addRow("no file name, Alt+F4") << QStringList{u"/file"_s} << QStringList{u"alt+F4"_s};
}

void TestFailedRuns::failedRunEndsWithStatusOne()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, closingKeys);

    QVERIFY2(!RequireXvfb().isEmpty(), "Xvfb could not be started");
    TSandbox Box;
    QVERIFY(Box.IsValid());
    TStartedKestrix Kestrix;
    QVERIFY(Kestrix.Start(Box.Exe(), args, Box.Cwd(), DisplayEnvironment()));

    const QString ErrorBox = WaitForWindow(u"kestrix"_s);
    QVERIFY2(!ErrorBox.isEmpty(), qPrintable(u"no error box appeared; "_s + StateOf(Kestrix)));
    QVERIFY(PressKeys(ErrorBox, u"Return"_s));
    const QString Window = WaitForWindow(u"Kestrix"_s);
    QVERIFY2(!Window.isEmpty(), "the main window did not open after the error box");
    for (const QString& Keys : closingKeys)
        QVERIFY(PressKeys(Window, Keys));

    VERIFY_ENDS(Kestrix, 1, "the window was closed");
    QCOMPARE(Entries(Box.Cwd()), QStringList());
    // The window closed as usual: its close query stored the options.
    QCOMPARE(ReadAll(Box.SettingsPath()), DefaultSettingsFile);
}

QTEST_GUILESS_MAIN(TestFailedRuns)
#include "tst_failedruns.moc"
