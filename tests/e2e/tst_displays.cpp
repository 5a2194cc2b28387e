// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Which display a run takes: a DISPLAY or WAYLAND_DISPLAY that does not
// answer (no server, a refusing or silent one, no compositor) counts as
// none, and QT_QPA_PLATFORM decides which of the two is asked.

#include "support/KestrixRun.h"
#include "support/ListeningSocket.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <memory>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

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

// An entry of another scheme for display Number of this host, which the X
// client library never presents.
QByteArray OtherSchemeEntry(const QByteArray& Number)
{
    QByteArray Entry = XAuthorityEntry("des key", Number);
    const QByteArray Mit("\x00\x12MIT-MAGIC-COOKIE-1", 20);
    return Entry.replace(Mit, QByteArray("\x00\x09SUN-DES-1", 11));
}

} // namespace

class TestDisplays : public TKestrixRunTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void displayThatDoesNotAnswer_data();
    void displayThatDoesNotAnswer();
    void lockedDisplayTakesOurCookie();
    void authorityFileDecides_data();
    void authorityFileDecides();
    void interactiveStartNeedsDisplay_data();
    void interactiveStartNeedsDisplay();
    void platformVariableDecidesTheDisplay_data();
    void platformVariableDecidesTheDisplay();
    void silentXServerCountsAsNone();

private:
    // An X server that lets in only the clients with its cookie, FCookie.
    QString RequireLockedXvfb();
    // The empty-pool warning of Kestrix's run appears on that server as a
    // window; Return closes it and the run ends with status 0, silent.
    void CloseWarningOnLockedDisplay(TStartedKestrix& Kestrix);

    TXvfbSession FLockedXvfb;
    QTemporaryDir FAuthDir;
    QByteArray FCookie;
};

void TestDisplays::initTestCase()
{
    VERIFY_KESTRIX_BUILT();
}

void TestDisplays::cleanupTestCase()
{
    FXvfb.Stop();
    FLockedXvfb.Stop();
}

QString TestDisplays::RequireLockedXvfb()
{
    if (FLockedXvfb.IsRunning())
        return FLockedXvfb.Display();
    FCookie = QByteArray::fromHex("6b657374726978207465737420636b69");
    const QString ServerFile = FAuthDir.filePath(u"server"_s);
    if (!WriteAll(ServerFile, XAuthorityEntry(FCookie)) || !FLockedXvfb.Start(ServerFile))
        return QString();
    return FLockedXvfb.Display();
}

void TestDisplays::CloseWarningOnLockedDisplay(TStartedKestrix& Kestrix)
{
    const QProcessEnvironment Tools = FLockedXvfb.ToolEnvironment();
    const QString Warning = ::WaitForWindow(Tools, u"Warning"_s);
    QVERIFY2(!Warning.isEmpty(),
             qPrintable(u"no Warning box appeared on the locked display; "_s + StateOf(Kestrix)));
    QVERIFY(::PressKeys(Tools, Warning, u"Return"_s));
    VERIFY_ENDS(Kestrix, 0, "the warning was closed");
    QCOMPARE(Kestrix.readAllStandardError(), QByteArray());
}

