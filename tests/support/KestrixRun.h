// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The kestrix executable run as a real process, as the command-line tests
// run it: a copy in a folder of its own (TSandbox), so that the settings file
// beside it is whatever the test writes there; each run awaited to its end,
// with its status and both outputs (TRun); and the texts its boxes print on
// standard error when there is no display.

#include "support/SettingsFiles.h"
#include "support/TestFiles.h"
#include "support/XvfbSession.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <cstring>
#include <locale.h>
#include <memory>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

// The pool of the design values: letters without i, l, o, I, O and the digits
// 2 to 9 (twice, which the set of characters does not show).
inline const QString DefaultPool =
    QStringLiteral("abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789");
inline const QString LowerLetters = QStringLiteral("abcdefghijklmnopqrstuvwxyz");

inline const QString CommandLineError =
    QStringLiteral("Error occurred while running in command line mode.");
inline const QString EmptyPoolWarning = QStringLiteral(
    "Selected parameters do not allow any characters to be used for generating a password.");

constexpr int RunTimeoutMs = 30000;
// How long a started executable may take to end once its window is closed.
constexpr int EndTimeoutMs = 15000;
constexpr int UnprivilegedId = 65534;

// The system's text for an error number as the C locale words it; the child
// runs under C.UTF-8, whose messages are the same.
inline QString SystemText(int ErrorNumber)
{
    locale_t C = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const QString Text = QString::fromUtf8(strerror_l(ErrorNumber, C));
    freelocale(C);
    return Text;
}

// A settings file whose pool is Chars alone, without the key that turns them
// on: the characters of a batch known to the byte.
inline QByteArray OnlyCustomChars(const QString& Chars, int Length, int Count)
{
    return SettingsFile({QStringLiteral("PasswordLength=%1").arg(Length),
                         QStringLiteral("NumberOfPasswords=%1").arg(Count),
                         QStringLiteral("UseLowerLetters=0"), QStringLiteral("UseUpperLetters=0"),
                         QStringLiteral("UseDigits=0"), QStringLiteral("CustomChars=") + Chars});
}

// The batch that OnlyCustomChars(Char, Length, Count) gives, Char being one
// character: Count passwords of Length Chars, one a line, in UTF-8.
inline QByteArray OneCharBatch(const QString& Char, int Length, int Count)
{
    return QList<QByteArray>(Count, Char.toUtf8().repeated(Length)).join("\r\n");
}

// A settings file with every class of characters off: the empty-pool warning.
inline QByteArray EmptyPoolSettings()
{
    return SettingsFile({QStringLiteral("UseLowerLetters=0"), QStringLiteral("UseUpperLetters=0"),
                         QStringLiteral("UseDigits=0")});
}

// What the headless message box prints for Caption and Text.
inline QByteArray HeadlessBox(const QString& Caption, const QString& Text)
{
    QByteArray Output;
    for (const QString& Line : Text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        Output += Caption.toUtf8() + ':';
        if (!Line.isEmpty())
            Output += ' ' + Line.toUtf8();
        Output += '\n';
    }
    return Output;
}

