// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// /clipboard in Wayland sessions, each started by the test: sway in headless
// mode (the data-control protocol), weston with XWayland (the X clipboard,
// bridged), and weston alone (neither: the run must fail and say why).

#include "windowsystem/ClipboardHandOver.h"

#include "support/KestrixRun.h"
#include "support/ListeningSocket.h"
#include "support/ScopedEnvironment.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <memory>
#include <signal.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QByteArray BatchSettings = OnlyCustomChars(u"w"_s, 3, 3);
const QByteArray Batch = OneCharBatch(u"w"_s, 3, 3);
// The largest batch, of a character of four bytes in UTF-8.
const QByteArray LargestSettings = OnlyCustomChars(u"\U0001F511"_s, 1000, 1000);
const QByteArray LargestBatch = OneCharBatch(u"\U0001F511"_s, 1000, 1000);

// The DISPLAY that a program the compositor started wrote to File, once it
// has written it.
QString DisplayWritten(const QString& File)
{
    QFile Written(File);
    if (!Written.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray Line = Written.readAll();
    return Line.endsWith('\n') ? QString::fromUtf8(Line).trimmed() : QString();
}

// A compositor started for one test, stopped with the object.
class TCompositor
{
public:
    ~TCompositor() { Stop(); }

    // May be called at any time and more than once: without a process it does nothing. cleanup()
    // calls it after each test, and the destructor calls it again.
    void Stop()
    {
        if (FProcess)
            StopProcess(*FProcess);
        FProcess.reset();
    }

    // True means only that the process was launched, not that it accepts clients. Callers must
    // still wait, through WaitForSocket() or by reading the log.
    bool Start(const QString& Program, const QStringList& Args, const QProcessEnvironment& Env,
               const QString& Log)
    {
        FProcess = std::make_unique<QProcess>();
        FProcess->setProcessEnvironment(Env);
        FProcess->setStandardInputFile(QProcess::nullDevice());
        FProcess->setStandardOutputFile(Log);
        FProcess->setStandardErrorFile(Log);
        FProcess->start(Program, Args);
        return FProcess->waitForStarted(10000);
    }
    bool IsRunning() const { return FProcess && FProcess->state() == QProcess::Running; }

private:
    std::unique_ptr<QProcess> FProcess;
};

} // namespace

class TestClipboardWayland : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void swayServesBatch_data();
    void swayServesBatch();
    void xwaylandDesktopsServeBothSides_data();
    void xwaylandDesktopsServeBothSides();
    void clearingTakesOnlyOurBatch_data();
    void clearingTakesOnlyOurBatch();
    void slowReaderGetsWholeBatch();
    void idleReadersHoldUpNoOne();
    void westonXwaylandServesBatch();
    void westonAloneFailsAndSaysWhy();

