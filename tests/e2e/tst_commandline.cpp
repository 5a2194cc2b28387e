// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The kestrix executable in command-line mode, run as a real process. Every
// test works on a copy of the executable in a folder of its own, so that the
// settings file beside it is whatever the test writes there.

#include "support/SettingsFiles.h"
#include "support/TestFiles.h"
#include "support/XvfbSession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <cerrno>
#include <cstring>
#include <locale.h>
#include <memory>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The pool of the design values: letters without i, l, o, I, O and the digits
// 2 to 9 (twice, which the set of characters does not show).
const QString DefaultPool = u"abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789"_s;
const QString LowerLetters = u"abcdefghijklmnopqrstuvwxyz"_s;

const QString CommandLineError = u"Error occurred while running in command line mode."_s;
const QString EmptyPoolWarning =
    u"Selected parameters do not allow any characters to be used for generating a password."_s;

constexpr int RunTimeoutMs = 30000;
constexpr int UnprivilegedId = 65534;

// The system's text for an error number as the C locale words it; the child
// runs under C.UTF-8, whose messages are the same.
QString SystemText(int ErrorNumber)
{
    locale_t C = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const QString Text = QString::fromUtf8(strerror_l(ErrorNumber, C));
    freelocale(C);
    return Text;
}

// A settings file whose pool is Chars alone, without the key that turns them
// on: the characters of a batch known to the byte.
QByteArray OnlyCustomChars(const QString& Chars, int Length, int Count)
{
    return SettingsFile({u"PasswordLength=%1"_s.arg(Length), u"NumberOfPasswords=%1"_s.arg(Count),
                         u"UseLowerLetters=0"_s, u"UseUpperLetters=0"_s, u"UseDigits=0"_s,
                         u"CustomChars="_s + Chars});
}

// What the headless message box prints for Caption and Text.
QByteArray HeadlessBox(const QString& Caption, const QString& Text)
{
    QByteArray Output;
    for (const QString& Line : Text.split(QRegularExpression(u"\r\n|\r|\n"_s))) {
        Output += Caption.toUtf8() + ':';
        if (!Line.isEmpty())
            Output += ' ' + Line.toUtf8();
        Output += '\n';
    }
    return Output;
}

// The reverse of HeadlessBox, for messages whose system text is only known
// by its shape. Fails on any line that does not carry the caption.
bool BoxTextFromOutput(const QByteArray& Output, const QString& Caption, QString* Text)
{
    if (!Output.endsWith('\n'))
        return false;
    QStringList Lines;
    const QString Bare = Caption + u':';
    const QString Prefixed = Caption + u": "_s;
    for (const QString& Line : QString::fromUtf8(Output.chopped(1)).split(u'\n')) {
        if (Line == Bare)
            Lines << QString();
        else if (Line.startsWith(Prefixed) && Line.size() > Prefixed.size())
            Lines << Line.mid(Prefixed.size());
        else
            return false;
    }
    *Text = Lines.join(u'\r');
    return true;
}

// A character class matching exactly the characters of Pool.
QString PoolClass(const QString& Pool)
{
    QString Class = u"["_s;
    for (QChar C : Pool) {
        if (C == u'\\' || C == u']' || C == u'[' || C == u'^' || C == u'-')
            Class += u'\\';
        Class += C;
    }
    return Class + u']';
}

bool IsAsciiBytes(const QByteArray& Bytes)
{
    for (char C : Bytes)
        if (static_cast<unsigned char>(C) > 127)
            return false;
    return true;
}

struct TRun
{
    bool Finished = false;
    bool Crashed = false;
    int ExitCode = -1;
    QByteArray Out;
    QByteArray Err;
};

TRun RunProcess(const QString& Program, const QStringList& Args, const QString& WorkDir,
                const QProcessEnvironment& Env, int TimeoutMs = RunTimeoutMs)
{
    TRun Run;
    QProcess Process;
    Process.setProgram(Program);
    Process.setArguments(Args);
    Process.setWorkingDirectory(WorkDir);
    Process.setProcessEnvironment(Env);
    Process.setStandardInputFile(QProcess::nullDevice());
    Process.start();
    if (!Process.waitForStarted(10000))
        return Run;
    Run.Finished = Process.waitForFinished(TimeoutMs);
    if (!Run.Finished) {
        Process.kill();
        Process.waitForFinished(5000);
    }
    Run.Crashed = Process.exitStatus() == QProcess::CrashExit;
    Run.ExitCode = Process.exitCode();
    Run.Out = Process.readAllStandardOutput();
    Run.Err = Process.readAllStandardError();
    return Run;
}

QString Describe(const TRun& Run)
{
    return u"finished=%1 crashed=%2 exit=%3\nstdout: %4\nstderr: %5"_s.arg(
        Run.Finished ? u"yes"_s : u"no"_s, Run.Crashed ? u"yes"_s : u"no"_s,
        QString::number(Run.ExitCode), QString::fromUtf8(Run.Out.toPercentEncoding(" /:.\"")),
        QString::fromUtf8(Run.Err.toPercentEncoding(" /:.\"")));
}

// For a failure message: whether Process still runs, and what it printed.
QString StateOf(QProcess& Process)
{
    const QString State = Process.state() == QProcess::NotRunning
                              ? u"ended with status %1"_s.arg(Process.exitCode())
                              : u"still running"_s;
    return State + u", stderr: "_s + QString::fromUtf8(Process.readAllStandardError());
}

// The environment of every child (see KestrixEnvironment), and a Wayland
// display when one is given.
QProcessEnvironment ChildEnvironment(const QString& Display = {}, const QString& Wayland = {})
{
    QProcessEnvironment Env = KestrixEnvironment(Display);
    if (!Wayland.isEmpty())
        Env.insert(u"WAYLAND_DISPLAY"_s, Wayland);
    return Env;
}

// Processes whose executable is Exe: the clipboard server a run left behind.
// The server is undumpable, so a test that runs without root cannot read its
// executable link; its command line, the bare executable, tells it too.
QList<qint64> ProcessesOf(const QString& Exe)
{
    QList<qint64> Pids;
    for (const QString& Entry : QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool IsPid = false;
        const qint64 Pid = Entry.toLongLong(&IsPid);
        if (!IsPid)
            continue;
        QString Target = QFile::symLinkTarget(u"/proc/%1/exe"_s.arg(Entry));
        if (Target.isEmpty())
            Target =
                QFile::decodeName(ReadAll(u"/proc/%1/cmdline"_s.arg(Entry)).split('\0').front());
        if (Target == Exe || Target == Exe + u" (deleted)"_s)
            Pids << Pid;
    }
    return Pids;
}

// A display number that no server listens on.
int UnusedXDisplayNumber()
{
    int Number = 239;
    while (QFileInfo::exists(u"/tmp/.X11-unix/X%1"_s.arg(Number)) ||
           QFileInfo::exists(u"/tmp/.X%1-lock"_s.arg(Number)))
        ++Number;
    return Number;
}

// One entry of an X authority file, with a magic cookie: for every display
// when Number is empty, else for display Number reached locally on this host,
// as the X client library looks it up.
QByteArray XAuthorityEntry(const QByteArray& Cookie, const QByteArray& Number = {})
{
    const auto Counted = [](const QByteArray& Field) {
        return QByteArray(1, char(Field.size() >> 8)) + char(Field.size() & 0xFF) + Field;
    };
    char Host[256] = {};
    if (::gethostname(Host, sizeof(Host) - 1) != 0)
        return QByteArray();
    const bool AnyDisplay = Number.isEmpty();
    const QByteArray Family = AnyDisplay ? QByteArray("\xFF\xFF") : QByteArray("\x01\x00", 2);
    return Family + Counted(AnyDisplay ? QByteArray() : QByteArray(Host)) + Counted(Number) +
           Counted("MIT-MAGIC-COOKIE-1") + Counted(Cookie);
}

// Program and Args as given, or run as the unprivileged user when the test
// runs as root (which reads every process and every file anyway).
QPair<QString, QStringList> AsUnprivileged(const QString& Program, const QStringList& Args)
{
    if (::geteuid() != 0)
        return {Program, Args};
    return {u"setpriv"_s,
            QStringList{u"--reuid=%1"_s.arg(UnprivilegedId), u"--regid=%1"_s.arg(UnprivilegedId),
                        u"--clear-groups"_s, Program} +
                Args};
}

constexpr QFile::Permissions WorldExecutable = QFile::ReadOwner | QFile::WriteOwner |
                                               QFile::ExeOwner | QFile::ReadGroup |
                                               QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;

// A copy of the executable in a fresh folder: Root holds the copy and its
// settings file, Cwd (a folder inside Root) is the current directory of
// every run, so a written file that lands beside the executable shows up.
class TSandbox
{
public:
    explicit TSandbox(const QString& ExeName = u"kestrix"_s)
        : FTemp(std::make_unique<QTemporaryDir>(QDir::tempPath() + u"/kestrix-e2e-XXXXXX"_s))
    {
        if (!FTemp->isValid())
            return;
        // The executable in a bin folder, its libraries beside it, as installed.
        const QString Top = QFileInfo(FTemp->path()).canonicalFilePath();
        FRoot = Top + u"/bin"_s;
        FExe = FRoot + u'/' + ExeName;
        const int Dot = ExeName.lastIndexOf(u'.');
        FSettingsPath = FRoot + u'/' + (Dot >= 0 ? ExeName.left(Dot) : ExeName) + u".ini"_s;
        FCwd = FRoot + u"/cwd"_s;
        // World-readable, so that an unprivileged user can run the copy.
        FValid = CopyKestrix(FExe, WorldExecutable) && ChangeMode(Top, 0755) &&
                 ChangeMode(FRoot, 0755) && QDir().mkdir(FCwd) && ChangeMode(FCwd, 0755);
    }

    ~TSandbox()
    {
        for (qint64 Pid : ProcessesOf(FExe))
            ::kill(static_cast<pid_t>(Pid), SIGKILL);
    }

    bool IsValid() const { return FValid; }
    const QString& Root() const { return FRoot; }
    const QString& Exe() const { return FExe; }
    const QString& Cwd() const { return FCwd; }
    const QString& SettingsPath() const { return FSettingsPath; }
    QString InCwd(const QString& Name) const { return FCwd + u'/' + Name; }

    // A null Content means no settings file at all.
    bool SetSettings(const QByteArray& Content)
    {
        FSettings = Content;
        if (Content.isNull())
            return !QFileInfo::exists(FSettingsPath);
        if (!WriteAll(FSettingsPath, Content))
            return false;
        // An old time stamp and the inode show a rewrite that kept the bytes.
        QFile File(FSettingsPath);
        if (!File.open(QIODevice::ReadWrite) ||
            !File.setFileTime(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6), QTimeZone::utc()),
                              QFileDevice::FileModificationTime))
            return false;
        File.close();
        struct stat Info;
        if (::stat(QFile::encodeName(FSettingsPath).constData(), &Info) != 0)
            return false;
        FSettingsInode = Info.st_ino;
        FSettingsTime = Info.st_mtim;
        return true;
    }

    // Empty when the settings file is as the test left it, else what changed.
    QString SettingsChange() const
    {
        const QString Path = FSettingsPath;
        if (FSettings.isNull())
            return QFileInfo::exists(Path) ? u"settings file created"_s : QString();
        struct stat Info;
        if (::stat(QFile::encodeName(Path).constData(), &Info) != 0)
            return u"settings file gone"_s;
        if (Info.st_ino != FSettingsInode)
            return u"settings file replaced"_s;
        if (Info.st_mtim.tv_sec != FSettingsTime.tv_sec ||
            Info.st_mtim.tv_nsec != FSettingsTime.tv_nsec)
            return u"settings file written"_s;
        // Root reads a mode-000 file too.
        if (ReadAll(Path) != FSettings)
            return u"settings file content changed"_s;
        return QString();
    }

    // Entries of Root other than the copy, its settings file and Cwd.
    QStringList StrayEntries() const
    {
        QStringList Stray = Entries(FRoot);
        Stray.removeAll(QFileInfo(FExe).fileName());
        Stray.removeAll(u"cwd"_s);
        if (!FSettings.isNull())
            Stray.removeAll(QFileInfo(FSettingsPath).fileName());
        return Stray;
    }

    TRun Run(const QStringList& Args, const QProcessEnvironment& Env = ChildEnvironment()) const
    {
        return RunProcess(FExe, Args, FCwd, Env);
    }

