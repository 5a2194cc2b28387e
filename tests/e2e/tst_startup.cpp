// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What a start of the executable makes of its parameters and of where it
// finds itself: the switches it takes, the two that print, those it passes
// over (naming the ones that look like a switch mistyped), empty arguments,
// the settings file it reads and never writes there.

#include "support/KestrixRun.h"

#include "KestrixBuildConfig.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The one line on standard error for a first parameter that looks like a
// switch mistyped.
QByteArray MistypedNote(const QString& Parameter)
{
    return u"Kestrix knows no switch \"%1\": its switches are /file NAME and /clipboard (see "
           u"kestrix --help).\n"_s.arg(Parameter)
               .toUtf8();
}

// What --help prints for a copy whose settings file is SettingsFile.
QByteArray UsageText(const QString& SettingsFile)
{
    return (u"Usage: kestrix [/file NAME | /clipboard]\n"
            u"       kestrix --help | --version\n"
            u"\n"
            u"Without parameters Kestrix opens its window. A switch makes one batch of\n"
            u"passwords with the options that the window stored last, delivers it and\n"
            u"ends, without a window:\n"
            u"  /file NAME     writes the batch to the file NAME\n"
            u"  /clipboard     puts the batch on the clipboard\n"
            u"  -h, --help     prints this text\n"
            u"  -V, --version  prints the version\n"
            u"Only the first parameter can be a switch, in any case of its letters; any\n"
            u"other first parameter ends Kestrix at once.\n"
            u"\n"
            u"Settings file: %1\n"
            u"\n"
            u"Exit status: 0 when the batch was delivered, the window was closed, or the\n"
            u"first parameter was no switch; 1 when a switch failed, or when the window or\n"
            u"a box was needed and there is no display.\n"
            u"\n"
            u"The manual page tells more: man kestrix\n"_s)
        .arg(SettingsFile)
        .toUtf8();
}

// Takes the window module away from Box's copy: a run that needs a window or
// a box then fails, saying so.
bool RemoveWindowModule(const TSandbox& Box)
{
    return QFile::remove(
        QDir::cleanPath(Box.Root() + u"/" KESTRIX_BIN_TO_LIBDIR "/"_s +
                        QFileInfo(QStringLiteral(KESTRIX_GUI_LIBRARY)).fileName()));
}

QByteArray VersionText()
{
    const QDate Released(KESTRIX_RELEASE_YEAR, KESTRIX_RELEASE_MONTH, KESTRIX_RELEASE_DAY);
    return "Kestrix " KESTRIX_VERSION_TEXT " (" + Released.toString(Qt::ISODate).toUtf8() + ")\n";
}

} // namespace

class TestStartup : public TKestrixRunTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void withoutProcFileSystem();
    void executableInFolderNotValidUtf8();
    void emptyArgumentsAreNoParameters_data();
    void emptyArgumentsAreNoParameters();
    void emptyArgumentOpensWindow();
    void unrecognisedSwitchEndsAtOnce_data();
    void unrecognisedSwitchEndsAtOnce();
    void mistypedSwitchWithDisplayOpensNoWindow();
    void printingSwitches_data();
    void printingSwitches();
    void settingsFileUntouched_data();
    void settingsFileUntouched();
    void serverVariableIsNoSwitch_data();
    void serverVariableIsNoSwitch();
    void windowProcessIsNotDumpable();
};

void TestStartup::initTestCase()
{
    VERIFY_KESTRIX_BUILT();
}

void TestStartup::cleanupTestCase()
{
    FXvfb.Stop();
}

void TestStartup::withoutProcFileSystem()
{
    // With no /proc the executable cannot learn its own path. It must say so
    // and stop, and never take the settings from a relative ".ini" in the
    // current folder. The loader cannot expand $ORIGIN then either, so the
    // libraries are named for it here.
    TSandbox Box(SettingsFile({u"PasswordLength=8"_s}));
    QVERIFY(Box.IsValid());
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

void TestStartup::executableInFolderNotValidUtf8()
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

// A lone pair of double quotes gives no parameter, so each of these runs as
// the same command line without its empty arguments.
void TestStartup::emptyArgumentsAreNoParameters_data()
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

void TestStartup::emptyArgumentsAreNoParameters()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, same);

    TSandbox Expected(OnlyCustomChars(u"e"_s, 3, 2));
    QVERIFY(Expected.IsValid());
    const TRun Want = Expected.Run(same);
    QVERIFY2(Want.Finished && !Want.Crashed, qPrintable(Describe(Want)));

    TSandbox Box(OnlyCustomChars(u"e"_s, 3, 2));
    QVERIFY(Box.IsValid());
    const TRun Run = Box.Run(args);
    VERIFY_RUNS_ALIKE(Run, Box, Want, Expected);
    // One pool character: a written batch is known to the byte.
    for (const QString& Name : Entries(Expected.Cwd()))
        QCOMPARE(ReadAll(Box.InCwd(Name)), QByteArray("eee\r\neee"));
    VERIFY_SANDBOX_CLEAN(Box);
}