private:
    // Sway in headless mode, as the unprivileged user when the tests run as
    // root (sway refuses root), with XWayland or without; the name of its
    // socket, or empty. With XWayland, FXDisplay is its DISPLAY.
    QString StartSway(bool WithXwayland);
    // KWin with its virtual output and XWayland, as the test's own user; the
    // name of its socket, or empty. FXDisplay is its DISPLAY.
    QString StartKwin();
    // Sway without XWayland, serving the largest batch from a /clipboard run.
    QString SwayServingLargestBatch();
    // A reader of the clipboard in the session: Script run by python3 with
    // the arguments given.
    bool StartReader(QProcess& Reader, const QString& Socket, const char* Script,
                     const QStringList& Args) const
    {
        Reader.setProcessEnvironment(SessionEnvironment(Socket));
        Reader.setStandardOutputFile(QProcess::nullDevice());
        Reader.start(u"python3"_s, QStringList{u"-c"_s, QString::fromUtf8(Script)} + Args);
        return Reader.waitForStarted(10000);
    }
    // Program run in the session as the compositor's user, with Env.
    QPair<QString, QStringList> InSession(const QString& Program, const QStringList& Args) const
    {
        return FAsUnprivileged ? AsUnprivileged(Program, Args) : qMakePair(Program, Args);
    }

    // A private runtime folder, for the compositor's user.
    bool MakeRuntimeDir(bool ForUnprivileged);
    // The name of the compositor's socket once it listens, or empty.
    QString WaitForSocket() const;
    // Dereferences FRuntime, so MakeRuntimeDir() must have run in the same test. Socket is a bare
    // name, which Wayland clients look up in the runtime folder. Without Display the session has
    // no X server to offer.
    QProcessEnvironment SessionEnvironment(const QString& Socket, const QString& Display = {}) const
    {
        QProcessEnvironment Env = KestrixEnvironment(Display, FRuntime->path());
        Env.insert(u"WAYLAND_DISPLAY"_s, Socket);
        return Env;
    }
    // Callers that pass no Ok judge by the returned bytes alone.
    QByteArray WlPaste(const QString& Socket, const QStringList& Args, bool* Ok = nullptr) const
    {
        return RunTool(u"wl-paste"_s, Args, SessionEnvironment(Socket), Ok);
    }

    std::unique_ptr<QTemporaryDir> FRuntime;
    std::unique_ptr<QTemporaryDir> FSandbox;
    QString FExe;
    QString FXDisplay;
    bool FAsUnprivileged = false;
    // Declared last and therefore destroyed first: the compositor is stopped while the folders it
    // uses still exist.
    TCompositor FCompositor;
};

void TestClipboardWayland::initTestCase()
{
    for (const QString& Tool :
         {u"sway"_s, u"weston"_s, u"Xwayland"_s, u"wl-paste"_s, u"wl-copy"_s, u"xclip"_s, u"xev"_s,
          u"setpriv"_s, u"python3"_s, u"kwin_wayland"_s})
        QVERIFY2(!QStandardPaths::findExecutable(Tool).isEmpty(),
                 qPrintable(Tool + u" is missing (scripts/install-deps.sh test)"_s));
    FSandbox = std::make_unique<QTemporaryDir>(QDir::tempPath() + u"/kestrix-wayland-XXXXXX"_s);
    QVERIFY(FSandbox->isValid());
    FExe = QFileInfo(FSandbox->path()).canonicalFilePath() + u"/bin/kestrix"_s;
    QVERIFY(CopyKestrix(FExe));
    QVERIFY(WriteAll(QFileInfo(FExe).absolutePath() + u"/kestrix.ini"_s, BatchSettings));
}

// Runs after each test and each data row, also when a check has failed halfway. The clipboard
// server outlives the run that started it, so a failed row would otherwise leave one behind to be
// counted in the next.
void TestClipboardWayland::cleanup()
{
    for (qint64 Pid : ProcessesOf(FExe))
        ::kill(pid_t(Pid), SIGKILL);
    FCompositor.Stop();
}

// Must come before anything that uses the runtime path: the config, the environments and the
// compositor. With ForUnprivileged the folder is handed over, since mode 0700 would keep the other
// user from creating a socket in it. Giving it away takes root, and the sway test asks for it only
// then.
bool TestClipboardWayland::MakeRuntimeDir(bool ForUnprivileged)
{
    FRuntime = std::make_unique<QTemporaryDir>(QDir::tempPath() + u"/kestrix-runtime-XXXXXX"_s);
    if (!FRuntime->isValid() || !ChangeMode(FRuntime->path(), 0700))
        return false;
    return !ForUnprivileged || ::chown(QFile::encodeName(FRuntime->path()).constData(),
                                       UnprivilegedId, UnprivilegedId) == 0;
}

// libwayland puts a lock file beside its socket, such as wayland-1.lock beside wayland-1.
// Requiring that pair passes over other sockets in the folder, such as the one for sway's IPC. The
// folder is read before the deadline is checked, so it is looked at least once.
QString TestClipboardWayland::WaitForSocket() const
{
    const QDeadlineTimer Deadline(10000);
    for (;;) {
        // QDir::System is the filter that lists sockets; the lock, a regular file, is looked up by
        // name instead.
        for (const QString& Name : QDir(FRuntime->path()).entryList(QDir::System)) {
            if (!Name.endsWith(u".lock"_s) &&
                QFileInfo::exists(FRuntime->filePath(Name + u".lock"_s)))
                return Name;
        }
        if (Deadline.hasExpired())
            return QString();
        QTest::qWait(50);
    }
}