// The reverse of HeadlessBox, for messages whose system text is only known
// by its shape. Fails on any line that does not carry the caption.
inline bool BoxTextFromOutput(const QByteArray& Output, const QString& Caption, QString* Text)
{
    if (!Output.endsWith('\n'))
        return false;
    QStringList Lines;
    const QString Bare = Caption + u':';
    const QString Prefixed = Caption + QStringLiteral(": ");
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
inline QString PoolClass(const QString& Pool)
{
    QString Class = QStringLiteral("[");
    for (QChar C : Pool) {
        if (C == u'\\' || C == u']' || C == u'[' || C == u'^' || C == u'-')
            Class += u'\\';
        Class += C;
    }
    return Class + u']';
}

inline bool IsAsciiBytes(const QByteArray& Bytes)
{
    for (char C : Bytes)
        if (static_cast<unsigned char>(C) > 127)
            return false;
    return true;
}

// Checks that Text holds Count passwords of Length characters of Pool, one
// after the other with Separator between them.
#define VERIFY_BATCH(Text, Separator, Pool, Length, Count)                                         \
    do {                                                                                           \
        const QStringList Lines_ = QString::fromUtf8(Text).split(Separator);                       \
        QCOMPARE(Lines_.size(), (Count));                                                          \
        const QRegularExpression Line_(QRegularExpression::anchoredPattern(                        \
            PoolClass(Pool) + QStringLiteral("{%1}").arg(Length)));                                \
        for (const QString& Password_ : Lines_)                                                    \
            QVERIFY2(Line_.match(Password_).hasMatch(),                                            \
                     qPrintable(QStringLiteral("line \"%1\"").arg(Password_)));                    \
    } while (false)

// The batch of the design values: five passwords of ten characters.
#define VERIFY_DEFAULT_BATCH(Text, Separator) VERIFY_BATCH(Text, Separator, DefaultPool, 10, 5)

struct TRun
{
    bool Finished = false;
    bool Crashed = false;
    int ExitCode = -1;
    QByteArray Out;
    QByteArray Err;
};

// Program run to its end (killed after TimeoutMs), standard input empty.
inline TRun RunProcess(const QString& Program, const QStringList& Args, const QString& WorkDir,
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

inline QString Describe(const TRun& Run)
{
    return QStringLiteral("finished=%1 crashed=%2 exit=%3\nstdout: %4\nstderr: %5")
        .arg(Run.Finished ? QStringLiteral("yes") : QStringLiteral("no"),
             Run.Crashed ? QStringLiteral("yes") : QStringLiteral("no"),
             QString::number(Run.ExitCode), QString::fromUtf8(Run.Out.toPercentEncoding(" /:.\"")),
             QString::fromUtf8(Run.Err.toPercentEncoding(" /:.\"")));
}

// For a failure message: whether Process still runs, and what it printed.
inline QString StateOf(QProcess& Process)
{
    const QString State = Process.state() == QProcess::NotRunning
                              ? QStringLiteral("ended with status %1").arg(Process.exitCode())
                              : QStringLiteral("still running");
    return State + QStringLiteral(", stderr: ") + QString::fromUtf8(Process.readAllStandardError());
}

// The environment of every child (see KestrixEnvironment), and a Wayland
// display when one is given.
inline QProcessEnvironment ChildEnvironment(const QString& Display = {},
                                            const QString& Wayland = {})
{
    QProcessEnvironment Env = KestrixEnvironment(Display);
    if (!Wayland.isEmpty())
        Env.insert(QStringLiteral("WAYLAND_DISPLAY"), Wayland);
    return Env;
}

// The clipboard server that the copy of the program at Exe starts.
inline QString ClipboardServerOf(const QString& Exe)
{
    return QDir::cleanPath(QFileInfo(Exe).absolutePath() +
                           QStringLiteral("/" KESTRIX_BIN_TO_LIBDIR "/") +
                           QFileInfo(QStringLiteral(KESTRIX_CLIPBOARD_SERVER)).fileName());
}

// Processes of the copy of the program at Exe: the executable itself, and the
// clipboard server a run left behind. The server is undumpable, so a test
// that runs without root cannot read its executable link; its command line,
// the bare executable, tells it too.
inline QList<qint64> ProcessesOf(const QString& Exe)
{
    const QString Server = ClipboardServerOf(Exe);
    QList<qint64> Pids;
    for (const QString& Entry :
         QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool IsPid = false;
        const qint64 Pid = Entry.toLongLong(&IsPid);
        if (!IsPid)
            continue;
        QString Target = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(Entry));
        if (Target.isEmpty())
            Target = QFile::decodeName(
                ReadAll(QStringLiteral("/proc/%1/cmdline").arg(Entry)).split('\0').front());
        if (Target == Exe || Target == Exe + QStringLiteral(" (deleted)") || Target == Server ||
            Target == Server + QStringLiteral(" (deleted)"))
            Pids << Pid;
    }
    return Pids;
}

// Whether process Pid has a handler of its own for Signal (its SigCgt mask).
inline bool CatchesSignal(qint64 Pid, int Signal)
{
    const QByteArray Status = ReadAll(QStringLiteral("/proc/%1/status").arg(Pid));
    for (const QByteArray& Line : Status.split('\n'))
        if (Line.startsWith("SigCgt:"))
            return (Line.mid(7).trimmed().toULongLong(nullptr, 16) >> (Signal - 1)) & 1;
    return false;
}

// Program and Args as given, or run as the unprivileged user when the test
// runs as root (which reads every process and every file anyway).
inline QPair<QString, QStringList> AsUnprivileged(const QString& Program, const QStringList& Args)
{
    if (::geteuid() != 0)
        return {Program, Args};
    return {QStringLiteral("setpriv"), QStringList{QStringLiteral("--reuid=%1").arg(UnprivilegedId),
                                                   QStringLiteral("--regid=%1").arg(UnprivilegedId),
                                                   QStringLiteral("--clear-groups"), Program} +
                                           Args};
}

constexpr QFile::Permissions WorldExecutable = QFile::ReadOwner | QFile::WriteOwner |
                                               QFile::ExeOwner | QFile::ReadGroup |
                                               QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;

// A copy of the executable in a fresh folder, with Settings beside it (null:
// no settings file): Root holds the copy and its settings file, Cwd (a folder
// inside Root) is the current directory of every run, so a written file that
// lands beside the executable shows up.
class TSandbox
{
public:
    explicit TSandbox(const QByteArray& Settings = {},
                      const QString& ExeName = QStringLiteral("kestrix"))
        : FTemp(std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                                QStringLiteral("/kestrix-e2e-XXXXXX")))
    {
        if (!FTemp->isValid())
            return;
        // The executable in a bin folder, its libraries beside it, as installed.
        const QString Top = QFileInfo(FTemp->path()).canonicalFilePath();
        FRoot = Top + QStringLiteral("/bin");
        FExe = FRoot + u'/' + ExeName;
        const int Dot = ExeName.lastIndexOf(u'.');
        FSettingsPath =
            FRoot + u'/' + (Dot >= 0 ? ExeName.left(Dot) : ExeName) + QStringLiteral(".ini");
        FCwd = FRoot + QStringLiteral("/cwd");
        // World-readable, so that an unprivileged user can run the copy.
        FValid = CopyKestrix(FExe, WorldExecutable) && ChangeMode(Top, 0755) &&
                 ChangeMode(FRoot, 0755) && QDir().mkdir(FCwd) && ChangeMode(FCwd, 0755) &&
                 SetSettings(Settings);
    }

    ~TSandbox()
    {
        for (qint64 Pid : ProcessesOf(FExe))
            ::kill(static_cast<pid_t>(Pid), SIGKILL);
    }

    TSandbox(const TSandbox&) = delete;
    TSandbox& operator=(const TSandbox&) = delete;

    // The copy is in place, with the settings file asked for.
    bool IsValid() const { return FValid; }
    const QString& Root() const { return FRoot; }
    const QString& Exe() const { return FExe; }
    const QString& Cwd() const { return FCwd; }
    const QString& SettingsPath() const { return FSettingsPath; }
    QString InCwd(const QString& Name) const { return FCwd + u'/' + Name; }

    // Empty when the settings file is as the test left it, else what changed.
    QString SettingsChange() const
    {
        const QString Path = FSettingsPath;
        if (FSettings.isNull())
            return QFileInfo::exists(Path) ? QStringLiteral("settings file created") : QString();
        struct stat Info;
        if (::stat(QFile::encodeName(Path).constData(), &Info) != 0)
            return QStringLiteral("settings file gone");
        if (Info.st_ino != FSettingsInode)
            return QStringLiteral("settings file replaced");
        if (Info.st_mtim.tv_sec != FSettingsTime.tv_sec ||
            Info.st_mtim.tv_nsec != FSettingsTime.tv_nsec)
            return QStringLiteral("settings file written");
        // Root reads a mode-000 file too.
        if (ReadAll(Path) != FSettings)
            return QStringLiteral("settings file content changed");
        return QString();
    }

    // Entries of Root other than the copy, its settings file and Cwd.
    QStringList StrayEntries() const
    {
        QStringList Stray = Entries(FRoot);
        Stray.removeAll(QFileInfo(FExe).fileName());
        Stray.removeAll(QStringLiteral("cwd"));
        if (!FSettings.isNull())
            Stray.removeAll(QFileInfo(FSettingsPath).fileName());
        return Stray;
    }

    TRun Run(const QStringList& Args, const QProcessEnvironment& Env = ChildEnvironment()) const
    {
        return RunProcess(FExe, Args, FCwd, Env);
    }

private:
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

// Run, in sandbox Box, did what Want did in sandbox Expected: the same
// status, outputs and files.
#define VERIFY_RUNS_ALIKE(Run, Box, Want, Expected)                                                \
    do {                                                                                           \
        VERIFY_RUN(Run, (Want).ExitCode);                                                          \
        QCOMPARE((Run).Out, (Want).Out);                                                           \
        /* Paths in a message name the sandbox of the run. */                                      \
        QCOMPARE(QString::fromUtf8((Run).Err),                                                     \
                 QString::fromUtf8((Want).Err).replace((Expected).Cwd(), (Box).Cwd()));            \
        QCOMPARE(Entries((Box).Cwd()), Entries((Expected).Cwd()));                                 \
        for (const QString& Name_ : Entries((Expected).Cwd()))                                     \
            QCOMPARE(ReadAll((Box).InCwd(Name_)), ReadAll((Expected).InCwd(Name_)));               \
    } while (false)

// The started Kestrix ends (After says after what) with a normal exit and Code.
#define VERIFY_ENDS(Kestrix, Code, After)                                                          \
    do {                                                                                           \
        QVERIFY2((Kestrix).state() == QProcess::NotRunning ||                                      \
                     (Kestrix).waitForFinished(EndTimeoutMs),                                      \
                 "still running after " After);                                                    \
        QCOMPARE((Kestrix).exitStatus(), QProcess::NormalExit);                                    \
        QCOMPARE((Kestrix).exitCode(), (Code));                                                    \
    } while (false)

// The base of the command-line tests: the test's own X server, started by the
// first test that needs it, and the tools that work on it.
class TKestrixRunTest : public QObject
{
protected:
    // The display, or empty when the server could not be started.
    QString RequireXvfb() { return FXvfb.Start() ? FXvfb.Display() : QString(); }
    // For the executable on the test's display.
    QProcessEnvironment DisplayEnvironment() const
    {
        return KestrixEnvironment(FXvfb.Display(), FRuntimeDir.path());
    }
    QProcessEnvironment Tools() const { return FXvfb.ToolEnvironment(); }
    QByteArray ReadClipboard(const QString& Target = {}) const
    {
        return ::ReadClipboard(Tools(), Target);
    }
    bool TakeClipboard(const QByteArray& Text) const { return ::TakeClipboard(Tools(), Text); }
    QStringList Xdotool(const QStringList& Args) const { return ::Xdotool(Tools(), Args); }
    QString WaitForWindow(const QString& Title) const { return ::WaitForWindow(Tools(), Title); }
    bool PressKeys(const QString& Window, const QString& Keys) const
    {
        return ::PressKeys(Tools(), Window, Keys);
    }
    QByteArray CopyFromFocus(const QString& Window) const
    {
        return ::CopyFromFocus(Tools(), Window);
    }

    TXvfbSession FXvfb;
    QTemporaryDir FRuntimeDir;
};

// The check of every initTestCase.
#define VERIFY_KESTRIX_BUILT()                                                                     \
    QVERIFY2(QFileInfo(QStringLiteral(KESTRIX_BINARY)).isExecutable(),                             \
             "the kestrix executable has not been built: " KESTRIX_BINARY)

// Once another program owns the clipboard, the server a run left behind has
// nothing to do and ends.
#define VERIFY_SERVER_ENDS_ONCE_TAKEN(Exe)                                                         \
    do {                                                                                           \
        QVERIFY(TakeClipboard("after"));                                                           \
        QTRY_VERIFY_WITH_TIMEOUT(ProcessesOf(Exe).isEmpty(), 10000);                               \
    } while (false)
