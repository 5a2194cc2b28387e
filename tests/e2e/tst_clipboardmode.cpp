// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// /clipboard on the test's own X server: the batch served after the run has
// ended, in every form, by one undumpable server that ends once another
// program takes the clipboard.

#include "support/KestrixRun.h"

#include "settings/MySettings.h"
#include "support/ListeningSocket.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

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

} // namespace

class TestClipboardMode : public TKestrixRunTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void clipboardServesBatch_data();
    void clipboardServesBatch();
    void clipboardServerLeavesOutputsAlone();
    void clipboardParallelRunsLeaveOneServer();
    void clipboardClearedEndsServer();
    void clearingTimeTakesOnlyOurBatch_data();
    void clearingTimeTakesOnlyOurBatch();
    void clipboardServerIsNotDumpable();
    void clipboardRunAndServerMapNoWindows();
    void clipboardWithoutCompositorServesX_data();
    void clipboardWithoutCompositorServesX();
    void clipboardServerKeepsOneCopy_data();
    void clipboardServerKeepsOneCopy();
    void clipboardAfterEmptyPoolWarning();
};

void TestClipboardMode::initTestCase()
{
    VERIFY_KESTRIX_BUILT();
}

void TestClipboardMode::cleanupTestCase()
{
    FXvfb.Stop();
}

void TestClipboardMode::clipboardServesBatch_data()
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
        << OneCharBatch(u"n"_s, 1000, 1000);
}

void TestClipboardMode::clipboardServesBatch()
{
    QFETCH(QByteArray, settings);
    QFETCH(QStringList, args);
    QFETCH(QByteArray, expected);

    QVERIFY2(!RequireXvfb().isEmpty(), "Xvfb could not be started");
    TSandbox Box(settings);
    QVERIFY(Box.IsValid());
    QVERIFY(TakeClipboard("before"));

    const TRun Run = Box.Run(args, DisplayEnvironment());
    VERIFY_QUIET_RUN(Run);
    QCOMPARE(Entries(Box.Cwd()), QStringList());
    VERIFY_SANDBOX_CLEAN(Box);

    // Read only after the process has ended: the text must outlive it.
    const QByteArray Text = ReadClipboard();
    if (expected.isNull()) {
        VERIFY_DEFAULT_BATCH(Text, u"\r\n"_s);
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
    VERIFY_SERVER_ENDS_ONCE_TAKEN(Box.Exe());
    QCOMPARE(ReadClipboard(), QByteArray("after"));
}

// A caller that reads the output of /clipboard (a pipe, $(...) in a shell)
// waits for end of file: the server left behind must not hold the pipes.
void TestClipboardMode::clipboardServerLeavesOutputsAlone()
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

    VERIFY_SERVER_ENDS_ONCE_TAKEN(Box.Exe());
}

// Runs started together each take the clipboard; once they have ended only
// the one that owns it still holds a batch.
void TestClipboardMode::clipboardParallelRunsLeaveOneServer()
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
    VERIFY_DEFAULT_BATCH(ReadClipboard(), u"\r\n"_s);
    QCOMPARE(ProcessesOf(Box.Exe()).size(), 1);

    VERIFY_SERVER_ENDS_ONCE_TAKEN(Box.Exe());
    QCOMPARE(ReadClipboard(), QByteArray("after"));
}

// A clipboard cleared to no owner, as "clear clipboard" tools do, holds
// nothing for the server to serve.
void TestClipboardMode::clipboardClearedEndsServer()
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

void TestClipboardMode::clearingTimeTakesOnlyOurBatch_data()
{
    QTest::addColumn<bool>("copiedMeanwhile");
    QTest::newRow("still ours: cleared") << false;
    QTest::newRow("another program copied: left alone") << true;
}

// A clearing time in the settings file: the server takes the batch off the
// X clipboard after it, and ends, but never another program's later copy.
void TestClipboardMode::clearingTimeTakesOnlyOurBatch()
{
    QFETCH(bool, copiedMeanwhile);
    QVERIFY2(!RequireXvfb().isEmpty(), "Xvfb could not be started");
    TPasswordOptions Options;
    Options.ClearClipboardSeconds = 2;
    TSandbox Box(SettingsFileContent(Options));
    QVERIFY(Box.IsValid());
    const TRun Run = Box.Run({u"/clipboard"_s}, DisplayEnvironment());
    VERIFY_QUIET_RUN(Run);
    QCOMPARE(ReadClipboard().count("\r\n"), 4);
    if (copiedMeanwhile)
        QVERIFY(TakeClipboard("after"));
    // Gone within the time and a margin for a loaded machine; never earlier
    // than asked is the owner's own test.
    QTRY_VERIFY_WITH_TIMEOUT(ProcessesOf(Box.Exe()).isEmpty(), 20000);
    if (copiedMeanwhile)
        QCOMPARE(ReadClipboard(), QByteArray("after"));
    else
        QVERIFY2(ReadClipboard().isNull(), "the clipboard still has an owner");
}

// Undumpable: no core file and no ptrace or /proc/PID/mem access to the batch,
// even for its own user. The kernel shows it by giving the process's files in
// /proc to root.
void TestClipboardMode::clipboardServerIsNotDumpable()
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

    VERIFY_SERVER_ENDS_ONCE_TAKEN(Box.Exe());
}