// With a display, a command line of nothing but "" is an interactive start.
void TestStartup::emptyArgumentOpensWindow()
{
    QVERIFY2(!RequireXvfb().isEmpty(), "Xvfb could not be started");
    TSandbox Box(SettingsFile({u"PasswordLength=9"_s}));
    QVERIFY(Box.IsValid());
    TStartedKestrix Kestrix;
    QVERIFY(Kestrix.Start(Box.Exe(), {QString()}, Box.Cwd(), DisplayEnvironment()));

    const QString Window = WaitForWindow(u"Kestrix"_s);
    QVERIFY2(!Window.isEmpty(), qPrintable(u"the main window did not open; "_s + StateOf(Kestrix)));
    QVERIFY(PressKeys(Window, u"alt+F4"_s));
    VERIFY_ENDS(Kestrix, 0, "Alt+F4");
    QCOMPARE(Kestrix.readAllStandardError(), QByteArray());
    // Closed as an interactive window: the close query stored the options.
    QCOMPARE(ReadAll(Box.SettingsPath()), WrittenSettings({{"PasswordLength", "9"}}));
    QCOMPARE(Entries(Box.Cwd()), QStringList());
}

// Any other first parameter ends the program at once with status 0, and
// leaves no file. One that looks like a switch mistyped ("/", "-" or "--",
// then ASCII letters only) is named in one line on standard error.
void TestStartup::unrecognisedSwitchEndsAtOnce_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("note");

    const QString Out = u"out.txt"_s;
    QTest::addRow("-file") << QStringList{u"-file"_s, Out} << true;
    QTest::addRow("--file") << QStringList{u"--file"_s, Out} << true;
    QTest::addRow("/help") << QStringList{u"/help"_s, Out} << true;
    QTest::addRow("-x") << QStringList{u"-x"_s} << true;
    QTest::addRow("/filex") << QStringList{u"/filex"_s, Out} << true;
    QTest::addRow("/fil") << QStringList{u"/fil"_s, Out} << true;
    QTest::addRow("/FILEX in capitals") << QStringList{u"/FILEX"_s, Out} << true;
    QTest::addRow("/clipboards") << QStringList{u"/clipboards"_s} << true;
    QTest::addRow("/clip") << QStringList{u"/clip"_s} << true;
    QTest::addRow("--helpme") << QStringList{u"--helpme"_s} << true;
    QTest::addRow("-version") << QStringList{u"-version"_s} << true;
    // The empty argument is no parameter: "out.txt" is parameter 1.
    QTest::addRow("empty text") << QStringList{QString(), Out} << false;
    QTest::addRow("file without slash") << QStringList{u"file"_s, Out} << false;
    QTest::addRow("//file") << QStringList{u"//file"_s, Out} << false;
    QTest::addRow("---file") << QStringList{u"---file"_s, Out} << false;
    QTest::addRow("backslash") << QStringList{u"\\file"_s, Out} << false;
    QTest::addRow("leading space") << QStringList{u" /file"_s, Out} << false;
    QTest::addRow("trailing space") << QStringList{u"/file "_s, Out} << false;
    QTest::addRow("a digit") << QStringList{u"/file2"_s, Out} << false;
    QTest::addRow("a hyphen inside") << QStringList{u"--help-me"_s} << false;
    QTest::addRow("slash alone") << QStringList{u"/"_s} << false;
    QTest::addRow("hyphen alone") << QStringList{u"-"_s} << false;
    QTest::addRow("two hyphens alone") << QStringList{u"--"_s} << false;
    QTest::addRow("switch as second parameter") << QStringList{Out, u"/file"_s, Out} << false;
    // Only ASCII letters match regardless of case, and only they make a word.
    QTest::addRow("dotless i") << QStringList{u"/f\u0131le"_s, Out} << false;
    QTest::addRow("dotted capital I") << QStringList{u"/F\u0130LE"_s, Out} << false;
    QTest::addRow("fullwidth letters") << QStringList{u"/\uFF46\uFF49\uFF4C\uFF45"_s, Out} << false;
}