private:
    std::unique_ptr<QTemporaryDir> FTemp;
    QString FRoot;
    QString FExe;
    QString FCwd;
    QString FSettingsPath;
    QByteArray FSettings;
    ino_t FSettingsInode = 0;
    struct timespec FSettingsTime = {};
    bool FValid = false;
};

// Checks what every run must leave behind: the settings file as it was, and
// nothing new beside the executable.
#define VERIFY_SANDBOX_CLEAN(Box)                                                                  \
    do {                                                                                           \
        const QString Change = (Box).SettingsChange();                                             \
        QVERIFY2(Change.isEmpty(), qPrintable(Change));                                            \
        QCOMPARE((Box).StrayEntries(), QStringList());                                             \
    } while (false)

#define VERIFY_RUN(Run, Code)                                                                      \
    do {                                                                                           \
        QVERIFY2((Run).Finished && !(Run).Crashed, qPrintable(Describe(Run)));                     \
        QVERIFY2((Run).ExitCode == (Code), qPrintable(Describe(Run)));                             \
    } while (false)

// A run that succeeded without a word on either output.
#define VERIFY_QUIET_RUN(Run)                                                                      \
    do {                                                                                           \
        VERIFY_RUN(Run, 0);                                                                        \
        QCOMPARE((Run).Out, QByteArray());                                                         \
        QCOMPARE((Run).Err, QByteArray());                                                         \
    } while (false)

} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void fileWritesBatch_data();
    void fileWritesBatch();
    void fileExactBytes_data();
    void fileExactBytes();
    void fileNames_data();
    void fileNames();
    void fileReplacesLongerFile();
    void fileToStandardOutput();
    void fileToOwnDescriptorThroughShell_data();
    void fileToOwnDescriptorThroughShell();
    void injectedFaultsNameFileAndReason_data();
    void injectedFaultsNameFileAndReason();
    void withoutProcFileSystem();
    void fileNameNotValidUtf8();
    void executableInFolderNotValidUtf8();
    void fileCreatedForOwnerOnly_data();
    void fileCreatedForOwnerOnly();
    void fileNeedsNoDisplay_data();
    void fileNeedsNoDisplay();
    void fileWithoutLockableMemory();

    void emptyArgumentsAreNoParameters_data();
    void emptyArgumentsAreNoParameters();
    void emptyArgumentOpensWindow();
    void unrecognisedSwitchEndsSilently_data();
    void unrecognisedSwitchEndsSilently();
    void settingsFileUntouched_data();
    void settingsFileUntouched();

    void emptyPool_data();
    void emptyPool();
    void commandLineErrors_data();
    void commandLineErrors();
    void errorBoxLayout();
    void captionFromExecutableName_data();
    void captionFromExecutableName();
    void displayThatDoesNotAnswer_data();
    void displayThatDoesNotAnswer();
    void lockedDisplayTakesOurCookie();
    void interactiveStartNeedsDisplay_data();
    void interactiveStartNeedsDisplay();
    void platformVariableDecidesTheDisplay_data();
    void platformVariableDecidesTheDisplay();
    void silentXServerCountsAsNone();
    void unprivilegedUser_data();
    void unprivilegedUser();

    void clipboardServesBatch_data();
    void clipboardServesBatch();
    void clipboardServerLeavesOutputsAlone();
    void clipboardParallelRunsLeaveOneServer();
    void clipboardClearedEndsServer();
    void clipboardServerIsNotDumpable();
    void clipboardServerKeepsOneCopy_data();
    void clipboardServerKeepsOneCopy();
    void clipboardAfterEmptyPoolWarning();
    void serverVariableIsNoSwitch_data();
    void serverVariableIsNoSwitch();
    void emptyPoolWarningIsTheOnlyWindow();
    void failedRunShowsBoxThenWindow();
    void failedRunLeavesBatchInPane();
    void failedRunEndsWithStatusOne_data();
    void failedRunEndsWithStatusOne();

private:
    // The test's own X server, started by the first test that needs it.
    QString RequireXvfb() { return FXvfb.Start() ? FXvfb.Display() : QString(); }
    QProcessEnvironment DisplayEnvironment()
    {
        return KestrixEnvironment(FXvfb.Display(), FRuntimeDir.path());
    }
    QProcessEnvironment Tools() const { return FXvfb.ToolEnvironment(); }
    QByteArray ReadClipboard(const QString& Target = {})
    {
        return ::ReadClipboard(Tools(), Target);
    }
    bool TakeClipboard(const QByteArray& Text) { return ::TakeClipboard(Tools(), Text); }
    QStringList Xdotool(const QStringList& Args) { return ::Xdotool(Tools(), Args); }
    QString WaitForWindow(const QString& Title) { return ::WaitForWindow(Tools(), Title); }
    bool PressKeys(const QString& Window, const QString& Keys)
    {
        return ::PressKeys(Tools(), Window, Keys);
    }
    QByteArray CopyFromFocus(const QString& Window);

    // An X server that lets in only the clients with its cookie, FCookie.
    QString RequireLockedXvfb();

    TXvfbSession FXvfb;
    TXvfbSession FLockedXvfb;
    QTemporaryDir FRuntimeDir;
    QTemporaryDir FAuthDir;
    QByteArray FCookie;
};

QString TestCommandLine::RequireLockedXvfb()
{
    if (FLockedXvfb.IsRunning())
        return FLockedXvfb.Display();
    FCookie = QByteArray::fromHex("6b657374726978207465737420636b69");
    const QString ServerFile = FAuthDir.filePath(u"server"_s);
    if (!WriteAll(ServerFile, XAuthorityEntry(FCookie)) || !FLockedXvfb.Start(ServerFile))
        return QString();
    return FLockedXvfb.Display();
}

void TestCommandLine::initTestCase()
{
    QVERIFY2(QFileInfo(QStringLiteral(KESTRIX_BINARY)).isExecutable(),
             "the kestrix executable has not been built: " KESTRIX_BINARY);
}

void TestCommandLine::cleanupTestCase()
{
    FXvfb.Stop();
    FLockedXvfb.Stop();
}

// ---- /file: the batch in the file -------------------------------------------------------------

void TestCommandLine::fileWritesBatch_data()
{
    QTest::addColumn<QByteArray>("settings"); // null: no settings file
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("linePattern"); // one whole line
    QTest::addColumn<bool>("isUtf8");
    QTest::addColumn<QString>("coveredPool"); // when not empty, every one of these occurs

    const QString Default = PoolClass(DefaultPool);
    const auto Plain = [](const QString& Pool, int Length) {
        return u"%1{%2}"_s.arg(PoolClass(Pool)).arg(Length);
    };

    QTest::addRow("no settings file: design values")
        << QByteArray() << 5 << Plain(DefaultPool, 10) << false << QString();
    QTest::addRow("design values, large batch uses the whole pool")
        << SettingsFile({u"PasswordLength=100"_s, u"NumberOfPasswords=100"_s}) << 100
        << Plain(DefaultPool, 100) << false << DefaultPool;
    QTest::addRow("lower letters with similar characters")
        << SettingsFile({u"PasswordLength=50"_s, u"NumberOfPasswords=40"_s, u"UseUpperLetters=0"_s,
                         u"UseDigits=0"_s, u"NoSimilarChars=0"_s})
        << 40 << Plain(LowerLetters, 50) << false << LowerLetters;
    QTest::addRow("upper letters without similar characters keep L")
        << SettingsFile({u"PasswordLength=50"_s, u"NumberOfPasswords=40"_s, u"UseLowerLetters=0"_s,
                         u"UseDigits=0"_s})
        << 40 << Plain(u"ABCDEFGHJKLMNPQRSTUVWXYZ"_s, 50) << false << u"ABCDEFGHJKLMNPQRSTUVWXYZ"_s;
    QTest::addRow("digits without similar characters")
        << SettingsFile({u"PasswordLength=50"_s, u"NumberOfPasswords=20"_s, u"UseLowerLetters=0"_s,
                         u"UseUpperLetters=0"_s})
        << 20 << Plain(u"23456789"_s, 50) << false << u"23456789"_s;
    QTest::addRow("the word false is no boolean: digits stay on")
        << SettingsFile({u"PasswordLength=50"_s, u"NumberOfPasswords=20"_s, u"UseLowerLetters=0"_s,
                         u"UseUpperLetters=0"_s, u"UseDigits=false"_s, u"NoSimilarChars=0"_s})
        << 20 << Plain(u"1234567890"_s, 50) << false << u"1234567890"_s;
    QTest::addRow("custom characters are not filtered")
        << SettingsFile({u"PasswordLength=50"_s, u"NumberOfPasswords=20"_s, u"UseLowerLetters=0"_s,
                         u"UseUpperLetters=0"_s, u"UseDigits=0"_s, u"UseCustomChars=1"_s,
                         u"CustomChars=1iIl0oO"_s})
        << 20 << Plain(u"1iIl0oO"_s, 50) << false << u"1iIl0oO"_s;
    QTest::addRow("custom characters without their flag key are used")
        << SettingsFile({u"PasswordLength=30"_s, u"NumberOfPasswords=10"_s, u"UseLowerLetters=0"_s,
                         u"UseUpperLetters=0"_s, u"UseDigits=0"_s, u"CustomChars=x=y"_s})
        << 10 << Plain(u"x=y"_s, 30) << false << u"x=y"_s;
    QTest::addRow("custom characters with their flag off are ignored")
        << SettingsFile({u"PasswordLength=50"_s, u"NumberOfPasswords=40"_s, u"UseUpperLetters=0"_s,
                         u"UseDigits=0"_s, u"NoSimilarChars=0"_s, u"UseCustomChars=0"_s,
                         u"CustomChars=\u00E9"_s})
        << 40 << Plain(LowerLetters, 50) << false << LowerLetters;
    QTest::addRow("custom character above 127 gives UTF-8")
        << SettingsFile({u"PasswordLength=100"_s, u"NumberOfPasswords=30"_s, u"UseUpperLetters=0"_s,
                         u"UseDigits=0"_s, u"NoSimilarChars=0"_s, u"UseCustomChars=1"_s,
                         u"CustomChars=\u00E9\u20AC"_s})
        << 30 << Plain(LowerLetters + u"\u00E9\u20AC"_s, 100) << true
        << LowerLetters + u"\u00E9\u20AC"_s;

    QTest::addRow("length above 1000 held at 1000")
        << SettingsFile({u"PasswordLength=5000"_s, u"NumberOfPasswords=3"_s}) << 3
        << Plain(DefaultPool, 1000) << false << QString();
    QTest::addRow("count above 1000 held at 1000")
        << SettingsFile({u"PasswordLength=2"_s, u"NumberOfPasswords=5000"_s}) << 1000
        << Plain(DefaultPool, 2) << false << QString();
    QTest::addRow("largest batch")
        << SettingsFile({u"PasswordLength=1000"_s, u"NumberOfPasswords=1000"_s}) << 1000
        << Plain(DefaultPool, 1000) << false << DefaultPool;
    QTest::addRow("length 0 held at 1") << SettingsFile({u"PasswordLength=0"_s}) << 5
                                        << Plain(DefaultPool, 1) << false << QString();
    QTest::addRow("negative length held at 1") << SettingsFile({u"PasswordLength=-3"_s}) << 5
                                               << Plain(DefaultPool, 1) << false << QString();
    QTest::addRow("unreadable length keeps 10") << SettingsFile({u"PasswordLength=abc"_s}) << 5
                                                << Plain(DefaultPool, 10) << false << QString();
    QTest::addRow("hexadecimal length 0x20") << SettingsFile({u"PasswordLength=0x20"_s}) << 5
                                             << Plain(DefaultPool, 32) << false << QString();
    QTest::addRow("hexadecimal length $1F") << SettingsFile({u"PasswordLength=$1F"_s}) << 5
                                            << Plain(DefaultPool, 31) << false << QString();
    QTest::addRow("key names in another case")
        << SettingsFile({u"passwordlength=7"_s, u"NUMBEROFPASSWORDS=2"_s}) << 2
        << Plain(DefaultPool, 7) << false << QString();
    QTest::addRow("a key given twice: the later counts")
        << SettingsFile({u"PasswordLength=7"_s, u"PasswordLength=9"_s}) << 5
        << Plain(DefaultPool, 9) << false << QString();
    QTest::addRow("two General sections: only the last counts")
        << QByteArray(Utf8Mark + "[General]\r\nPasswordLength=7\r\n[General]\r\nNumberOfPasswords="
                                 "2\r\n")
        << 2 << Plain(DefaultPool, 10) << false << QString();
    QTest::addRow("settings without a mark, LF line ends")
        << QByteArray("; a comment\n[Other]\nPasswordLength=3\n[general]\n  PasswordLength = 12  "
                      "\nNumberOfPasswords=4\n")
        << 4 << Plain(DefaultPool, 12) << false << QString();

    QTest::addRow("custom format 4-*-4")
        << SettingsFile({u"UseCustomFormat=1"_s, u"CustomFormat=4-*-4"_s}) << 5
        << u"%1{4}-%1{2}-%1{4}"_s.arg(Default) << false << QString();
    QTest::addRow("custom format {8-4-4-4-12}")
        << SettingsFile(
               {u"PasswordLength=32"_s, u"UseCustomFormat=1"_s, u"CustomFormat={8-4-4-4-12}"_s})
        << 5 << u"\\{%1{8}-%1{4}-%1{4}-%1{4}-%1{12}\\}"_s.arg(Default) << false << QString();
    QTest::addRow("custom format without its flag key is not used")
        << SettingsFile({u"CustomFormat=4-*-4"_s}) << 5 << Plain(DefaultPool, 10) << false
        << QString();
    QTest::addRow("template above 127 gives UTF-8")
        << SettingsFile({u"UseCustomFormat=1"_s, u"CustomFormat=4\u00E9*"_s}) << 5
        << u"%1{4}\u00E9%1{6}"_s.arg(Default) << true << QString();
    QTest::addRow("template above 127 not in use stays ASCII")
        << SettingsFile({u"UseCustomFormat=0"_s, u"CustomFormat=4\u00E9*"_s}) << 5
        << Plain(DefaultPool, 10) << false << QString();
    QTest::addRow("template of literals only")
        << SettingsFile({u"UseCustomFormat=1"_s, u"CustomFormat=ab~cd"_s}) << 5 << u"ab~cd"_s
        << false << QString();
}