QString TestClipboardWayland::StartSway(bool WithXwayland)
{
    FAsUnprivileged = ::geteuid() == 0;
    if (!MakeRuntimeDir(FAsUnprivileged))
        return QString();
    const QString Config = FRuntime->filePath(u"config"_s);
    const QString DisplayFile = FRuntime->filePath(u"display"_s);
    // Sway sets DISPLAY for what it starts once XWayland is set up.
    const QByteArray Lines = WithXwayland ? "xwayland enable\nexec sh -c 'echo \"$DISPLAY\" > " +
                                                QFile::encodeName(DisplayFile) + "'\n"
                                          : QByteArray("xwayland disable\n");
    if (!WriteAll(Config, Lines))
        return QString();
    QProcessEnvironment Env;
    Env.insert(u"PATH"_s, u"/usr/bin:/bin"_s);
    Env.insert(u"HOME"_s, FRuntime->path());
    Env.insert(u"XDG_RUNTIME_DIR"_s, FRuntime->path());
    Env.insert(u"WLR_BACKENDS"_s, u"headless"_s);
    Env.insert(u"WLR_LIBINPUT_NO_DEVICES"_s, u"1"_s);
    Env.insert(u"WLR_RENDERER"_s, u"pixman"_s);
    const auto [Program, Args] = InSession(u"sway"_s, {u"-c"_s, Config});
    const QString Log = FSandbox->filePath(u"sway.log"_s);
    if (!FCompositor.Start(Program, Args, Env, Log))
        return QString();
    const QString Socket = WaitForSocket();
    if (Socket.isEmpty())
        qWarning("%s", ReadAll(Log).right(2000).constData());
    FXDisplay.clear();
    if (WithXwayland && !Socket.isEmpty()) {
        const QDeadlineTimer Deadline(10000);
        while ((FXDisplay = DisplayWritten(DisplayFile)).isEmpty() && !Deadline.hasExpired())
            QTest::qWait(50);
        if (FXDisplay.isEmpty())
            return QString();
    }
    return Socket;
}

void TestClipboardWayland::swayServesBatch_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<bool>("clear");      // how the other program ends the server
    QTest::addColumn<QString>("display"); // DISPLAY for the run

    QTest::newRow("another program sets the clipboard")
        << BatchSettings << Batch << false << QString();
    QTest::newRow("another program clears it") << BatchSettings << Batch << true << QString();
    // A DISPLAY left over from another session names no server: Wayland serves.
    QTest::newRow("stale DISPLAY")
        << BatchSettings << Batch << false << u":%1"_s.arg(UnusedXDisplayNumber());
    // A host that takes the connection and never answers: Wayland serves
    // without asking it.
    QTest::newRow("DISPLAY of a host that never answers")
        << BatchSettings << Batch << false << u"mute"_s;
    // Far more than a pipe holds: the server waits for the reader.
    QTest::newRow("largest batch") << OnlyCustomChars(u"w"_s, 1000, 1000)
                                   << OneCharBatch(u"w"_s, 1000, 1000) << false << QString();
    // Not ASCII: no STRING.
    QTest::newRow("text above 127") << OnlyCustomChars(u"\u00E9"_s, 3, 2)
                                    << OneCharBatch(u"\u00E9"_s, 3, 2) << true << QString();
}