void TestStartup::unrecognisedSwitchEndsAtOnce()
{
    QFETCH(QStringList, args);
    QFETCH(bool, note);

    TSandbox Box(SettingsFile({u"PasswordLength=12"_s}));
    QVERIFY(Box.IsValid());

    const TRun Run = Box.Run(args);
    VERIFY_RUN(Run, 0);
    QCOMPARE(Run.Out, QByteArray());
    QString First;
    for (const QString& Arg : args) {
        if (!Arg.isEmpty()) {
            First = Arg;
            break;
        }
    }
    QCOMPARE(Run.Err, note ? MistypedNote(First) : QByteArray());
    QCOMPARE(Entries(Box.Cwd()), QStringList());
    VERIFY_SANDBOX_CLEAN(Box);
}

// With a display the note changes nothing either: the process ends by
// itself (a window would wait for its user) without the window module.
void TestStartup::mistypedSwitchWithDisplayOpensNoWindow()
{
    QVERIFY2(!RequireXvfb().isEmpty(), "Xvfb could not be started");
    TSandbox Box(SettingsFile({u"PasswordLength=12"_s}));
    QVERIFY(Box.IsValid());
    QVERIFY(RemoveWindowModule(Box));

    const TRun Run = Box.Run({u"-clipboard"_s}, DisplayEnvironment());
    VERIFY_RUN(Run, 0);
    QCOMPARE(Run.Out, QByteArray());
    QCOMPARE(Run.Err, MistypedNote(u"-clipboard"_s));
    VERIFY_SANDBOX_CLEAN(Box);
}

// --help and --version print to standard output and end with status 0,
// whether a display is there or not, without the window module (the copy
// has none: loading it would fail the run), and before the settings file is
// read (one that cannot be read makes no error box of them).
void TestStartup::printingSwitches_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("help");       // else the version
    QTest::addColumn<QString>("display"); // "": none; "xvfb": the test's; "dead": no server
    QTest::addColumn<bool>("unreadableSettings");

    const struct
    {
        const char* Name;
        QStringList Args;
        bool Help;
    } Spellings[] = {
        {"--help", {u"--help"_s}, true},
        {"-h", {u"-h"_s}, true},
        {"--HELP", {u"--HELP"_s}, true},
        {"--help with more parameters", {u"--help"_s, u"/file"_s, u"out.txt"_s}, true},
        {"--help after an empty argument", {QString(), u"--help"_s}, true},
        {"--version", {u"--version"_s}, false},
        {"-V", {u"-V"_s}, false},
        {"-v", {u"-v"_s}, false},
    };
    for (const auto& Spelling : Spellings) {
        QTest::addRow("%s, no display", Spelling.Name)
            << Spelling.Args << Spelling.Help << QString() << false;
        QTest::addRow("%s, the test's display", Spelling.Name)
            << Spelling.Args << Spelling.Help << u"xvfb"_s << false;
    }
    QTest::addRow("--help, a display without a server")
        << QStringList{u"--help"_s} << true << u"dead"_s << false;
    QTest::addRow("--help, unreadable settings file, no display")
        << QStringList{u"--help"_s} << true << QString() << true;
    QTest::addRow("--help, unreadable settings file, the test's display")
        << QStringList{u"--help"_s} << true << u"xvfb"_s << true;
    QTest::addRow("--version, unreadable settings file, the test's display")
        << QStringList{u"--version"_s} << false << u"xvfb"_s << true;
}

void TestStartup::printingSwitches()
{
    QFETCH(QStringList, args);
    QFETCH(bool, help);
    QFETCH(QString, display);
    QFETCH(bool, unreadableSettings);

    QProcessEnvironment Env = ChildEnvironment();
    if (display == u"xvfb"_s) {
        QVERIFY2(!RequireXvfb().isEmpty(), "Xvfb could not be started");
        Env = DisplayEnvironment();
    } else if (display == u"dead"_s) {
        Env = ChildEnvironment(u":%1"_s.arg(UnusedXDisplayNumber()));
    }
    QVERIFY(!Env.contains(u"WAYLAND_DISPLAY"_s));
    QCOMPARE(Env.contains(u"DISPLAY"_s), !display.isEmpty());

    // No settings file, or a folder in its place, which cannot be read as one.
    TSandbox Box;
    QVERIFY(Box.IsValid());
    if (unreadableSettings)
        QVERIFY(QDir().mkdir(Box.SettingsPath()));
    QVERIFY(RemoveWindowModule(Box));

    const TRun Run = Box.Run(args, Env);
    VERIFY_RUN(Run, 0);
    QCOMPARE(Run.Err, QByteArray());
    QCOMPARE(Run.Out, help ? UsageText(Box.SettingsPath()) : VersionText());
    QCOMPARE(Entries(Box.Cwd()), QStringList());
    if (unreadableSettings)
        QVERIFY(QFileInfo(Box.SettingsPath()).isDir());
    else
        QVERIFY(!QFileInfo::exists(Box.SettingsPath()));
}