void TestCommandLine::fileWritesBatch()
{
    QFETCH(QByteArray, settings);
    QFETCH(int, count);
    QFETCH(QString, linePattern);
    QFETCH(bool, isUtf8);
    QFETCH(QString, coveredPool);

    TSandbox Box;
    QVERIFY(Box.IsValid());
    QVERIFY(Box.SetSettings(settings));

    const TRun Run = Box.Run({u"/file"_s, u"out.txt"_s});
    VERIFY_QUIET_RUN(Run);
    VERIFY_SANDBOX_CLEAN(Box);
    QCOMPARE(Entries(Box.Cwd()), QStringList{u"out.txt"_s});

    QByteArray Bytes = ReadAll(Box.InCwd(u"out.txt"_s));
    QString Text;
    if (isUtf8) {
        QVERIFY2(Bytes.startsWith(Utf8Mark), "the UTF-8 file lacks its mark");
        Bytes.remove(0, Utf8Mark.size());
        QStringDecoder Decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        Text = Decoder(Bytes);
        QVERIFY2(!Decoder.hasError(), "the file is not valid UTF-8");
        QVERIFY2(!IsAsciiBytes(Bytes), "a UTF-8 batch without any character above 127");
    } else {
        QVERIFY2(IsAsciiBytes(Bytes), "an ASCII batch with a byte above 127 (or a mark)");
        Text = QString::fromLatin1(Bytes);
    }

    QVERIFY2(!Text.endsWith(u'\n') && !Text.endsWith(u'\r'), "line break after the last password");
    const QStringList Lines = Text.split(u"\r\n"_s);
    QCOMPARE(Lines.size(), count);
    const QRegularExpression Line(QRegularExpression::anchoredPattern(linePattern));
    QVERIFY(Line.isValid());
    for (const QString& Password : Lines)
        QVERIFY2(Line.match(Password).hasMatch(), qPrintable(u"line \"%1\""_s.arg(Password)));

    if (!coveredPool.isEmpty()) {
        QSet<QChar> Used;
        for (QChar C : Text)
            if (C != u'\r' && C != u'\n')
                Used.insert(C);
        QSet<QChar> Expected;
        for (QChar C : coveredPool)
            Expected.insert(C);
        QCOMPARE(Used, Expected);
    }
}

void TestCommandLine::fileExactBytes_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("expected");

    // One pool character makes the batch known to the byte.
    const auto OneChar = [](const QString& Char, int Length, int Count) {
        return SettingsFile({u"PasswordLength=%1"_s.arg(Length),
                             u"NumberOfPasswords=%1"_s.arg(Count), u"UseLowerLetters=0"_s,
                             u"UseUpperLetters=0"_s, u"UseDigits=0"_s, u"UseCustomChars=1"_s,
                             u"CustomChars="_s + Char});
    };
    const QStringList File = {u"/file"_s, u"out.txt"_s};

    QTest::addRow("ASCII: no mark, CR LF between, none after")
        << OneChar(u"x"_s, 4, 3) << File << QByteArray("xxxx\r\nxxxx\r\nxxxx");
    QTest::addRow("one password, no line break")
        << OneChar(u"x"_s, 4, 1) << File << QByteArray("xxxx");
    QTest::addRow("UTF-8: mark, then the text")
        << OneChar(u"\u00E9"_s, 3, 2) << File
        << QByteArray(Utf8Mark + "\xC3\xA9\xC3\xA9\xC3\xA9\r\n\xC3\xA9\xC3\xA9\xC3\xA9");
    QTest::addRow("character outside the BMP stays whole")
        << OneChar(u"\U0001F600"_s, 1, 2) << File
        << QByteArray(Utf8Mark + "\xF0\x9F\x98\x80\r\n\xF0\x9F\x98\x80");
    QTest::addRow("empty template: every password empty, empty ASCII file")
        << SettingsFile({u"UseCustomFormat=1"_s, u"CustomFormat="_s}) << File << QByteArray("");
    QTest::addRow("switch in capitals")
        << OneChar(u"x"_s, 2, 2) << QStringList{u"/FILE"_s, u"out.txt"_s} << QByteArray("xx\r\nxx");
    QTest::addRow("switch in mixed case")
        << OneChar(u"x"_s, 2, 2) << QStringList{u"/File"_s, u"out.txt"_s} << QByteArray("xx\r\nxx");
    QTest::addRow("switch in odd case")
        << OneChar(u"x"_s, 2, 2) << QStringList{u"/fILe"_s, u"out.txt"_s} << QByteArray("xx\r\nxx");
    QTest::addRow("third parameter ignored")
        << OneChar(u"x"_s, 2, 2) << QStringList{u"/file"_s, u"out.txt"_s, u"extra.txt"_s}
        << QByteArray("xx\r\nxx");
    QTest::addRow("third parameter that is a switch ignored")
        << OneChar(u"x"_s, 2, 2) << QStringList{u"/file"_s, u"out.txt"_s, u"/clipboard"_s}
        << QByteArray("xx\r\nxx");
}

void TestCommandLine::fileExactBytes()
{
    QFETCH(QByteArray, settings);
    QFETCH(QStringList, args);
    QFETCH(QByteArray, expected);

    TSandbox Box;
    QVERIFY(Box.IsValid());
    QVERIFY(Box.SetSettings(settings));

    const TRun Run = Box.Run(args);
    VERIFY_QUIET_RUN(Run);
    VERIFY_SANDBOX_CLEAN(Box);
    QCOMPARE(Entries(Box.Cwd()), QStringList{u"out.txt"_s});
    QCOMPARE(ReadAll(Box.InCwd(u"out.txt"_s)), expected);
}

void TestCommandLine::fileNames_data()
{
    QTest::addColumn<QString>("name");    // %CWD% and %ROOT% stand for the folders
    QTest::addColumn<QString>("written"); // relative to the current directory

    QTest::addRow("relative name") << u"out.txt"_s << u"out.txt"_s;
    QTest::addRow("relative name in a subfolder") << u"sub/out.txt"_s << u"sub/out.txt"_s;
    QTest::addRow("dot and dot-dot") << u"./sub/../sub/./out.txt"_s << u"sub/out.txt"_s;
    QTest::addRow("name with spaces") << u"my passwords.txt"_s << u"my passwords.txt"_s;
    QTest::addRow("name above 127")
        << u"mots de passe \u00E9t\u00E9.txt"_s << u"mots de passe \u00E9t\u00E9.txt"_s;
    QTest::addRow("absolute name") << u"%CWD%/sub/abs.txt"_s << u"sub/abs.txt"_s;
    QTest::addRow("name without extension") << u"passwords"_s << u"passwords"_s;
}

void TestCommandLine::fileNames()
{
    QFETCH(QString, name);
    QFETCH(QString, written);

    TSandbox Box;
    QVERIFY(Box.IsValid());
    QVERIFY(Box.SetSettings(OnlyCustomChars(u"z"_s, 3, 2)));
    QVERIFY(QDir(Box.Cwd()).mkdir(u"sub"_s));
    name.replace(u"%CWD%"_s, Box.Cwd()).replace(u"%ROOT%"_s, Box.Root());

    const TRun Run = Box.Run({u"/file"_s, name});
    VERIFY_RUN(Run, 0);
    QCOMPARE(Run.Err, QByteArray());
    VERIFY_SANDBOX_CLEAN(Box);
    QCOMPARE(ReadAll(Box.InCwd(written)), QByteArray("zzz\r\nzzz"));
    QStringList Expected = {written.section(u'/', 0, 0)};
    if (!Expected.contains(u"sub"_s))
        Expected << u"sub"_s;
    Expected.sort();
    QCOMPARE(Entries(Box.Cwd()), Expected);
}

void TestCommandLine::fileReplacesLongerFile()
{
    TSandbox Box;
    QVERIFY(Box.IsValid());
    QVERIFY(Box.SetSettings(OnlyCustomChars(u"q"_s, 3, 2)));
    QVERIFY(WriteAll(Box.InCwd(u"out.txt"_s), QByteArray(100000, 'Z') + "\r\n"));

    const TRun Run = Box.Run({u"/file"_s, u"out.txt"_s});
    VERIFY_RUN(Run, 0);
    QCOMPARE(ReadAll(Box.InCwd(u"out.txt"_s)), QByteArray("qqq\r\nqqq"));
    VERIFY_SANDBOX_CLEAN(Box);
}

void TestCommandLine::fileToStandardOutput()
{
    // "kestrix /file /dev/stdout | ..." hands the batch down the pipe.
    TSandbox Box;
    QVERIFY(Box.IsValid());
    QVERIFY(Box.SetSettings(OnlyCustomChars(u"s"_s, 4, 3)));
    const TRun Run = Box.Run({u"/file"_s, u"/dev/stdout"_s});
    VERIFY_RUN(Run, 0);
    QCOMPARE(Run.Out, QByteArray("ssss\r\nssss\r\nssss"));
    QCOMPARE(Run.Err, QByteArray());
    QCOMPARE(Entries(Box.Cwd()), QStringList());
    VERIFY_SANDBOX_CLEAN(Box);
}

void TestCommandLine::fileToOwnDescriptorThroughShell_data()
{
    QTest::addColumn<QString>("script"); // %K is the executable
    QTest::addColumn<QByteArray>("expected");
    const QByteArray Batch("ssss\r\nssss\r\nssss");
    QTest::addRow("appended to a log")
        << u"%K /file /dev/stdout >> log.txt"_s << "earlier line\n" + Batch;
    QTest::addRow("between the shell's own lines")
        << u"{ echo header; %K /file /dev/stdout; echo footer; } > log.txt"_s
        << "header\n" + Batch + "footer\n";
    QTest::addRow("standard error, appended")
        << u"%K /file /dev/stderr 2>> log.txt"_s << "earlier line\n" + Batch;
    QTest::addRow("/dev/fd/3, appended")
        << u"%K /file /dev/fd/3 3>> log.txt"_s << "earlier line\n" + Batch;
}

void TestCommandLine::fileToOwnDescriptorThroughShell()
{
    // A name of one of the process's own descriptors is written through it:
    // what the shell opened keeps its earlier lines and gets the batch in
    // its place, and no new file is renamed over it.
    QFETCH(QString, script);
    QFETCH(QByteArray, expected);
    TSandbox Box;
    QVERIFY(Box.IsValid());
    QVERIFY(Box.SetSettings(OnlyCustomChars(u"s"_s, 4, 3)));
    const QString Log = Box.InCwd(u"log.txt"_s);
    QVERIFY(WriteAll(Log, "earlier line\n"));
    struct stat Before;
    QCOMPARE(::stat(QFile::encodeName(Log).constData(), &Before), 0);
    const TRun Run =
        RunProcess(u"/bin/sh"_s, {u"-c"_s, QString(script).replace(u"%K"_s, Box.Exe())}, Box.Cwd(),
                   ChildEnvironment());
    VERIFY_RUN(Run, 0);
    QCOMPARE(ReadAll(Log), expected);
    struct stat After;
    QCOMPARE(::stat(QFile::encodeName(Log).constData(), &After), 0);
    QCOMPARE(After.st_ino, Before.st_ino);
    QCOMPARE(Entries(Box.Cwd()), QStringList{u"log.txt"_s});
    VERIFY_SANDBOX_CLEAN(Box);
}