void TestClipboardWayland::swayServesBatch()
{
    QFETCH(QByteArray, settings);
    QFETCH(QByteArray, expected);
    QFETCH(bool, clear);
    QFETCH(QString, display);

    QVERIFY(WriteAll(QFileInfo(FExe).absolutePath() + u"/kestrix.ini"_s, settings));
    TMuteXServer Mute;
    if (display == u"mute"_s) {
        QVERIFY(Mute.Listen());
        display = Mute.Display();
    }

    const QString Socket = StartSway(false);
    QVERIFY(!Socket.isEmpty());

    // No X display that answers: the data-control protocol alone.
    QProcess Run;
    Run.setProcessEnvironment(SessionEnvironment(Socket, display));
    Run.start(FExe, {u"/clipboard"_s});
    QVERIFY(Run.waitForFinished(30000));
    QCOMPARE(Run.readAllStandardError(), QByteArray());
    QCOMPARE(Run.exitCode(), 0);

    bool Ok = false;
    QCOMPARE(WlPaste(Socket, {u"--no-newline"_s}, &Ok), expected);
    QVERIFY(Ok);
    const QList<QByteArray> Types = WlPaste(Socket, {u"--list-types"_s}).split('\n');
    for (const QByteArray Type : {"text/plain;charset=utf-8", "text/plain", "UTF8_STRING",
                                  "x-kde-passwordManagerHint", "application/x-copyq-hidden"})
        QVERIFY2(Types.contains(Type), Type.constData());
    const bool IsAscii = std::all_of(expected.cbegin(), expected.cend(),
                                     [](char C) { return static_cast<unsigned char>(C) < 0x80; });
    QCOMPARE(Types.contains("STRING"), IsAscii);
    QCOMPARE(WlPaste(Socket, {u"--no-newline"_s, u"--type"_s, u"x-kde-passwordManagerHint"_s}),
             QByteArray("secret"));
    QCOMPARE(WlPaste(Socket, {u"--no-newline"_s, u"--type"_s, u"application/x-copyq-hidden"_s}),
             QByteArray("1"));
    const QList<qint64> Servers = ProcessesOf(FExe);
    QCOMPARE(Servers.size(), 1);
    QCOMPARE(ReadAll(u"/proc/%1/comm"_s.arg(Servers.front())), QByteArray("kestrix\n"));

    QProcess Other;
    Other.setProcessEnvironment(SessionEnvironment(Socket));
    if (clear) {
        Other.start(u"wl-copy"_s, {u"--clear"_s});
        QVERIFY(Other.waitForFinished(10000));
    } else {
        Other.start(u"wl-copy"_s, {u"--foreground"_s, u"after"_s});
        QVERIFY(Other.waitForStarted(10000));
    }
    QTRY_VERIFY_WITH_TIMEOUT(ProcessesOf(FExe).isEmpty(), 10000);
    if (!clear)
        QTRY_COMPARE_WITH_TIMEOUT(WlPaste(Socket, {u"--no-newline"_s}), QByteArray("after"), 5000);
    StopProcess(Other);
}

QString TestClipboardWayland::StartKwin()
{
    FAsUnprivileged = false;
    if (!MakeRuntimeDir(false))
        return QString();
    // A copy of its own: the installed one carries a file capability, which a
    // container may refuse to exec. KWin takes its own platform plugin only
    // under its own name.
    const QString Kwin = FRuntime->filePath(u"bin/kwin_wayland"_s);
    if (!QDir().mkpath(QFileInfo(Kwin).absolutePath()) ||
        !QFile::copy(QStandardPaths::findExecutable(u"kwin_wayland"_s), Kwin))
        return QString();
    const QString DisplayFile = FRuntime->filePath(u"display"_s);
    QProcessEnvironment Env;
    Env.insert(u"PATH"_s, u"/usr/bin:/bin"_s);
    Env.insert(u"HOME"_s, FRuntime->path());
    Env.insert(u"XDG_RUNTIME_DIR"_s, FRuntime->path());
    const QString Log = FSandbox->filePath(u"kwin.log"_s);
    // KWin sets DISPLAY for the programs it starts once XWayland is up.
    if (!FCompositor.Start(Kwin,
                           {u"--virtual"_s, u"--xwayland"_s, u"--socket"_s, u"kestrix-kwin"_s,
                            u"sh -c 'echo \"$DISPLAY\" > %1'"_s.arg(DisplayFile)},
                           Env, Log))
        return QString();
    const QDeadlineTimer Deadline(30000);
    while ((FXDisplay = DisplayWritten(DisplayFile)).isEmpty() && !Deadline.hasExpired() &&
           FCompositor.IsRunning())
        QTest::qWait(50);
    if (FXDisplay.isEmpty()) {
        qWarning("%s", ReadAll(Log).right(2000).constData());
        return QString();
    }
    return u"kestrix-kwin"_s;
}