void TestStartup::settingsFileUntouched_data()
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
    const QByteArray EmptyPool = EmptyPoolSettings();

    const struct
    {
        const char* Name;
        QStringList Args;
        int ExitCode;
    } Runs[] = {
        {"/file", {u"/file"_s, u"out.txt"_s}, 0},
        {"/FILE with a third parameter", {u"/FILE"_s, u"out.txt"_s, u"x"_s}, 0},
        {"/help", {u"/help"_s}, 0},
        {"--help", {u"--help"_s}, 0},
        {"--version", {u"--version"_s}, 0},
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

void TestStartup::settingsFileUntouched()
{
    QFETCH(QByteArray, settings);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);

    TSandbox Box(settings);
    QVERIFY(Box.IsValid());
    const TRun Run = Box.Run(args);
    VERIFY_RUN(Run, exitCode);
    VERIFY_SANDBOX_CLEAN(Box);
}

// The variable that marks a clipboard server's start makes no switch: unless
// it names the two pipes of a real server start, every command line keeps its
// meaning.
void TestStartup::serverVariableIsNoSwitch_data()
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

void TestStartup::serverVariableIsNoSwitch()
{
    QFETCH(QString, variable);
    QFETCH(QString, redirections);

    TSandbox Box(OnlyCustomChars(u"q"_s, 2, 2));
    QVERIFY(Box.IsValid());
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
    VERIFY_RUN(Unrecognised, 0);
    QCOMPARE(Unrecognised.Out, QByteArray());
    QCOMPARE(Unrecognised.Err, MistypedNote(u"/help"_s));
    const TRun File = RunWith({u"/file"_s, u"out.txt"_s});
    VERIFY_QUIET_RUN(File);
    QCOMPARE(ReadAll(Box.InCwd(u"out.txt"_s)), QByteArray("qq\r\nqq"));
    VERIFY_SANDBOX_CLEAN(Box);
}

// The window holds the passwords: no core file and no ptrace or
// /proc/PID/mem access to it, even for its own user. The kernel shows it by
// giving the process's files in /proc to root.
void TestStartup::windowProcessIsNotDumpable()
{
    QVERIFY2(!RequireXvfb().isEmpty(), "Xvfb could not be started");
    QVERIFY2(::geteuid() != 0 || !QStandardPaths::findExecutable(u"setpriv"_s).isEmpty(),
             "setpriv is needed to run the copy as an unprivileged user");
    TSandbox Box;
    QVERIFY(Box.IsValid());
    const auto [Program, Args] = AsUnprivileged(Box.Exe(), {});
    TStartedKestrix Kestrix;
    QVERIFY(Kestrix.Start(Program, Args, Box.Cwd(), DisplayEnvironment()));
    QVERIFY2(!WaitForWindow(u"Kestrix"_s).isEmpty(), qPrintable(StateOf(Kestrix)));
    const uid_t User = ::geteuid() == 0 ? UnprivilegedId : ::geteuid();

    const QString Status = u"/proc/%1/status"_s.arg(Kestrix.processId());
    const QRegularExpression UidLine(u"^Uid:\\s+(\\d+)\\s"_s, QRegularExpression::MultilineOption);
    const QRegularExpressionMatch Uid = UidLine.match(QString::fromUtf8(ReadAll(Status)));
    QVERIFY(Uid.hasMatch());
    QCOMPARE(Uid.captured(1).toUInt(), User);
    struct stat Info;
    QCOMPARE(::stat(QFile::encodeName(Status).constData(), &Info), 0);
    QVERIFY2(Info.st_uid == 0, "the window process is dumpable");
    ::kill(pid_t(Kestrix.processId()), SIGKILL);
    QVERIFY(Kestrix.waitForFinished(10000));
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