void TestCommandLine::injectedFaultsNameFileAndReason_data()
{
    QTest::addColumn<QString>("fault"); // strace's -e inject=...
    QTest::addColumn<int>("error");
    QTest::addRow("fsync fails with EIO") << u"fsync:error=EIO"_s << EIO;
    QTest::addRow("fsync finds the disk full") << u"fsync:error=ENOSPC"_s << ENOSPC;
    // %N: the close of the new file, the last one before the rename.
    QTest::addRow("close fails with EIO") << u"close:error=EIO:when=%N"_s << EIO;
}

void TestCommandLine::injectedFaultsNameFileAndReason()
{
    // A failure the disk reports late, at fsync, is a write error like any
    // other: it names the file and the reason, and the old file stays.
    QFETCH(QString, fault);
    QFETCH(int, error);
    if (QStandardPaths::findExecutable(u"strace"_s).isEmpty())
        QSKIP("strace is not installed (scripts/install-deps.sh test)");
    TSandbox Box;
    QVERIFY(Box.IsValid());
    QVERIFY(Box.SetSettings(OnlyCustomChars(u"s"_s, 4, 3)));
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

void TestCommandLine::withoutProcFileSystem()
{
    // With no /proc the executable cannot learn its own path. It must say so
    // and stop, and never take the settings from a relative ".ini" in the
    // current folder. The loader cannot expand $ORIGIN then either, so the
    // libraries are named for it here.
    TSandbox Box;
    QVERIFY(Box.IsValid());
    QVERIFY(Box.SetSettings(SettingsFile({u"PasswordLength=8"_s})));
    const QString Planted = Box.InCwd(u".ini"_s);
    QVERIFY(WriteAll(Planted, "[General]\r\nPasswordLength=33\r\n"));
    QProcessEnvironment Env = ChildEnvironment();
    Env.insert(u"LD_LIBRARY_PATH"_s, QFileInfo(QStringLiteral(KESTRIX_CORE_LIBRARY)).path());
    QStringList Unshare{u"--mount"_s};
    if (::geteuid() != 0)
        Unshare.prepend(u"--map-root-user"_s);
    const TRun Run = RunProcess(
        u"unshare"_s,
        Unshare + QStringList{u"sh"_s, u"-c"_s,
                              u"mount -t tmpfs none /proc || exit 99; exec \"$0\" /file out.txt"_s,
                              Box.Exe()},
        Box.Cwd(), Env);
    if (Run.ExitCode == 99 || (Run.Finished && Run.ExitCode == 1 && Run.Err.startsWith("unshare")))
        QSKIP(("no mount namespace with an empty /proc here: " + Run.Err).constData());
    VERIFY_RUN(Run, 1);
    QCOMPARE(QString::fromUtf8(Run.Err),
             u"Kestrix cannot find its own path: %1\n"_s.arg(SystemText(ENOENT)));
    QCOMPARE(Entries(Box.Cwd()), QStringList{u".ini"_s});
    VERIFY_SANDBOX_CLEAN(Box);
}

void TestCommandLine::fileNameNotValidUtf8()
{
    // The name arrives as bytes; bytes that are not UTF-8 name their file
    // all the same, never a file named with U+FFFD.
    TSandbox Box;
    QVERIFY(Box.IsValid());
    QVERIFY(Box.SetSettings(OnlyCustomChars(u"n"_s, 3, 2)));
    const QByteArray Cwd = QFile::encodeName(Box.Cwd());
    const QByteArray Name = "\xff\xfe-latin1-\xe9.txt";
    const TAtScopeExit RemoveFile([&] { ::unlink((Cwd + '/' + Name).constData()); });

    // QProcess passes its arguments as text; printf makes the bytes.
    const QString Script =
        QString::fromUtf8(R"sh(exec "$0" /file "$(printf '\377\376-latin1-\351.txt')")sh");
    const TRun Run =
        RunProcess(u"/bin/sh"_s, {u"-c"_s, Script, Box.Exe()}, Box.Cwd(), ChildEnvironment());
    VERIFY_QUIET_RUN(Run);
    QCOMPARE(NativeEntries(Cwd), QList<QByteArray>{Name});
    QCOMPARE(ReadAllNative(Cwd + '/' + Name), QByteArray("nnn\r\nnnn"));
    VERIFY_SANDBOX_CLEAN(Box);
}

void TestCommandLine::executableInFolderNotValidUtf8()
{
    // The executable's path arrives as bytes too: a folder whose name is not
    // UTF-8 still holds the settings file and the window module beside it.
    QTemporaryDir Temp(QDir::tempPath() + u"/kestrix-e2e-XXXXXX"_s);
    QVERIFY(Temp.isValid());
    const QString Top = QFileInfo(Temp.path()).canonicalFilePath();
    const QByteArray Staging = QFile::encodeName(Top) + "/staging";
    const QByteArray Folder = QFile::encodeName(Top) + "/tools-\xff\xe9";
    const QString Exe = QFile::decodeName(Folder + "/bin/kestrix");
    QVERIFY(CopyKestrix(Top + u"/staging/bin/kestrix"_s, WorldExecutable));
    QCOMPARE(::rename(Staging.constData(), Folder.constData()), 0);
    const TAtScopeExit Restore([&] {
        for (qint64 Pid : ProcessesOf(Exe))
            ::kill(static_cast<pid_t>(Pid), SIGKILL);
        // Back to a name the temporary folder can remove.
        ::rename(Folder.constData(), Staging.constData());
    });
    const QByteArray Settings = OnlyCustomChars(u"u"_s, 5, 2);
    QVERIFY(WriteAllNative(Folder + "/bin/kestrix.ini", Settings));
    // QProcess takes the program as text; a link's target keeps the bytes,
    // and /proc/self/exe names the target.
    const QString Link = Top + u"/kestrix"_s;
    QCOMPARE(::symlink((Folder + "/bin/kestrix").constData(), QFile::encodeName(Link).constData()),
             0);

    const TRun Run = RunProcess(Link, {u"/file"_s, u"out.txt"_s}, Top, ChildEnvironment());
    VERIFY_QUIET_RUN(Run);
    QCOMPARE(ReadAll(Top + u"/out.txt"_s), QByteArray("uuuuu\r\nuuuuu"));

    // The clipboard needs the window module.
    QVERIFY2(!RequireXvfb().isEmpty(), "Xvfb could not be started");
    QVERIFY(TakeClipboard("before"));
    const TRun Clipboard = RunProcess(Link, {u"/clipboard"_s}, Top, DisplayEnvironment());
    VERIFY_QUIET_RUN(Clipboard);
    QCOMPARE(ReadClipboard(), QByteArray("uuuuu\r\nuuuuu"));
    QVERIFY(TakeClipboard("after"));
    QTRY_VERIFY_WITH_TIMEOUT(ProcessesOf(Exe).isEmpty(), 10000);
    QCOMPARE(ReadAllNative(Folder + "/bin/kestrix.ini"), Settings);
}

void TestCommandLine::fileCreatedForOwnerOnly_data()
{
    QTest::addColumn<int>("mask");
    QTest::addRow("umask 022") << 022;
    QTest::addRow("umask 000") << 0;
    QTest::addRow("umask 077") << 077;
}

void TestCommandLine::fileCreatedForOwnerOnly()
{
    QFETCH(int, mask);

    TSandbox Box;
    QVERIFY(Box.IsValid());
    const mode_t Previous = ::umask(static_cast<mode_t>(mask));
    const TRun Run = Box.Run({u"/file"_s, u"out.txt"_s});
    ::umask(Previous);
    VERIFY_RUN(Run, 0);

    struct stat Info;
    QCOMPARE(::stat(QFile::encodeName(Box.InCwd(u"out.txt"_s)).constData(), &Info), 0);
    QCOMPARE(Info.st_mode & 07777, mode_t(0600));
}

// /file shows nothing, so it must not need (or touch) a display of any kind.
void TestCommandLine::fileNeedsNoDisplay_data()
{
    QTest::addColumn<QString>("display"); // "xvfb": the test's own server; "dead": none
    QTest::addColumn<QString>("wayland");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("writes");

    const QStringList File = {u"/file"_s, u"out.txt"_s};
    QTest::addRow("no display") << QString() << QString() << File << true;
    QTest::addRow("X display without a server") << u"dead"_s << QString() << File << true;
    QTest::addRow("Wayland display without a server")
        << QString() << u"kestrix-test-no-such-socket"_s << File << true;
    QTest::addRow("live X display") << u"xvfb"_s << QString() << File << true;
    QTest::addRow("unrecognised switch, X display without a server")
        << u"dead"_s << QString() << QStringList{u"/help"_s, u"out.txt"_s} << false;
}

void TestCommandLine::fileNeedsNoDisplay()
{
    QFETCH(QString, display);
    QFETCH(QString, wayland);
    QFETCH(QStringList, args);
    QFETCH(bool, writes);

    QProcessEnvironment Env;
    if (display == u"xvfb"_s) {
        QVERIFY2(!RequireXvfb().isEmpty(), "Xvfb could not be started");
        Env = DisplayEnvironment();
    } else {
        if (display == u"dead"_s)
            display = u":%1"_s.arg(UnusedXDisplayNumber());
        Env = ChildEnvironment(display, wayland);
    }

    TSandbox Box;
    QVERIFY(Box.IsValid());
    QVERIFY(Box.SetSettings(OnlyCustomChars(u"k"_s, 3, 2)));
    const TRun Run = Box.Run(args, Env);
    VERIFY_QUIET_RUN(Run);
    VERIFY_SANDBOX_CLEAN(Box);
    if (writes)
        QCOMPARE(ReadAll(Box.InCwd(u"out.txt"_s)), QByteArray("kkk\r\nkkk"));
    else
        QCOMPARE(Entries(Box.Cwd()), QStringList());
}

// The random block is locked in memory where the limits allow; where they
// allow nothing, the batch is drawn all the same.
void TestCommandLine::fileWithoutLockableMemory()
{
    TSandbox Box;
    QVERIFY(Box.IsValid());
    QVERIFY2(!QStandardPaths::findExecutable(u"prlimit"_s).isEmpty(), "prlimit is needed");
    QVERIFY2(::geteuid() != 0 || !QStandardPaths::findExecutable(u"setpriv"_s).isEmpty(),
             "setpriv is needed to run the copy as an unprivileged user");
    // Root may lock memory beyond any limit: the copy runs as nobody then, in
    // a current directory of its own.
    if (::geteuid() == 0)
        QCOMPARE(::chown(QFile::encodeName(Box.Cwd()).constData(), UnprivilegedId, UnprivilegedId),
                 0);
    const auto [Program, Args] = AsUnprivileged(Box.Exe(), {u"/file"_s, u"out.txt"_s});
    const TRun Run = RunProcess(u"prlimit"_s, QStringList{u"--memlock=0:0"_s, Program} + Args,
                                Box.Cwd(), ChildEnvironment());
    VERIFY_QUIET_RUN(Run);
    const QStringList Lines = QString::fromUtf8(ReadAll(Box.InCwd(u"out.txt"_s))).split(u"\r\n"_s);
    QCOMPARE(Lines.size(), 5);
    const QRegularExpression Line(
        QRegularExpression::anchoredPattern(PoolClass(DefaultPool) + u"{10}"_s));
    for (const QString& Password : Lines)
        QVERIFY2(Line.match(Password).hasMatch(), qPrintable(u"line \"%1\""_s.arg(Password)));
    VERIFY_SANDBOX_CLEAN(Box);
}

// ---- Empty arguments ----------------------------------------------------------------------------

// A lone pair of double quotes gives no parameter, so each of these runs as
// the same command line without its empty arguments.
void TestCommandLine::emptyArgumentsAreNoParameters_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("same"); // the command line it must behave as

    const QString E;
    const QString Out = u"out.txt"_s;
    const QStringList File = {u"/file"_s, Out};
    QTest::addRow("alone") << QStringList{E} << QStringList();
    QTest::addRow("two of them") << QStringList{E, E} << QStringList();
    QTest::addRow("between switch and name") << QStringList{u"/file"_s, E, Out} << File;
    QTest::addRow("before the switch") << QStringList{E, u"/file"_s, Out} << File;
    QTest::addRow("after the name") << QStringList{u"/file"_s, Out, E} << File;
    QTest::addRow("everywhere") << QStringList{E, u"/FILE"_s, E, E, Out, E}
                                << QStringList{u"/FILE"_s, Out};
    QTest::addRow("before an unrecognised switch")
        << QStringList{E, u"/help"_s, Out} << QStringList{u"/help"_s, Out};
    QTest::addRow("as the only file name") << QStringList{u"/file"_s, E} << QStringList{u"/file"_s};
}