void TestClipboardWayland::xwaylandDesktopsServeBothSides_data()
{
    QTest::addColumn<QString>("compositor");
    QTest::newRow("sway") << u"sway"_s;
    QTest::newRow("KWin") << u"kwin_wayland"_s;
}

// DISPLAY set as sway and KWin set it with XWayland: the Wayland clipboard
// is served, and the compositor hands it to X programs once one of their
// windows has the focus.
void TestClipboardWayland::xwaylandDesktopsServeBothSides()
{
    QFETCH(QString, compositor);
    if (QStandardPaths::findExecutable(compositor).isEmpty())
        QFAIL(qPrintable(compositor + u" is missing (scripts/install-deps.sh test)"_s));
    QVERIFY(WriteAll(QFileInfo(FExe).absolutePath() + u"/kestrix.ini"_s, LargestSettings));
    const QString Socket = compositor == u"sway"_s ? StartSway(true) : StartKwin();
    QVERIFY(!Socket.isEmpty());
    QProcessEnvironment Session = SessionEnvironment(Socket, FXDisplay);

    QProcess Run;
    Run.setProcessEnvironment(Session);
    Run.start(FExe, {u"/clipboard"_s});
    QVERIFY(Run.waitForFinished(30000));
    QCOMPARE(Run.readAllStandardError(), QByteArray());
    QCOMPARE(Run.exitCode(), 0);
    bool Ok = false;
    QCOMPARE(WlPaste(Socket, {u"--no-newline"_s}, &Ok), LargestBatch);
    QVERIFY(Ok);

    // An X window with the focus, as a user pasting into an X program has.
    QProcess XWindow;
    XWindow.setProcessEnvironment(Session);
    XWindow.setStandardOutputFile(QProcess::nullDevice());
    const auto [Xev, XevArgs] = InSession(u"xev"_s, {});
    XWindow.start(Xev, XevArgs);
    QVERIFY(XWindow.waitForStarted(10000));
    // The compositor lets X programs read the clipboard once their window
    // is up and has the focus.
    const auto [Targets, TargetsArgs] =
        InSession(u"xclip"_s, {u"-o"_s, u"-selection"_s, u"clipboard"_s, u"-t"_s, u"TARGETS"_s});
    QTRY_VERIFY_WITH_TIMEOUT(
        RunTool(Targets, TargetsArgs, Session).split('\n').contains("UTF8_STRING"), 30000);
    const auto [Xclip, XclipArgs] =
        InSession(u"xclip"_s, {u"-o"_s, u"-selection"_s, u"clipboard"_s});
    bool Read = false;
    QCOMPARE(RunTool(Xclip, XclipArgs, Session, &Read, 60000), LargestBatch);
    QVERIFY(Read);
    StopProcess(XWindow);

    QProcess Other;
    Other.setProcessEnvironment(SessionEnvironment(Socket));
    Other.start(u"wl-copy"_s, {u"--foreground"_s, u"after"_s});
    QVERIFY(Other.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(ProcessesOf(FExe).isEmpty(), 10000);
    StopProcess(Other);
}

QString TestClipboardWayland::SwayServingLargestBatch()
{
    if (!WriteAll(QFileInfo(FExe).absolutePath() + u"/kestrix.ini"_s, LargestSettings))
        return QString();
    const QString Socket = StartSway(false);
    if (Socket.isEmpty())
        return QString();
    QProcess Run;
    Run.setProcessEnvironment(SessionEnvironment(Socket));
    Run.start(FExe, {u"/clipboard"_s});
    if (!Run.waitForFinished(30000) || Run.exitCode() != 0)
        return QString();
    return Socket;
}

namespace {

// Reads what wl-paste gives at 64 KiB a second into the file argv[1].
const char SlowReader[] = R"(
import subprocess, sys, time
paste = subprocess.Popen(["wl-paste", "--no-newline"], stdout=subprocess.PIPE)
with open(sys.argv[1], "wb") as out:
    while True:
        piece = paste.stdout.read(65536)
        if not piece:
            break
        out.write(piece)
        time.sleep(1)
sys.exit(paste.wait())
)";

// Asks for the clipboard and reads nothing until the file argv[1] exists,
// then reads it all into argv[2].
const char IdleReader[] = R"(
import os, subprocess, sys, time
paste = subprocess.Popen(["wl-paste", "--no-newline"], stdout=subprocess.PIPE)
while not os.path.exists(sys.argv[1]):
    time.sleep(0.05)
data = paste.stdout.read()
with open(sys.argv[2], "wb") as out:
    out.write(data)
sys.exit(paste.wait())
)";