// The run loads the windows only for a box, and the server that holds the
// batch maps none of the window stack, nor even Qt Core and ICU.
void TestClipboardMode::clipboardRunAndServerMapNoWindows()
{
    QVERIFY2(!RequireXvfb().isEmpty(), "Xvfb could not be started");
    TSandbox Box(OnlyCustomChars(u"m"_s, 3, 3));
    QVERIFY(Box.IsValid());
    const QString Module = QFileInfo(ClipboardServerOf(Box.Exe())).absolutePath() + u'/' +
                           QFileInfo(QStringLiteral(KESTRIX_GUI_LIBRARY)).fileName();
    QVERIFY(QFile::remove(Module));

    const TRun Run = Box.Run({u"/clipboard"_s}, DisplayEnvironment());
    VERIFY_QUIET_RUN(Run);
    QCOMPARE(ReadClipboard(), QByteArray("mmm\r\nmmm\r\nmmm"));
    const QList<qint64> Servers = ProcessesOf(Box.Exe());
    QCOMPARE(Servers.size(), 1);
    if (::geteuid() == 0) {
        const QString Maps = QString::fromLatin1(ReadAll(u"/proc/%1/maps"_s.arg(Servers.front())));
        QVERIFY2(Maps.contains(u"libxcb"_s), qPrintable(Maps));
        for (const QString& Library :
             {u"libQt6Core"_s, u"libQt6Gui"_s, u"libQt6Widgets"_s, u"libkestrix-gui"_s, u"libicu"_s,
              u"libfontconfig"_s, u"libfreetype"_s, u"libEGL"_s})
            QVERIFY2(!Maps.contains(Library), qPrintable(Library));
    }

    VERIFY_SERVER_ENDS_ONCE_TAKEN(Box.Exe());
}

// WAYLAND_DISPLAY naming a compositor that is not there, or one that takes
// the connection and never answers (a suspended session): the X display
// serves, once the compositor's answer time has passed.
void TestClipboardMode::clipboardWithoutCompositorServesX_data()
{
    QTest::addColumn<bool>("silent");
    QTest::newRow("no compositor") << false;
    QTest::newRow("a compositor that never answers") << true;
}

void TestClipboardMode::clipboardWithoutCompositorServesX()
{
    QFETCH(bool, silent);
    QVERIFY2(!RequireXvfb().isEmpty(), "Xvfb could not be started");
    TSandbox Box(OnlyCustomChars(u"m"_s, 3, 3));
    QVERIFY(Box.IsValid());
    QTemporaryDir Runtime;
    QVERIFY(Runtime.isValid());
    const QString Socket = Runtime.filePath(u"wayland-silent"_s);
    TListeningSocket Compositor;
    if (silent)
        QVERIFY(Compositor.ListenLocal(Socket));
    QProcessEnvironment Env = DisplayEnvironment();
    Env.insert(u"WAYLAND_DISPLAY"_s, Socket);
    QVERIFY(TakeClipboard("before"));

    const TRun Run = Box.Run({u"/clipboard"_s}, Env);
    VERIFY_QUIET_RUN(Run);
    QCOMPARE(ReadClipboard(), QByteArray("mmm\r\nmmm\r\nmmm"));
    VERIFY_SERVER_ENDS_ONCE_TAKEN(Box.Exe());
}

// The batch lives in the server's one locked block and nowhere else, also
// after programs have read it in every form, in one piece and in INCR steps.
void TestClipboardMode::clipboardServerKeepsOneCopy_data()
{
    QTest::addColumn<QByteArray>("settings");

    QTest::addRow("five passwords") << QByteArray();
    QTest::addRow("one short password")
        << SettingsFile({u"PasswordLength=12"_s, u"NumberOfPasswords=1"_s});
    QTest::addRow("largest batch")
        << SettingsFile({u"PasswordLength=1000"_s, u"NumberOfPasswords=1000"_s});
}

void TestClipboardMode::clipboardServerKeepsOneCopy()
{
    QFETCH(QByteArray, settings);

    if (::geteuid() != 0)
        QSKIP("only root reads the memory of the undumpable server");
    QVERIFY2(!RequireXvfb().isEmpty(), "Xvfb could not be started");
    TSandbox Box(settings);
    QVERIFY(Box.IsValid());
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

    VERIFY_SERVER_ENDS_ONCE_TAKEN(Box.Exe());
}

// After the warning box the run has threads; its clipboard server is a fresh
// start of the program, not a copy of the run.
void TestClipboardMode::clipboardAfterEmptyPoolWarning()
{
    QVERIFY2(!RequireXvfb().isEmpty(), "Xvfb could not be started");
    TSandbox Box(EmptyPoolSettings());
    QVERIFY(Box.IsValid());
    QVERIFY(TakeClipboard("before"));
    TStartedKestrix Kestrix;
    QVERIFY(Kestrix.Start(Box.Exe(), {u"/clipboard"_s}, Box.Cwd(), DisplayEnvironment()));

    const QString Warning = WaitForWindow(u"Warning"_s);
    QVERIFY2(!Warning.isEmpty(), "no Warning box appeared");
    QCOMPARE(ReadClipboard(), QByteArray("before"));
    QVERIFY(PressKeys(Warning, u"Return"_s));
    VERIFY_ENDS(Kestrix, 0, "the warning was closed");
    QCOMPARE(Kestrix.readAllStandardError(), QByteArray());

    // The empty batch is on the clipboard.
    QCOMPARE(ReadClipboard(), QByteArray(""));
    const QList<qint64> Servers = ProcessesOf(Box.Exe());
    QCOMPARE(Servers.size(), 1);
    QCOMPARE(ReadAll(u"/proc/%1/cmdline"_s.arg(Servers.front())),
             QFile::encodeName(Box.Exe()) + '\0');
    VERIFY_SANDBOX_CLEAN(Box);

    VERIFY_SERVER_ENDS_ONCE_TAKEN(Box.Exe());
}

QTEST_GUILESS_MAIN(TestClipboardMode)
#include "tst_clipboardmode.moc"