void TestCommandLine::emptyArgumentsAreNoParameters()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, same);

    TSandbox Expected;
    QVERIFY(Expected.IsValid());
    QVERIFY(Expected.SetSettings(OnlyCustomChars(u"e"_s, 3, 2)));
    const TRun Want = Expected.Run(same);
    QVERIFY2(Want.Finished && !Want.Crashed, qPrintable(Describe(Want)));

    TSandbox Box;
    QVERIFY(Box.IsValid());
    QVERIFY(Box.SetSettings(OnlyCustomChars(u"e"_s, 3, 2)));
    const TRun Run = Box.Run(args);
    VERIFY_RUN(Run, Want.ExitCode);
    QCOMPARE(Run.Out, Want.Out);
    // Paths in a message name the sandbox of the run.
    QCOMPARE(QString::fromUtf8(Run.Err),
             QString::fromUtf8(Want.Err).replace(Expected.Cwd(), Box.Cwd()));
    QCOMPARE(Entries(Box.Cwd()), Entries(Expected.Cwd()));
    // One pool character: a written batch is known to the byte.
    for (const QString& Name : Entries(Expected.Cwd()))
        QCOMPARE(ReadAll(Box.InCwd(Name)), QByteArray("eee\r\neee"));
    VERIFY_SANDBOX_CLEAN(Box);
}

// With a display, a command line of nothing but "" is an interactive start.
void TestCommandLine::emptyArgumentOpensWindow()
{
    QVERIFY2(!RequireXvfb().isEmpty(), "Xvfb could not be started");
    TSandbox Box;
    QVERIFY(Box.IsValid());
    QVERIFY(Box.SetSettings(SettingsFile({u"PasswordLength=9"_s})));
    TStartedKestrix Kestrix;
    QVERIFY(Kestrix.Start(Box.Exe(), {QString()}, Box.Cwd(), DisplayEnvironment()));

    const QString Window = WaitForWindow(u"Kestrix"_s);
    QVERIFY2(!Window.isEmpty(), qPrintable(u"the main window did not open; "_s + StateOf(Kestrix)));
    QVERIFY(PressKeys(Window, u"alt+F4"_s));
    QVERIFY2(Kestrix.state() == QProcess::NotRunning || Kestrix.waitForFinished(15000),
             "still running after Alt+F4");
    QCOMPARE(Kestrix.exitStatus(), QProcess::NormalExit);
    QCOMPARE(Kestrix.exitCode(), 0);
    QCOMPARE(Kestrix.readAllStandardError(), QByteArray());
    // Closed as an interactive window: the close query stored the options.
    QCOMPARE(ReadAll(Box.SettingsPath()), WrittenSettings({{"PasswordLength", "9"}}));
    QCOMPARE(Entries(Box.Cwd()), QStringList());
}

// ---- Other first parameters, and the settings file --------------------------------------------

void TestCommandLine::unrecognisedSwitchEndsSilently_data()
{
    QTest::addColumn<QStringList>("args");

    const QString Out = u"out.txt"_s;
    QTest::addRow("-file") << QStringList{u"-file"_s, Out};
    QTest::addRow("/help") << QStringList{u"/help"_s, Out};
    // The empty argument is no parameter: "out.txt" is parameter 1.
    QTest::addRow("empty text") << QStringList{QString(), Out};
    QTest::addRow("/filex") << QStringList{u"/filex"_s, Out};
    QTest::addRow("/fil") << QStringList{u"/fil"_s, Out};
    QTest::addRow("file without slash") << QStringList{u"file"_s, Out};
    QTest::addRow("//file") << QStringList{u"//file"_s, Out};
    QTest::addRow("backslash") << QStringList{u"\\file"_s, Out};
    QTest::addRow("leading space") << QStringList{u" /file"_s, Out};
    QTest::addRow("trailing space") << QStringList{u"/file "_s, Out};
    QTest::addRow("/clipboards") << QStringList{u"/clipboards"_s};
    QTest::addRow("/clip") << QStringList{u"/clip"_s};
    QTest::addRow("switch as second parameter") << QStringList{Out, u"/file"_s, Out};
    // Only ASCII letters match regardless of case.
    QTest::addRow("dotless i") << QStringList{u"/f\u0131le"_s, Out};
    QTest::addRow("dotted capital I") << QStringList{u"/F\u0130LE"_s, Out};
    QTest::addRow("fullwidth letters") << QStringList{u"/\uFF46\uFF49\uFF4C\uFF45"_s, Out};
}

void TestCommandLine::unrecognisedSwitchEndsSilently()
{
    QFETCH(QStringList, args);

    TSandbox Box;
    QVERIFY(Box.IsValid());
    QVERIFY(Box.SetSettings(SettingsFile({u"PasswordLength=12"_s})));

    const TRun Run = Box.Run(args);
    VERIFY_QUIET_RUN(Run);
    QCOMPARE(Entries(Box.Cwd()), QStringList());
    VERIFY_SANDBOX_CLEAN(Box);
}

void TestCommandLine::settingsFileUntouched_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");

    // Not as the program would write it: another section, comments, spacing,
    // LF line ends, no mark, keys in another order and case.
    const QByteArray Odd("; hand-edited\n[Other]\nKey=Value\n\n[general]\n"
                         "numberofpasswords = 3\nCustomChars= a=b \nPasswordLength=0x0C\n"
                         "UseCustomFormat=1\nCustomFormat=2-*\n");
    const QByteArray Design = DefaultSettingsFile;
    const QByteArray EmptyPool =
        SettingsFile({u"UseLowerLetters=0"_s, u"UseUpperLetters=0"_s, u"UseDigits=0"_s});

    const struct
    {
        const char* Name;
        QStringList Args;
        int ExitCode;
    } Runs[] = {
        {"/file", {u"/file"_s, u"out.txt"_s}, 0},
        {"/FILE with a third parameter", {u"/FILE"_s, u"out.txt"_s, u"x"_s}, 0},
        {"/help", {u"/help"_s}, 0},
        {"empty first parameter", {QString()}, 1},
        {"empty parameters around /file", {QString(), u"/file"_s, QString(), u"out.txt"_s}, 0},
        {"/file without a name", {u"/file"_s}, 1},
        {"/clipboard without a display", {u"/clipboard"_s}, 1},
        {"no parameters without a display", {}, 1},
    };
    for (const auto& Run : Runs) {
        QTest::addRow("%s, hand-edited file", Run.Name) << Odd << Run.Args << Run.ExitCode;
        QTest::addRow("%s, file of design values", Run.Name) << Design << Run.Args << Run.ExitCode;
        QTest::addRow("%s, no file", Run.Name) << QByteArray() << Run.Args << Run.ExitCode;
    }
    QTest::addRow("/file, empty pool") << EmptyPool << QStringList{u"/file"_s, u"out.txt"_s} << 0;
}

void TestCommandLine::settingsFileUntouched()
{
    QFETCH(QByteArray, settings);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);

    TSandbox Box;
    QVERIFY(Box.IsValid());
    QVERIFY(Box.SetSettings(settings));
    const TRun Run = Box.Run(args);
    VERIFY_RUN(Run, exitCode);
    VERIFY_SANDBOX_CLEAN(Box);
}

// ---- Messages without a display ---------------------------------------------------------------

void TestCommandLine::emptyPool_data()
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