// Takes ten bytes and closes its end.
const char ShortReader[] = R"(
import subprocess, sys
paste = subprocess.Popen(["wl-paste", "--no-newline"], stdout=subprocess.PIPE)
paste.stdout.read(10)
paste.stdout.close()
paste.wait()
)";

// The pipes that process Pid holds (only root sees them: the server is
// undumpable).
int PipesOf(qint64 Pid)
{
    int Count = 0;
    const QString Folder = u"/proc/%1/fd"_s.arg(Pid);
    for (const QString& Fd : QDir(Folder).entryList(QDir::NoDotAndDotDot | QDir::System)) {
        char Target[64] = {};
        const QByteArray Link = QFile::encodeName(Folder + u'/' + Fd);
        if (::readlink(Link.constData(), Target, sizeof Target - 1) > 0 &&
            std::strncmp(Target, "pipe:", 5) == 0)
            ++Count;
    }
    return Count;
}

} // namespace

void TestClipboardWayland::clearingTakesOnlyOurBatch_data()
{
    QTest::addColumn<bool>("otherCopies");
    QTest::newRow("still ours: cleared") << false;
    QTest::newRow("another program copied: left alone") << true;
}

// The server of a run with a clearing time takes the batch off the
// clipboard once the time has passed, if the clipboard still holds it.
void TestClipboardWayland::clearingTakesOnlyOurBatch()
{
    QFETCH(bool, otherCopies);
    const QString Socket = StartSway(false);
    QVERIFY(!Socket.isEmpty());
    // The run's side of /clipboard, with the server the program installs.
    const QProcessEnvironment Session = SessionEnvironment(Socket);
    QString Outcome = u"OK"_s;
    {
        const TScopedEnvironment Display("DISPLAY", QByteArray());
        const TScopedEnvironment Runtime("XDG_RUNTIME_DIR", QFile::encodeName(FRuntime->path()));
        const TScopedEnvironment Wayland("WAYLAND_DISPLAY", Socket.toUtf8());
        try {
            HandClipboardTextToServer(QString::fromLatin1(Batch),
                                      QFile::encodeName(ClipboardServerOf(FExe)),
                                      QFile::encodeName(FExe), std::chrono::seconds(20), 2);
        } catch (const std::exception& Error) {
            Outcome = QString::fromUtf8(Error.what());
        }
    }
    QCOMPARE(Outcome, u"OK"_s);
    bool Ok = false;
    QCOMPARE(WlPaste(Socket, {u"--no-newline"_s}, &Ok), Batch);

    QProcess Other;
    Other.setProcessEnvironment(Session);
    if (otherCopies) {
        Other.start(u"wl-copy"_s, {u"--foreground"_s, u"after"_s});
        QVERIFY(Other.waitForStarted(10000));
    }
    // Either way the server ends: once cleared, or once another program has
    // the clipboard, after which nothing is left that could clear it.
    QTRY_VERIFY_WITH_TIMEOUT(ProcessesOf(FExe).isEmpty(), 20000);
    const QByteArray Left = WlPaste(Socket, {u"--no-newline"_s}, &Ok);
    if (otherCopies) {
        QCOMPARE(Left, QByteArray("after"));
        QVERIFY(Ok);
    } else {
        QVERIFY2(!Ok, Left.constData());
    }
    StopProcess(Other);
}