// A display that cannot be opened is no display: a stale DISPLAY of an SSH
// login, a Wayland name without its compositor, a server that refuses our
// credentials. Each run prints and writes what it would without any display.
void TestDisplays::displayThatDoesNotAnswer_data()
{
    QTest::addColumn<QString>("display"); // how the display named fails
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QStringList>("args");

    const QByteArray EmptyPool = EmptyPoolSettings();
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

void TestDisplays::displayThatDoesNotAnswer()
{
    QFETCH(QString, display);
    QFETCH(QByteArray, settings);
    QFETCH(QStringList, args);

    TSandbox Expected(settings);
    QVERIFY(Expected.IsValid());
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

    TSandbox Box(settings);
    QVERIFY(Box.IsValid());
    const TRun Run = Box.Run(args, Env);
    VERIFY_RUNS_ALIKE(Run, Box, Want, Expected);
    VERIFY_SANDBOX_CLEAN(Box);
}

// The counterpart of the refusing server: with the cookie on file, the same
// server takes us, and the empty-pool warning is a window there.
void TestDisplays::lockedDisplayTakesOurCookie()
{
    const QString Locked = RequireLockedXvfb();
    QVERIFY2(!Locked.isEmpty(), "Xvfb with an authority file could not be started");
    // The entry as a local client looks it up: this host, this display.
    const QString ClientFile = FAuthDir.filePath(u"client"_s);
    QVERIFY(WriteAll(ClientFile, XAuthorityEntry(FCookie, Locked.mid(1).toLatin1())));

    TSandbox Box(EmptyPoolSettings());
    QVERIFY(Box.IsValid());
    QProcessEnvironment Env = KestrixEnvironment(Locked, FRuntimeDir.path());
    Env.insert(u"XAUTHORITY"_s, ClientFile);
    TStartedKestrix Kestrix;
    QVERIFY(Kestrix.Start(Box.Exe(), {u"/file"_s, u"out.txt"_s}, Box.Cwd(), Env));

    CloseWarningOnLockedDisplay(Kestrix);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(ReadAll(Box.InCwd(u"out.txt"_s)), Utf8Mark);
    VERIFY_SANDBOX_CLEAN(Box);
}

// The cookie presented is the one the X client library would choose from
// the file it would read: the first match of the scheme it prefers, in
// XAUTHORITY's file when that is set (an empty one naming no file), else in
// HOME's. Where the locked server gets our cookie, the empty-pool warning is
// a window there; else the run is one without a display.
void TestDisplays::authorityFileDecides_data()
{
    QTest::addColumn<QString>("where");  // "XAUTHORITY", "HOME", "empty XAUTHORITY"
    QTest::addColumn<QString>("before"); // the entry before ours, if any
    QTest::addColumn<QString>("after");  // the entry after ours, if any
    QTest::addColumn<bool>("opens");

    QTest::newRow("a wrong cookie for another display before ours")
        << u"XAUTHORITY"_s << u"wrong, another display"_s << QString() << true;
    QTest::newRow("an entry of another scheme before ours")
        << u"XAUTHORITY"_s << u"another scheme"_s << QString() << true;
    QTest::newRow("a wrong cookie for every display before ours")
        << u"XAUTHORITY"_s << u"wrong, every display"_s << QString() << false;
    QTest::newRow("ours, then a wrong one for every display")
        << u"XAUTHORITY"_s << QString() << u"wrong, every display"_s << true;
    QTest::newRow("ours, then an entry cut short")
        << u"XAUTHORITY"_s << QString() << u"cut short"_s << true;
    QTest::newRow("ours in HOME's file") << u"HOME"_s << QString() << QString() << true;
    QTest::newRow("ours in HOME's file, XAUTHORITY empty")
        << u"empty XAUTHORITY"_s << QString() << QString() << false;
}

void TestDisplays::authorityFileDecides()
{
    QFETCH(QString, where);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(bool, opens);

    const QString Locked = RequireLockedXvfb();
    QVERIFY2(!Locked.isEmpty(), "Xvfb with an authority file could not be started");
    const QByteArray Number = Locked.mid(1).toLatin1();
    const QByteArray Wrong("fedcba9876543210");
    const auto Other = [&](const QString& Kind) {
        if (Kind == u"wrong, another display"_s)
            return XAuthorityEntry(Wrong, Number + '0');
        if (Kind == u"another scheme"_s)
            return OtherSchemeEntry(Number);
        if (Kind == u"wrong, every display"_s)
            return XAuthorityEntry(Wrong);
        if (Kind == u"cut short"_s)
            return XAuthorityEntry(Wrong).chopped(3);
        return QByteArray();
    };
    const QByteArray File = Other(before) + XAuthorityEntry(FCookie, Number) + Other(after);
    QTemporaryDir Home(FAuthDir.filePath(u"home-XXXXXX"_s));
    QVERIFY(Home.isValid());
    const QString Path = where == u"XAUTHORITY"_s ? FAuthDir.filePath(u"client-choice"_s)
                                                  : Home.filePath(u".Xauthority"_s);
    QVERIFY(WriteAll(Path, File));

    QProcessEnvironment Env = KestrixEnvironment(Locked, FRuntimeDir.path());
    Env.insert(u"HOME"_s, Home.path());
    if (where == u"XAUTHORITY"_s)
        Env.insert(u"XAUTHORITY"_s, Path);
    else if (where == u"HOME"_s)
        Env.remove(u"XAUTHORITY"_s);
    else
        Env.insert(u"XAUTHORITY"_s, QString());

    const QStringList Args{u"/file"_s, u"out.txt"_s};
    if (!opens) {
        TSandbox Expected(EmptyPoolSettings());
        QVERIFY(Expected.IsValid());
        const TRun Want = Expected.Run(Args);
        QVERIFY2(Want.Finished && !Want.Crashed, qPrintable(Describe(Want)));
        TSandbox Box(EmptyPoolSettings());
        QVERIFY(Box.IsValid());
        const TRun Run = Box.Run(Args, Env);
        VERIFY_RUNS_ALIKE(Run, Box, Want, Expected);
        VERIFY_SANDBOX_CLEAN(Box);
        return;
    }
    TSandbox Box(EmptyPoolSettings());
    QVERIFY(Box.IsValid());
    TStartedKestrix Kestrix;
    QVERIFY(Kestrix.Start(Box.Exe(), Args, Box.Cwd(), Env));
    CloseWarningOnLockedDisplay(Kestrix);
    if (QTest::currentTestFailed())
        return;
    VERIFY_SANDBOX_CLEAN(Box);
}

void TestDisplays::interactiveStartNeedsDisplay_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addRow("no settings file") << QByteArray();
    QTest::addRow("settings file") << SettingsFile({u"PasswordLength=12"_s});
}