void TestCommandLine::emptyPool()
{
    QFETCH(QByteArray, settings);

    TSandbox Box;
    QVERIFY(Box.IsValid());
    QVERIFY(Box.SetSettings(settings));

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

void TestCommandLine::commandLineErrors_data()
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

void TestCommandLine::commandLineErrors()
{
    QFETCH(QStringList, args);
    QFETCH(QString, detail);
    QFETCH(bool, isPattern);

    TSandbox Box;
    QVERIFY(Box.IsValid());
    QVERIFY(Box.SetSettings(SettingsFile({u"PasswordLength=8"_s})));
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

// The whole of standard error for the most common mistake, byte for byte.
void TestCommandLine::errorBoxLayout()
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

void TestCommandLine::captionFromExecutableName_data()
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
void TestCommandLine::captionFromExecutableName()
{
    QFETCH(QString, exeName);
    QFETCH(QString, caption);

    TSandbox Box(exeName);
    QVERIFY(Box.IsValid());
    QVERIFY(Box.SetSettings(OnlyCustomChars(u"w"_s, 2, 2)));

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

// A display that cannot be opened is no display: a stale DISPLAY of an SSH
// login, a Wayland name without its compositor, a server that refuses our
// credentials. Each run prints and writes what it would without any display.
void TestCommandLine::displayThatDoesNotAnswer_data()
{
    QTest::addColumn<QString>("display"); // how the display named fails
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QStringList>("args");

    const QByteArray EmptyPool =
        SettingsFile({u"UseLowerLetters=0"_s, u"UseUpperLetters=0"_s, u"UseDigits=0"_s});
    const QByteArray OneChar = OnlyCustomChars(u"d"_s, 3, 2);
    const struct
    {
        const char* Name;
        QByteArray Settings;
        QStringList Args;
    } Runs[] = {
        {"empty pool, /file", EmptyPool, {u"/file"_s, u"out.txt"_s}},
        {"empty pool, /file into a missing folder", EmptyPool, {u"/file"_s, u"nosuch/out.txt"_s}},
        {"/file into a missing folder", OneChar, {u"/file"_s, u"nosuch/out.txt"_s}},
        {"/clipboard", OneChar, {u"/clipboard"_s}},
        {"empty pool, /clipboard", EmptyPool, {u"/clipboard"_s}},
        {"no parameters", OneChar, {}},
    };
    // The row name is built here rather than by addRow's own formatting: GCC's
    // Release optimiser cannot see that the loop's names are never null and
    // warns (-Wformat-overflow) on the "%s" of an inlined vsnprintf.
    const QString Displays[] = {u"no X server"_s, u"no X server over TCP"_s,
                                u"no Wayland compositor"_s, u"X server refuses"_s};
    for (const QString& Display : Displays) {
        for (const auto& Run : Runs)
            QTest::newRow(qPrintable(Display + u", "_s + QLatin1StringView(Run.Name)))
                << Display << Run.Settings << Run.Args;
    }
    QTest::addRow("X server without credentials, empty pool, /file")
        << u"X server without credentials"_s << EmptyPool << QStringList{u"/file"_s, u"out.txt"_s};
}

void TestCommandLine::displayThatDoesNotAnswer()
{
    QFETCH(QString, display);
    QFETCH(QByteArray, settings);
    QFETCH(QStringList, args);

    TSandbox Expected;
    QVERIFY(Expected.IsValid());
    QVERIFY(Expected.SetSettings(settings));
    const TRun Want = Expected.Run(args);
    QVERIFY2(Want.Finished && !Want.Crashed, qPrintable(Describe(Want)));

    // No authority file of the test's user is consulted unless a row names one.
    QProcessEnvironment Env = ChildEnvironment();
    Env.insert(u"XAUTHORITY"_s, FAuthDir.filePath(u"none"_s));
    if (display == u"no X server"_s) {
        Env.insert(u"DISPLAY"_s, u":%1"_s.arg(UnusedXDisplayNumber()));
    } else if (display == u"no X server over TCP"_s) {
        Env.insert(u"DISPLAY"_s, u"127.0.0.1:%1"_s.arg(UnusedXDisplayNumber()));
    } else if (display == u"no Wayland compositor"_s) {
        Env.insert(u"WAYLAND_DISPLAY"_s, u"kestrix-test-no-such-socket"_s);
        Env.insert(u"XDG_RUNTIME_DIR"_s, FRuntimeDir.path());
    } else {
        const QString Locked = RequireLockedXvfb();
        QVERIFY2(!Locked.isEmpty(), "Xvfb with an authority file could not be started");
        Env.insert(u"DISPLAY"_s, Locked);
        if (display == u"X server refuses"_s) {
            const QString Wrong = FAuthDir.filePath(u"wrong"_s);
            QVERIFY(WriteAll(Wrong, XAuthorityEntry("0123456789abcdef")));
            Env.insert(u"XAUTHORITY"_s, Wrong);
        }
    }

    TSandbox Box;
    QVERIFY(Box.IsValid());
    QVERIFY(Box.SetSettings(settings));
    const TRun Run = Box.Run(args, Env);
    VERIFY_RUN(Run, Want.ExitCode);
    QCOMPARE(Run.Out, Want.Out);
    QCOMPARE(QString::fromUtf8(Run.Err),
             QString::fromUtf8(Want.Err).replace(Expected.Cwd(), Box.Cwd()));
    QCOMPARE(Entries(Box.Cwd()), Entries(Expected.Cwd()));
    for (const QString& Name : Entries(Expected.Cwd()))
        QCOMPARE(ReadAll(Box.InCwd(Name)), ReadAll(Expected.InCwd(Name)));
    VERIFY_SANDBOX_CLEAN(Box);
}

// The counterpart of the refusing server: with the cookie on file, the same
// server takes us, and the empty-pool warning is a window there.
void TestCommandLine::lockedDisplayTakesOurCookie()
{
    const QString Locked = RequireLockedXvfb();
    QVERIFY2(!Locked.isEmpty(), "Xvfb with an authority file could not be started");
    // The entry as a local client looks it up: this host, this display.
    const QString ClientFile = FAuthDir.filePath(u"client"_s);
    QVERIFY(WriteAll(ClientFile, XAuthorityEntry(FCookie, Locked.mid(1).toLatin1())));

    TSandbox Box;
    QVERIFY(Box.IsValid());
    QVERIFY(Box.SetSettings(
        SettingsFile({u"UseLowerLetters=0"_s, u"UseUpperLetters=0"_s, u"UseDigits=0"_s})));
    QProcessEnvironment Env = KestrixEnvironment(Locked, FRuntimeDir.path());
    Env.insert(u"XAUTHORITY"_s, ClientFile);
    TStartedKestrix Kestrix;
    QVERIFY(Kestrix.Start(Box.Exe(), {u"/file"_s, u"out.txt"_s}, Box.Cwd(), Env));

    const QProcessEnvironment Tools = FLockedXvfb.ToolEnvironment();
    const QString Warning = ::WaitForWindow(Tools, u"Warning"_s);
    QVERIFY2(!Warning.isEmpty(),
             qPrintable(u"no Warning box appeared on the locked display; "_s + StateOf(Kestrix)));
    QVERIFY(::PressKeys(Tools, Warning, u"Return"_s));
    QVERIFY2(Kestrix.waitForFinished(15000), "still running after the warning was closed");
    QCOMPARE(Kestrix.exitStatus(), QProcess::NormalExit);
    QCOMPARE(Kestrix.exitCode(), 0);
    QCOMPARE(Kestrix.readAllStandardError(), QByteArray());
    QCOMPARE(ReadAll(Box.InCwd(u"out.txt"_s)), Utf8Mark);
    VERIFY_SANDBOX_CLEAN(Box);
}

void TestCommandLine::interactiveStartNeedsDisplay_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addRow("no settings file") << QByteArray();
    QTest::addRow("settings file") << SettingsFile({u"PasswordLength=12"_s});
}

void TestCommandLine::interactiveStartNeedsDisplay()
{
    QFETCH(QByteArray, settings);

    TSandbox Box;
    QVERIFY(Box.IsValid());
    QVERIFY(Box.SetSettings(settings));
    const TRun Run = Box.Run({});
    VERIFY_RUN(Run, 1);
    QCOMPARE(Run.Out, QByteArray());
    QVERIFY2(Run.Err.contains("Kestrix needs a display"), qPrintable(Describe(Run)));
    QVERIFY2(Run.Err.endsWith('\n') && Run.Err.count('\n') == 1, qPrintable(Describe(Run)));
    QCOMPARE(Entries(Box.Cwd()), QStringList());
    VERIFY_SANDBOX_CLEAN(Box);
}

// A listening socket that accepts connections (the kernel does, into its
// backlog) and never answers; closed when it goes.
class TListeningSocket
{
public:
    TListeningSocket() = default;
    ~TListeningSocket()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    TListeningSocket(const TListeningSocket&) = delete;
    TListeningSocket& operator=(const TListeningSocket&) = delete;

    bool ListenLocal(const QString& Path)
    {
        sockaddr_un Address{};
        Address.sun_family = AF_UNIX;
        const QByteArray Name = QFile::encodeName(Path);
        if (Name.size() >= qsizetype(sizeof(Address.sun_path)))
            return false;
        std::memcpy(Address.sun_path, Name.constData(), size_t(Name.size()));
        return Listen(AF_UNIX, reinterpret_cast<const sockaddr*>(&Address), sizeof(Address));
    }
    bool ListenTcp(quint16 Port)
    {
        sockaddr_in Address{};
        Address.sin_family = AF_INET;
        Address.sin_port = htons(Port);
        Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return Listen(AF_INET, reinterpret_cast<const sockaddr*>(&Address), sizeof(Address));
    }

private:
    bool Listen(int Domain, const sockaddr* Address, socklen_t Length)
    {
        FFd = ::socket(Domain, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (FFd >= 0 && ::bind(FFd, Address, Length) == 0 && ::listen(FFd, 8) == 0)
            return true;
        if (FFd >= 0)
            ::close(FFd);
        FFd = -1;
        return false;
    }

    int FFd = -1;
};

// QT_QPA_PLATFORM names the platform the toolkit will use, and so which
// display counts: xcb only DISPLAY, wayland only WAYLAND_DISPLAY, offscreen
// and minimal none at all; of a list, the first that starts. A platform that
// cannot start is "needs a display" and status 1, never the toolkit's abort.
void TestCommandLine::platformVariableDecidesTheDisplay_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("display"); // "none", "dead" or "live"
    QTest::addColumn<bool>("wayland");    // WAYLAND_DISPLAY naming a listening socket
    QTest::addColumn<bool>("opens");
    QTest::addRow("xcb, no display") << u"xcb"_s << u"none"_s << false << false;
    QTest::addRow("xcb, WAYLAND_DISPLAY only") << u"xcb"_s << u"none"_s << true << false;
    QTest::addRow("xcb, DISPLAY of no server") << u"xcb"_s << u"dead"_s << false << false;
    QTest::addRow("xcb, DISPLAY that answers") << u"xcb"_s << u"live"_s << false << true;
    QTest::addRow("xcb with options") << u"xcb:nograb"_s << u"live"_s << false << true;
    QTest::addRow("wayland, DISPLAY only") << u"wayland"_s << u"live"_s << false << false;
    QTest::addRow("wayland;xcb, DISPLAY only") << u"wayland;xcb"_s << u"live"_s << false << true;
    QTest::addRow("offscreen, no display") << u"offscreen"_s << u"none"_s << false << true;
    QTest::addRow("minimal, no display") << u"minimal"_s << u"none"_s << false << true;
    QTest::addRow("a platform not installed")
        << u"kestrix-no-such"_s << u"live"_s << false << false;
}

void TestCommandLine::platformVariableDecidesTheDisplay()
{
    QFETCH(QString, platform);
    QFETCH(QString, display);
    QFETCH(bool, wayland);
    QFETCH(bool, opens);

    QProcessEnvironment Env = KestrixEnvironment({}, FRuntimeDir.path());
    Env.insert(u"QT_QPA_PLATFORM"_s, platform);
    if (display == u"dead") {
        Env.insert(u"DISPLAY"_s, u":%1"_s.arg(UnusedXDisplayNumber()));
    } else if (display == u"live") {
        const QString Live = RequireXvfb();
        QVERIFY2(!Live.isEmpty(), "Xvfb could not be started");
        Env.insert(u"DISPLAY"_s, Live);
    }
    // A socket that takes connections, as a compositor's does.
    TListeningSocket Compositor;
    if (wayland) {
        QFile::remove(FRuntimeDir.filePath(u"wayland-kestrix-test"_s));
        QVERIFY(Compositor.ListenLocal(FRuntimeDir.filePath(u"wayland-kestrix-test"_s)));
        // And the toolkit's Wayland plugin where it looks, as qt6-wayland
        // installs it: the compositor would be taken, were it asked.
        const QString Plugins = FRuntimeDir.filePath(u"platforms"_s);
        QVERIFY(QDir().mkpath(Plugins));
        QVERIFY(WriteAll(Plugins + u"/libqwayland-generic.so"_s, QByteArray()));
        Env.insert(u"QT_QPA_PLATFORM_PLUGIN_PATH"_s, Plugins);
        Env.insert(u"WAYLAND_DISPLAY"_s, u"wayland-kestrix-test"_s);
    }

    TSandbox Box;
    QVERIFY(Box.IsValid());
    if (!opens) {
        const TRun Run = Box.Run({}, Env);
        VERIFY_RUN(Run, 1);
        QVERIFY2(Run.Err == (u"Kestrix needs a display: DISPLAY and WAYLAND_DISPLAY name none "
                             "that answers. Use /file NAME to generate passwords without one.\n"_s)
                                .toUtf8(),
                 qPrintable(Describe(Run)));
        VERIFY_SANDBOX_CLEAN(Box);
        return;
    }
    // The window is up once the window module and the platform's plugin
    // are loaded; the end of the session closes it, saving the settings.
    TStartedKestrix Kestrix;
    QVERIFY(Kestrix.Start(Box.Exe(), {}, Box.Cwd(), Env));
    const QString Plugin = u"libq"_s + platform.split(u';').last().split(u':').first() + u".so"_s;
    const QString Maps = u"/proc/%1/maps"_s.arg(Kestrix.processId());
    QTRY_VERIFY2_WITH_TIMEOUT(QString::fromLatin1(ReadAll(Maps)).contains(Plugin) &&
                                  QString::fromLatin1(ReadAll(Maps)).contains(u"libkestrix-gui"_s),
                              qPrintable(StateOf(Kestrix)), 15000);
    QTest::qWait(200);
    QCOMPARE(::kill(pid_t(Kestrix.processId()), SIGTERM), 0);
    QVERIFY2(Kestrix.waitForFinished(10000), qPrintable(StateOf(Kestrix)));
    QCOMPARE(Kestrix.exitStatus(), QProcess::NormalExit);
    QCOMPARE(Kestrix.exitCode(), 0);
    QCOMPARE(ReadAll(Box.SettingsPath()), DefaultSettingsFile);
}

// A host that takes the TCP connection and then says nothing (a firewall, a
// hung X server) counts as no display once the answer time has passed.
void TestCommandLine::silentXServerCountsAsNone()
{
    int Number = -1;
    std::unique_ptr<TListeningSocket> Silent;
    for (int Candidate = 150; Candidate < 250 && Number < 0; ++Candidate) {
        Silent = std::make_unique<TListeningSocket>();
        if (Silent->ListenTcp(quint16(6000 + Candidate)))
            Number = Candidate;
    }
    QVERIFY2(Number >= 0, "no free port for the silent server");
    QProcessEnvironment Env = ChildEnvironment();
    Env.insert(u"DISPLAY"_s, u"127.0.0.1:%1"_s.arg(Number));
    Env.insert(u"XAUTHORITY"_s, FAuthDir.filePath(u"none"_s));

    TSandbox Box;
    QVERIFY(Box.IsValid());
    QElapsedTimer Timer;
    Timer.start();
    const TRun Run = Box.Run({}, Env);
    VERIFY_RUN(Run, 1);
    QVERIFY2(Run.Err.contains("Kestrix needs a display"), qPrintable(Describe(Run)));
    qInfo("the silent server was given up after %lld ms", Timer.elapsed());
    VERIFY_SANDBOX_CLEAN(Box);
}

// Permission cases need a user that the file modes bind: as root the test runs
// the copy as nobody.
void TestCommandLine::unprivilegedUser_data()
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

void TestCommandLine::unprivilegedUser()
{
    QFETCH(int, settingsMode);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, errorText);
    QFETCH(QByteArray, written);

    const bool AsRoot = ::geteuid() == 0;
    TSandbox Box;
    QVERIFY(Box.IsValid());
    QVERIFY(Box.SetSettings(OnlyCustomChars(u"v"_s, 2, 2)));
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

// ---- /clipboard with a display ----------------------------------------------------------------

void TestCommandLine::clipboardServesBatch_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("expected"); // null: five default passwords

    const auto OneChar = [](const QString& Char) { return OnlyCustomChars(Char, 3, 3); };
    QTest::addRow("design values") << QByteArray() << QStringList{u"/clipboard"_s} << QByteArray();
    QTest::addRow("exact ASCII text")
        << OneChar(u"m"_s) << QStringList{u"/clipboard"_s} << QByteArray("mmm\r\nmmm\r\nmmm");
    QTest::addRow("text above 127")
        << OneChar(u"\u00E9"_s) << QStringList{u"/clipboard"_s}
        << QByteArray("\xC3\xA9\xC3\xA9\xC3\xA9\r\n\xC3\xA9\xC3\xA9\xC3\xA9\r\n\xC3\xA9\xC3\xA9"
                      "\xC3\xA9");
    QTest::addRow("switch in capitals, second parameter ignored")
        << OneChar(u"m"_s) << QStringList{u"/CLIPBOARD"_s, u"out.txt"_s}
        << QByteArray("mmm\r\nmmm\r\nmmm");
    QTest::addRow("largest batch")
        << OnlyCustomChars(u"n"_s, 1000, 1000) << QStringList{u"/clipboard"_s}
        << QByteArray(QList<QByteArray>(1000, QByteArray(1000, 'n')).join("\r\n"));
}

void TestCommandLine::clipboardServesBatch()
{
    QFETCH(QByteArray, settings);
    QFETCH(QStringList, args);
    QFETCH(QByteArray, expected);

    QVERIFY2(!RequireXvfb().isEmpty(), "Xvfb could not be started");
    TSandbox Box;
    QVERIFY(Box.IsValid());
    QVERIFY(Box.SetSettings(settings));
    QVERIFY(TakeClipboard("before"));

    const TRun Run = Box.Run(args, DisplayEnvironment());
    VERIFY_QUIET_RUN(Run);
    QCOMPARE(Entries(Box.Cwd()), QStringList());
    VERIFY_SANDBOX_CLEAN(Box);

    // Read only after the process has ended: the text must outlive it.
    const QByteArray Text = ReadClipboard();
    if (expected.isNull()) {
        const QStringList Lines = QString::fromUtf8(Text).split(u"\r\n"_s);
        QCOMPARE(Lines.size(), 5);
        const QRegularExpression Line(
            QRegularExpression::anchoredPattern(PoolClass(DefaultPool) + u"{10}"_s));
        for (const QString& Password : Lines)
            QVERIFY2(Line.match(Password).hasMatch(), qPrintable(u"line \"%1\""_s.arg(Password)));
    } else {
        QCOMPARE(Text, expected);
    }
    QCOMPARE(ReadClipboard(u"UTF8_STRING"_s), Text);
    QCOMPARE(ReadClipboard(u"text/plain;charset=utf-8"_s), Text);
    // The marks that keep clipboard managers from recording the batch.
    QCOMPARE(ReadClipboard(u"x-kde-passwordManagerHint"_s), QByteArray("secret"));
    QCOMPARE(ReadClipboard(u"application/x-copyq-hidden"_s), QByteArray("1"));
    const QList<QByteArray> Targets = ReadClipboard(u"TARGETS"_s).split('\n');
    for (const QByteArray Target : {"x-kde-passwordManagerHint", "application/x-copyq-hidden",
                                    "UTF8_STRING", "text/plain;charset=utf-8", "TARGETS"})
        QVERIFY2(Targets.contains(Target), ReadClipboard(u"TARGETS"_s).constData());
    // STRING is Latin-1: offered only where the text is the same in it.
    QCOMPARE(Targets.contains("STRING"), IsAsciiBytes(Text));
    const QList<qint64> Servers = ProcessesOf(Box.Exe());
    QCOMPARE(Servers.size(), 1);
    // Found by its name, not as "exe".
    QCOMPARE(ReadAll(u"/proc/%1/comm"_s.arg(Servers.front())), QByteArray("kestrix\n"));
    bool Ok = false;
    const QList<QByteArray> Named =
        RunTool(u"pgrep"_s, {u"-x"_s, u"kestrix"_s}, Tools(), &Ok).split('\n');
    QVERIFY2(Ok && Named.contains(QByteArray::number(Servers.front())), "pgrep does not find it");

    // Once another program owns the clipboard, the server has nothing to do.
    QVERIFY(TakeClipboard("after"));
    QTRY_VERIFY_WITH_TIMEOUT(ProcessesOf(Box.Exe()).isEmpty(), 10000);
    QCOMPARE(ReadClipboard(), QByteArray("after"));
}

// A caller that reads the output of /clipboard (a pipe, $(...) in a shell)
// waits for end of file: the server left behind must not hold the pipes.
void TestCommandLine::clipboardServerLeavesOutputsAlone()
{
    QVERIFY2(!RequireXvfb().isEmpty(), "Xvfb could not be started");
    TSandbox Box;
    QVERIFY(Box.IsValid());

    QProcess Shell;
    Shell.setProcessEnvironment(DisplayEnvironment());
    Shell.setWorkingDirectory(Box.Cwd());
    Shell.start(u"sh"_s, {u"-c"_s, u"out=$(\"$0\" /clipboard 2>&1); echo \"[$out]\""_s, Box.Exe()});
    const bool Finished = Shell.waitForFinished(15000);
    if (!Finished) {
        Shell.kill();
        Shell.waitForFinished(5000);
    }
    QVERIFY2(Finished, "the clipboard server keeps the caller's output pipe open");
    QCOMPARE(Shell.exitCode(), 0);
    QCOMPARE(Shell.readAllStandardOutput(), QByteArray("[]\n"));
    QCOMPARE(ReadClipboard().count("\r\n"), 4);

    QVERIFY(TakeClipboard("after"));
    QTRY_VERIFY_WITH_TIMEOUT(ProcessesOf(Box.Exe()).isEmpty(), 10000);
}

// Runs started together each take the clipboard; once they have ended only
// the one that owns it still holds a batch.
void TestCommandLine::clipboardParallelRunsLeaveOneServer()
{
    QVERIFY2(!RequireXvfb().isEmpty(), "Xvfb could not be started");
    TSandbox Box;
    QVERIFY(Box.IsValid());
    QVERIFY(TakeClipboard("before"));

    std::vector<std::unique_ptr<TStartedKestrix>> Runs;
    for (int I = 0; I < 10; ++I) {
        Runs.push_back(std::make_unique<TStartedKestrix>());
        QVERIFY(Runs.back()->Start(Box.Exe(), {u"/clipboard"_s}, Box.Cwd(), DisplayEnvironment()));
    }
    for (const auto& Run : Runs) {
        QVERIFY2(Run->waitForFinished(RunTimeoutMs), "a /clipboard run did not end");
        QCOMPARE(Run->exitStatus(), QProcess::NormalExit);
        QCOMPARE(Run->exitCode(), 0);
        QCOMPARE(Run->readAllStandardError(), QByteArray());
    }

    QTRY_VERIFY_WITH_TIMEOUT(ProcessesOf(Box.Exe()).size() <= 1, 10000);
    // The one left serves a whole batch.
    const QStringList Lines = QString::fromUtf8(ReadClipboard()).split(u"\r\n"_s);
    QCOMPARE(Lines.size(), 5);
    const QRegularExpression Line(
        QRegularExpression::anchoredPattern(PoolClass(DefaultPool) + u"{10}"_s));
    for (const QString& Password : Lines)
        QVERIFY2(Line.match(Password).hasMatch(), qPrintable(u"line \"%1\""_s.arg(Password)));
    QCOMPARE(ProcessesOf(Box.Exe()).size(), 1);

    QVERIFY(TakeClipboard("after"));
    QTRY_VERIFY_WITH_TIMEOUT(ProcessesOf(Box.Exe()).isEmpty(), 10000);
    QCOMPARE(ReadClipboard(), QByteArray("after"));
}

// A clipboard cleared to no owner, as "clear clipboard" tools do, holds
// nothing for the server to serve.
void TestCommandLine::clipboardClearedEndsServer()
{
    QVERIFY2(!RequireXvfb().isEmpty(), "Xvfb could not be started");
    TSandbox Box;
    QVERIFY(Box.IsValid());
    const TRun Run = Box.Run({u"/clipboard"_s}, DisplayEnvironment());
    VERIFY_QUIET_RUN(Run);
    QCOMPARE(ProcessesOf(Box.Exe()).size(), 1);
    QCOMPARE(ReadClipboard().count("\r\n"), 4);

    bool Ok = false;
    RunTool(u"xsel"_s, {u"--clipboard"_s, u"--clear"_s}, Tools(), &Ok);
    QVERIFY(Ok);
    QTRY_VERIFY_WITH_TIMEOUT(ProcessesOf(Box.Exe()).isEmpty(), 10000);
    QVERIFY2(ReadClipboard().isNull(), "the clipboard still has an owner");
}

// Undumpable: no core file and no ptrace or /proc/PID/mem access to the batch,
// even for its own user. The kernel shows it by giving the process's files in
// /proc to root.
void TestCommandLine::clipboardServerIsNotDumpable()
{
    QVERIFY2(!RequireXvfb().isEmpty(), "Xvfb could not be started");
    TSandbox Box;
    QVERIFY(Box.IsValid());
    QVERIFY2(::geteuid() != 0 || !QStandardPaths::findExecutable(u"setpriv"_s).isEmpty(),
             "setpriv is needed to run the copy as an unprivileged user");
    const auto [Program, Args] = AsUnprivileged(Box.Exe(), {u"/clipboard"_s});
    const TRun Run = RunProcess(Program, Args, Box.Cwd(), DisplayEnvironment());
    VERIFY_RUN(Run, 0);
    const uid_t User = ::geteuid() == 0 ? UnprivilegedId : ::geteuid();

    const QList<qint64> Servers = ProcessesOf(Box.Exe());
    QCOMPARE(Servers.size(), 1);
    const QString Status = u"/proc/%1/status"_s.arg(Servers.front());
    const QRegularExpression UidLine(u"^Uid:\\s+(\\d+)\\s"_s, QRegularExpression::MultilineOption);
    const QRegularExpressionMatch Uid = UidLine.match(QString::fromUtf8(ReadAll(Status)));
    QVERIFY(Uid.hasMatch());
    QCOMPARE(Uid.captured(1).toUInt(), User);
    struct stat Info;
    QCOMPARE(::stat(QFile::encodeName(Status).constData(), &Info), 0);
    QVERIFY2(Info.st_uid == 0, "the clipboard server is dumpable");

    QVERIFY(TakeClipboard("after"));
    QTRY_VERIFY_WITH_TIMEOUT(ProcessesOf(Box.Exe()).isEmpty(), 10000);
}

// How often Needle occurs in the readable memory of process Pid (root reads
// an undumpable process's memory); -1 when it cannot be read at all.
int CopiesInMemory(qint64 Pid, const QByteArray& Needle)
{
    QFile Maps(u"/proc/%1/maps"_s.arg(Pid));
    QFile Memory(u"/proc/%1/mem"_s.arg(Pid));
    if (!Maps.open(QIODevice::ReadOnly) || !Memory.open(QIODevice::ReadOnly))
        return -1;
    int Count = 0;
    for (const QByteArray& Line : Maps.readAll().split('\n')) {
        const QList<QByteArray> Fields = Line.simplified().split(' ');
        if (Fields.size() < 2 || !Fields.at(1).startsWith('r') || Line.contains("[vvar]") ||
            Line.contains("[vsyscall]"))
            continue;
        const QList<QByteArray> Range = Fields.at(0).split('-');
        const qint64 From = qint64(Range.value(0).toULongLong(nullptr, 16));
        const qint64 To = qint64(Range.value(1).toULongLong(nullptr, 16));
        if (!Memory.seek(From))
            continue;
        const QByteArray Bytes = Memory.read(To - From);
        for (qsizetype At = Bytes.indexOf(Needle); At >= 0;
             At = Bytes.indexOf(Needle, At + Needle.size()))
            ++Count;
    }
    return Count;
}

// The batch lives in the server's one locked block and nowhere else, also
// after programs have read it in every form, in one piece and in INCR steps.
void TestCommandLine::clipboardServerKeepsOneCopy_data()
{
    QTest::addColumn<QByteArray>("settings");

    QTest::addRow("five passwords") << QByteArray();
    QTest::addRow("one short password")
        << SettingsFile({u"PasswordLength=12"_s, u"NumberOfPasswords=1"_s});
    QTest::addRow("largest batch")
        << SettingsFile({u"PasswordLength=1000"_s, u"NumberOfPasswords=1000"_s});
}

void TestCommandLine::clipboardServerKeepsOneCopy()
{
    QFETCH(QByteArray, settings);

    if (::geteuid() != 0)
        QSKIP("only root reads the memory of the undumpable server");
    QVERIFY2(!RequireXvfb().isEmpty(), "Xvfb could not be started");
    TSandbox Box;
    QVERIFY(Box.IsValid());
    QVERIFY(Box.SetSettings(settings));
    const TRun Run = Box.Run({u"/clipboard"_s}, DisplayEnvironment());
    VERIFY_QUIET_RUN(Run);
    const QList<qint64> Servers = ProcessesOf(Box.Exe());
    QCOMPARE(Servers.size(), 1);

    const QByteArray Text = ReadClipboard();
    QVERIFY(Text.size() > 10);
    for (const QString& Target : {u"UTF8_STRING"_s, u"text/plain"_s, u"STRING"_s,
                                  u"text/plain;charset=utf-8"_s, u"TARGETS"_s})
        QVERIFY(!ReadClipboard(Target).isNull());
    QCOMPARE(ReadClipboard(), Text);
    QCOMPARE(CopiesInMemory(Servers.front(), Text), 1);
    // A copy that was partly overwritten since still gives its end away.
    QCOMPARE(CopiesInMemory(Servers.front(), Text.right(16)), 1);
    const QString Utf16 = QString::fromUtf8(Text);
    QCOMPARE(
        CopiesInMemory(Servers.front(),
                       QByteArray(reinterpret_cast<const char*>(Utf16.utf16()), Utf16.size() * 2)),
        0);

    QVERIFY(TakeClipboard("after"));
    QTRY_VERIFY_WITH_TIMEOUT(ProcessesOf(Box.Exe()).isEmpty(), 10000);
}

// After the warning box the run has threads; its clipboard server is a fresh
// start of the program, not a copy of the run.
void TestCommandLine::clipboardAfterEmptyPoolWarning()
{
    QVERIFY2(!RequireXvfb().isEmpty(), "Xvfb could not be started");
    TSandbox Box;
    QVERIFY(Box.IsValid());
    QVERIFY(Box.SetSettings(
        SettingsFile({u"UseLowerLetters=0"_s, u"UseUpperLetters=0"_s, u"UseDigits=0"_s})));
    QVERIFY(TakeClipboard("before"));
    TStartedKestrix Kestrix;
    QVERIFY(Kestrix.Start(Box.Exe(), {u"/clipboard"_s}, Box.Cwd(), DisplayEnvironment()));

    const QString Warning = WaitForWindow(u"Warning"_s);
    QVERIFY2(!Warning.isEmpty(), "no Warning box appeared");
    QCOMPARE(ReadClipboard(), QByteArray("before"));
    QVERIFY(PressKeys(Warning, u"Return"_s));
    QVERIFY2(Kestrix.waitForFinished(15000), "still running after the warning was closed");
    QCOMPARE(Kestrix.exitStatus(), QProcess::NormalExit);
    QCOMPARE(Kestrix.exitCode(), 0);
    QCOMPARE(Kestrix.readAllStandardError(), QByteArray());

    // The empty batch is on the clipboard.
    QCOMPARE(ReadClipboard(), QByteArray(""));
    const QList<qint64> Servers = ProcessesOf(Box.Exe());
    QCOMPARE(Servers.size(), 1);
    QCOMPARE(ReadAll(u"/proc/%1/cmdline"_s.arg(Servers.front())),
             QFile::encodeName(Box.Exe()) + '\0');
    VERIFY_SANDBOX_CLEAN(Box);

    QVERIFY(TakeClipboard("after"));
    QTRY_VERIFY_WITH_TIMEOUT(ProcessesOf(Box.Exe()).isEmpty(), 10000);
}

// The variable that marks a clipboard server's start makes no switch: unless
// it names the two pipes of a real server start, every command line keeps its
// meaning.
void TestCommandLine::serverVariableIsNoSwitch_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("redirections"); // for the descriptors the variable names

    QTest::addRow("names nothing open") << u"3,4"_s << QString();
    QTest::addRow("names files, not pipes") << u"3,4"_s << u"3</dev/null 4>/dev/null"_s;
    QTest::addRow("names pipes open the wrong way") << u"3,4"_s << u"3>&1 4<>fifo"_s;
    QTest::addRow("names the standard streams") << u"0,1"_s << QString();
    QTest::addRow("one descriptor") << u"3"_s << u"3</dev/null"_s;
    QTest::addRow("not numbers") << u"x,y"_s << QString();
    QTest::addRow("empty") << QString() << QString();
}