// A reader that keeps taking bytes is served to the end, however slowly.
void TestClipboardWayland::slowReaderGetsWholeBatch()
{
    const QString Socket = SwayServingLargestBatch();
    QVERIFY(!Socket.isEmpty());
    const QString Out = FSandbox->filePath(u"slow.out"_s);
    QProcess Reader;
    QVERIFY(StartReader(Reader, Socket, SlowReader, {Out}));
    // About a minute at this pace.
    QVERIFY(Reader.waitForFinished(240000));
    QCOMPARE(Reader.exitCode(), 0);
    QCOMPARE(ReadAll(Out), LargestBatch);
    QCOMPARE(ProcessesOf(FExe).size(), 1);
}

// Readers that ask and then read nothing, and one that closes its end early,
// hold up no other reader: one that reads at once gets the whole batch while
// the idle ones are still being served, and they get theirs when they read.
void TestClipboardWayland::idleReadersHoldUpNoOne()
{
    if (::geteuid() != 0)
        QSKIP("only root sees which readers the undumpable server still serves");
    const QString Socket = SwayServingLargestBatch();
    QVERIFY(!Socket.isEmpty());
    const QList<qint64> Servers = ProcessesOf(FExe);
    QCOMPARE(Servers.size(), 1);
    const int Before = PipesOf(Servers.front());

    const QString Go = FSandbox->filePath(u"go"_s);
    QFile::remove(Go);
    std::vector<std::unique_ptr<QProcess>> Idle;
    for (int I = 0; I < 6; ++I) {
        Idle.push_back(std::make_unique<QProcess>());
        QVERIFY(StartReader(*Idle.back(), Socket, IdleReader,
                            {Go, FSandbox->filePath(u"idle%1.out"_s.arg(I))}));
    }
    // Each has asked and holds a pipe of the server's.
    QTRY_VERIFY_WITH_TIMEOUT(PipesOf(Servers.front()) >= Before + 6, 20000);
    QProcess Short;
    QVERIFY(StartReader(Short, Socket, ShortReader, {}));
    QVERIFY(Short.waitForFinished(30000));

    bool Ok = false;
    QCOMPARE(WlPaste(Socket, {u"--no-newline"_s}, &Ok), LargestBatch);
    QVERIFY(Ok);
    QCOMPARE(PipesOf(Servers.front()), Before + 6);
    for (const auto& Reader : Idle)
        QCOMPARE(Reader->state(), QProcess::Running);

    QVERIFY(WriteAll(Go, "go"));
    for (int I = 0; I < 6; ++I) {
        QVERIFY(Idle[I]->waitForFinished(60000));
        QCOMPARE(Idle[I]->exitCode(), 0);
        QCOMPARE(ReadAll(FSandbox->filePath(u"idle%1.out"_s.arg(I))), LargestBatch);
    }
    QCOMPARE(ProcessesOf(FExe).size(), 1);
}