void TestDisplays::interactiveStartNeedsDisplay()
{
    QFETCH(QByteArray, settings);

    TSandbox Box(settings);
    QVERIFY(Box.IsValid());
    const TRun Run = Box.Run({});
    VERIFY_RUN(Run, 1);
    QCOMPARE(Run.Out, QByteArray());
    QVERIFY2(Run.Err.contains("Kestrix needs a display"), qPrintable(Describe(Run)));
    QVERIFY2(Run.Err.endsWith('\n') && Run.Err.count('\n') == 1, qPrintable(Describe(Run)));
    QCOMPARE(Entries(Box.Cwd()), QStringList());
    VERIFY_SANDBOX_CLEAN(Box);
}

// QT_QPA_PLATFORM names the platform the toolkit will use, and so which
// display counts: xcb only DISPLAY, wayland only WAYLAND_DISPLAY, offscreen
// and minimal none at all; of a list, the first that starts. A platform that
// cannot start is "needs a display" and status 1, never the toolkit's abort.
void TestDisplays::platformVariableDecidesTheDisplay_data()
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

void TestDisplays::platformVariableDecidesTheDisplay()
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
    // The signal is the end of the session once the program catches it.
    QTRY_VERIFY2_WITH_TIMEOUT(CatchesSignal(Kestrix.processId(), SIGTERM),
                              qPrintable(StateOf(Kestrix)), 15000);
    QCOMPARE(::kill(pid_t(Kestrix.processId()), SIGTERM), 0);
    QVERIFY2(Kestrix.waitForFinished(10000), qPrintable(StateOf(Kestrix)));
    QCOMPARE(Kestrix.exitStatus(), QProcess::NormalExit);
    QCOMPARE(Kestrix.exitCode(), 0);
    QCOMPARE(ReadAll(Box.SettingsPath()), DefaultSettingsFile);
}

// A host that takes the TCP connection and then says nothing (a firewall, a
// hung X server) counts as no display once the answer time has passed.
void TestDisplays::silentXServerCountsAsNone()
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

QTEST_GUILESS_MAIN(TestDisplays)
#include "tst_displays.moc"