void TestCommandLine::serverVariableIsNoSwitch()
{
    QFETCH(QString, variable);
    QFETCH(QString, redirections);

    TSandbox Box;
    QVERIFY(Box.IsValid());
    QVERIFY(Box.SetSettings(OnlyCustomChars(u"q"_s, 2, 2)));
    QVERIFY(::mkfifo(QFile::encodeName(Box.InCwd(u"fifo"_s)).constData(), 0600) == 0);
    QProcessEnvironment Env = ChildEnvironment();
    Env.insert(u"KESTRIX_CLIPBOARD_SERVER"_s, variable);
    const auto RunWith = [&](const QStringList& Args) {
        return RunProcess(u"sh"_s,
                          QStringList{u"-c"_s, u"exec \"$0\" \"$@\" "_s + redirections, Box.Exe()} +
                              Args,
                          Box.Cwd(), Env);
    };

    const TRun Interactive = RunWith({});
    VERIFY_RUN(Interactive, 1);
    QVERIFY2(Interactive.Err.contains("Kestrix needs a display"),
             qPrintable(Describe(Interactive)));
    const TRun Unrecognised = RunWith({u"/help"_s});
    VERIFY_QUIET_RUN(Unrecognised);
    const TRun File = RunWith({u"/file"_s, u"out.txt"_s});
    VERIFY_QUIET_RUN(File);
    QCOMPARE(ReadAll(Box.InCwd(u"out.txt"_s)), QByteArray("qq\r\nqq"));
    VERIFY_SANDBOX_CLEAN(Box);
}