void TestClipboardWayland::westonXwaylandServesBatch()
{
    // Written again because the last sway row leaves its own settings beside the program.
    QVERIFY(WriteAll(QFileInfo(FExe).absolutePath() + u"/kestrix.ini"_s, BatchSettings));
    // Weston's headless output has no seat, and wl-paste needs one: its X11
    // output, on an Xvfb of the test's own, brings a keyboard and a pointer.
    TXvfbSession Host;
    QVERIFY2(Host.Start(), "Xvfb could not be started");
    QVERIFY(MakeRuntimeDir(false));
    const QString Log = FRuntime->filePath(u"weston.log"_s);
    QProcessEnvironment Env = KestrixEnvironment(Host.Display(), FRuntime->path());
    QVERIFY(FCompositor.Start(u"weston"_s,
                              {u"--backend=x11-backend.so"_s, u"--xwayland"_s, u"--use-pixman"_s,
                               u"--socket=kestrix-weston"_s, u"--idle-time=0"_s, u"--log="_s + Log},
                              Env, FSandbox->filePath(u"weston.out"_s)));
    QString XWayland;
    const QRegularExpression Listening(u"xserver listening on display (:\\d+)"_s);
    // Weston picks the display number itself, so it is taken from the log: "xserver listening on
    // display :1" gives ":1". Each try reads the log anew, and the match stays in XWayland for the
    // session below.
    const auto Listens = [&] {
        XWayland = Listening.match(QString::fromUtf8(ReadAll(Log))).captured(1);
        return !XWayland.isEmpty();
    };
    QTRY_VERIFY2_WITH_TIMEOUT(Listens(), ReadAll(Log).right(2000).constData(), 10000);

    // Both names set, as in a GNOME or Plasma session: X serves.
    const QProcessEnvironment Session = SessionEnvironment(u"kestrix-weston"_s, XWayland);
    QProcess Run;
    Run.setProcessEnvironment(Session);
    Run.start(FExe, {u"/clipboard"_s});
    QVERIFY(Run.waitForFinished(30000));
    QCOMPARE(Run.readAllStandardError(), QByteArray());
    QCOMPARE(Run.exitCode(), 0);

    QCOMPARE(ReadClipboard(Session), Batch);
    // A Wayland program reads it through the compositor's bridge.
    bool Ok = false;
    // Retried, because the bridge passes the X clipboard on with a delay.
    QTRY_COMPARE_WITH_TIMEOUT(WlPaste(u"kestrix-weston"_s, {u"--no-newline"_s}, &Ok), Batch, 5000);
    QVERIFY(TakeClipboard(Session, "after"));
    QTRY_VERIFY_WITH_TIMEOUT(ProcessesOf(FExe).isEmpty(), 10000);
}

void TestClipboardWayland::westonAloneFailsAndSaysWhy()
{
    QVERIFY(WriteAll(QFileInfo(FExe).absolutePath() + u"/kestrix.ini"_s, BatchSettings));
    QVERIFY(MakeRuntimeDir(false));
    QProcessEnvironment Env = KestrixEnvironment({}, FRuntime->path());
    const QString Log = FSandbox->filePath(u"weston-alone.log"_s);
    QVERIFY(FCompositor.Start(
        u"weston"_s,
        {u"--backend=headless-backend.so"_s, u"--socket=kestrix-alone"_s, u"--idle-time=0"_s}, Env,
        Log));
    QVERIFY2(!WaitForSocket().isEmpty(), ReadAll(Log).right(2000).constData());

    // The error box goes to standard error: no X display answers, and the
    // toolkit is held to X, so that its Wayland plugin, where it is
    // installed, does not show the box on weston instead.
    QProcessEnvironment Session = SessionEnvironment(u"kestrix-alone"_s);
    Session.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    QProcess Run;
    Run.setProcessEnvironment(Session);
    Run.start(FExe, {u"/clipboard"_s});
    QVERIFY(Run.waitForFinished(30000));
    QCOMPARE(Run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(Run.exitCode(), 1);
    QCOMPARE(
        QString::fromUtf8(Run.readAllStandardError()),
        u"kestrix: Error occurred while running in command line mode.\nkestrix:\nkestrix:"
        " EClipboardException: Cannot open clipboard: This Wayland compositor lets only a "
        "window with the focus set the clipboard, and no X display answers; run XWayland "
        "(DISPLAY), or a compositor with the data-control protocol, such as KDE Plasma or sway.\n"_s);
    // The server has gone with its answer; nothing holds the batch.
    QTRY_VERIFY_WITH_TIMEOUT(ProcessesOf(FExe).isEmpty(), 5000);
    QVERIFY(FCompositor.IsRunning());
}

// No GUI application is created: the test needs no display itself and reaches the clipboard only
// through other programs.
QTEST_GUILESS_MAIN(TestClipboardWayland)
#include "tst_clipboard_wayland.moc"