// With a display the empty-pool warning is a real box, and the only window.
void TestCommandLine::emptyPoolWarningIsTheOnlyWindow()
{
    QVERIFY2(!RequireXvfb().isEmpty(), "Xvfb could not be started");
    TSandbox Box;
    QVERIFY(Box.IsValid());
    QVERIFY(Box.SetSettings(
        SettingsFile({u"UseLowerLetters=0"_s, u"UseUpperLetters=0"_s, u"UseDigits=0"_s})));
    TStartedKestrix Kestrix;
    QVERIFY(Kestrix.Start(Box.Exe(), {u"/file"_s, u"out.txt"_s}, Box.Cwd(), DisplayEnvironment()));

    const QString Warning = WaitForWindow(u"Warning"_s);
    QVERIFY2(!Warning.isEmpty(), "no Warning box appeared");
    QCOMPARE(Xdotool({u"search"_s, u"--onlyvisible"_s, u"--name"_s, u"."_s}), QStringList{Warning});
    // The file is written once the box has been closed.
    QCOMPARE(Entries(Box.Cwd()), QStringList());
    QVERIFY(PressKeys(Warning, u"Return"_s));

    QVERIFY2(Kestrix.waitForFinished(15000), "still running after the warning was closed");
    QCOMPARE(Kestrix.exitStatus(), QProcess::NormalExit);
    QCOMPARE(Kestrix.exitCode(), 0);
    QCOMPARE(Kestrix.readAllStandardError(), QByteArray());
    QCOMPARE(ReadAll(Box.InCwd(u"out.txt"_s)), Utf8Mark);
    VERIFY_SANDBOX_CLEAN(Box);
}

// A failed run with a display: the application's error box, then the main
// window as in an interactive start, whose close query stores the options as
// they were loaded.
void TestCommandLine::failedRunShowsBoxThenWindow()
{
    QVERIFY2(!RequireXvfb().isEmpty(), "Xvfb could not be started");
    // Named so that the box caption ("Gen") differs from the window's ("Kestrix").
    TSandbox Box(u"Gen.bin"_s);
    QVERIFY(Box.IsValid());
    QVERIFY(Box.SetSettings(OnlyCustomChars(u"x"_s, 3, 2)));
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

    QVERIFY2(Kestrix.waitForFinished(15000), "still running after Alt+F4");
    QCOMPARE(Kestrix.exitStatus(), QProcess::NormalExit);
    QCOMPARE(Kestrix.exitCode(), 1); // no file was written
    QCOMPARE(ReadAll(Box.SettingsPath()), WrittenSettings({{"PasswordLength", "3"},
                                                           {"NumberOfPasswords", "2"},
                                                           {"UseLowerLetters", "0"},
                                                           {"UseUpperLetters", "0"},
                                                           {"UseDigits", "0"},
                                                           {"UseCustomChars", "1"},
                                                           {"CustomChars", "x"}}));
    QCOMPARE(Entries(Box.Cwd()), QStringList());
}

// Select All and Copy in the control that has the focus; the copied text, or
// null when the clipboard did not change within about ten seconds.
QByteArray TestCommandLine::CopyFromFocus(const QString& Window)
{
    // A marker that no control holds shows when the copy has arrived.
    const QByteArray Marker("kestrix-test-marker");
    if (!TakeClipboard(Marker) || ReadClipboard() != Marker)
        return QByteArray();
    if (!PressKeys(Window, u"ctrl+a"_s) || !PressKeys(Window, u"ctrl+c"_s))
        return QByteArray();
    for (int Try = 0; Try < 100; ++Try) {
        const QByteArray Text = ReadClipboard();
        if (!Text.isNull() && Text != Marker)
            return Text;
        QTest::qWait(100);
    }
    return QByteArray();
}

// The batch of a failed run is not lost: once the error box is closed, the
// main window shows the options as loaded and the passwords in its pane.
void TestCommandLine::failedRunLeavesBatchInPane()
{
    QVERIFY2(!RequireXvfb().isEmpty(), "Xvfb could not be started");
    TSandbox Box;
    QVERIFY(Box.IsValid());
    QVERIFY(Box.SetSettings(
        SettingsFile({u"PasswordLength=7"_s, u"NumberOfPasswords=4"_s, u"UseCustomFormat=0"_s})));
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
    const QStringList Lines = QString::fromUtf8(Copied).split(u'\n');
    QCOMPARE(Lines.size(), 4);
    const QRegularExpression Password(
        QRegularExpression::anchoredPattern(PoolClass(DefaultPool) + u"{7}"_s));
    for (const QString& Line : Lines)
        QVERIFY2(Password.match(Line).hasMatch(), qPrintable(u"line \"%1\""_s.arg(Line)));

    QVERIFY(PressKeys(Window, u"alt+F4"_s));
    QVERIFY2(Kestrix.state() == QProcess::NotRunning || Kestrix.waitForFinished(15000),
             "still running after Alt+F4");
    QCOMPARE(Kestrix.exitStatus(), QProcess::NormalExit);
    QCOMPARE(Kestrix.exitCode(), 1);
    QCOMPARE(ReadAll(Box.SettingsPath()),
             WrittenSettings({{"PasswordLength", "7"}, {"NumberOfPasswords", "4"}}));
    QCOMPARE(Entries(Box.Cwd()), QStringList());
}

// Whatever way the window that follows a failed run is closed, the status
// tells the caller that nothing was delivered.
void TestCommandLine::failedRunEndsWithStatusOne_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("closingKeys"); // pressed one after the other

    const QStringList MissingFolder = {u"/file"_s, u"nosuch/x.txt"_s};
    QTest::addRow("missing folder, Alt+F4") << MissingFolder << QStringList{u"alt+F4"_s};
    QTest::addRow("missing folder, File menu Close")
        << MissingFolder << QStringList{u"alt+f"_s, u"c"_s};
    QTest::addRow("no file name, Alt+F4") << QStringList{u"/file"_s} << QStringList{u"alt+F4"_s};
}

void TestCommandLine::failedRunEndsWithStatusOne()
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

    QVERIFY2(Kestrix.state() == QProcess::NotRunning || Kestrix.waitForFinished(15000),
             "still running after the window was closed");
    QCOMPARE(Kestrix.exitStatus(), QProcess::NormalExit);
    QCOMPARE(Kestrix.exitCode(), 1);
    QCOMPARE(Entries(Box.Cwd()), QStringList());
    // The window closed as usual: its close query stored the options.
    QCOMPARE(ReadAll(Box.SettingsPath()), DefaultSettingsFile);
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
