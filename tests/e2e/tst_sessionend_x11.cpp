// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The end of a session, as the real window meets it under an Xvfb of the
// test's own: the termination signals that a logout (SIGTERM), a closed
// terminal (SIGHUP) and Ctrl+C (SIGINT) send, also while a box waits for an
// answer, and an X session manager's checkpoint and save-yourself. Each must
// leave the options changed in the window in the settings file.

#include "support/SettingsFiles.h"
#include "support/TestFiles.h"
#include "support/XvfbSession.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/types.h>

// Last: it brings Xlib's Bool and Status macros.
#include "support/SessionManager.h"

using namespace Qt::StringLiterals;

class TestSessionEndX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void signalClosesAndSaves_data();
    void signalClosesAndSaves();
    void signalWithUnwritableSettings();
    void sessionManagerSaves();

private:
    QProcessEnvironment Environment() const
    {
        return KestrixEnvironment(FXvfb.Display(), FRuntime.path());
    }
    // Starts a copy of kestrix in Box and types Length over the length edit.
    bool StartAndChangeLength(TStartedKestrix& Kestrix, const QTemporaryDir& Box,
                              const QString& Length, const QProcessEnvironment& Env);
    bool Keys(const QStringList& Keys) const { return TypeKeys(Environment(), Keys); }

    TXvfbSession FXvfb;
    QTemporaryDir FRuntime;
    QString FWindow;
};

void TestSessionEndX11::initTestCase()
{
    QVERIFY2(QFileInfo(QStringLiteral(KESTRIX_BINARY)).isExecutable(),
             "the kestrix executable has not been built: " KESTRIX_BINARY);
    QVERIFY2(FXvfb.Start(), "Xvfb could not be started");
}

void TestSessionEndX11::cleanupTestCase()
{
    FXvfb.Stop();
}

bool TestSessionEndX11::StartAndChangeLength(TStartedKestrix& Kestrix, const QTemporaryDir& Box,
                                             const QString& Length, const QProcessEnvironment& Env)
{
    const QString Exe = Box.filePath(u"bin/kestrix"_s);
    if (!CopyKestrix(Exe) || !Kestrix.Start(Exe, {}, Box.path(), Env))
        return false;
    FWindow = WaitForWindow(Environment(), u"Kestrix"_s);
    if (FWindow.isEmpty())
        return false;
    if (!FocusWindow(Environment(), FWindow))
        return false;
    // The focus starts in the length edit with its text selected; the new
    // number is typed over it and the edit is not left.
    // The edit's own copy of its text shows that the program has read the keys.
    return TypeText(Environment(), Length) &&
           CopyFromFocus(Environment(), FWindow) == Length.toUtf8();
}

namespace {

// Waits for the end of Kestrix; the time it took in Elapsed.
bool WaitForEnd(QProcess& Kestrix, qint64& Elapsed)
{
    QElapsedTimer Timer;
    Timer.start();
    const bool Ended = Kestrix.state() == QProcess::NotRunning || Kestrix.waitForFinished(10000);
    Elapsed = Timer.elapsed();
    return Ended;
}

} // namespace

void TestSessionEndX11::signalClosesAndSaves_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("boxOpen");
    QTest::addRow("SIGTERM") << SIGTERM << false;
    QTest::addRow("SIGHUP") << SIGHUP << false;
    QTest::addRow("SIGINT") << SIGINT << false;
    QTest::addRow("SIGTERM over a box") << SIGTERM << true;
    QTest::addRow("SIGHUP over a box") << SIGHUP << true;
}

void TestSessionEndX11::signalClosesAndSaves()
{
    QFETCH(int, signal);
    QFETCH(bool, boxOpen);
    QTemporaryDir Box;
    QVERIFY(Box.isValid());
    TStartedKestrix Kestrix;
    QVERIFY(StartAndChangeLength(Kestrix, Box, u"42"_s, Environment()));
    if (boxOpen) {
        // Actions > Show characters: a modal box that waits for its OK.
        QVERIFY(Keys({u"alt+a"_s, u"s"_s}));
        QVERIFY2(!WaitForWindow(Environment(), u"Information"_s).isEmpty(), "the box did not open");
    }

    QCOMPARE(::kill(pid_t(Kestrix.processId()), signal), 0);
    qint64 Elapsed = 0;
    QVERIFY2(WaitForEnd(Kestrix, Elapsed), "still running after the signal");
    qInfo("ended %lld ms after the signal", Elapsed);
    QCOMPARE(Kestrix.exitStatus(), QProcess::NormalExit);
    QCOMPARE(Kestrix.exitCode(), 0);
    QCOMPARE(ReadAll(Box.filePath(u"bin/kestrix.ini"_s)),
             WrittenSettings({{"PasswordLength", "42"}}));
}

// A settings file that may not be replaced: the reason on standard error, no
// box, and the process ends all the same.
void TestSessionEndX11::signalWithUnwritableSettings()
{
    QTemporaryDir Box;
    QVERIFY(Box.isValid());
    const QString Settings = Box.filePath(u"bin/kestrix.ini"_s);
    QVERIFY(QDir().mkpath(Box.filePath(u"bin"_s)));
    QVERIFY(WriteAll(Settings, DefaultSettingsFile));
    QVERIFY(ChangeMode(Settings, 0444));
    TStartedKestrix Kestrix;
    QVERIFY(StartAndChangeLength(Kestrix, Box, u"42"_s, Environment()));

    QCOMPARE(::kill(pid_t(Kestrix.processId()), SIGTERM), 0);
    qint64 Elapsed = 0;
    QVERIFY2(WaitForEnd(Kestrix, Elapsed), "still running after the signal");
    QCOMPARE(Kestrix.exitCode(), 0);
    const QString Errors = QString::fromLocal8Bit(Kestrix.readAllStandardError());
    QVERIFY2(Errors.contains(u"Warning: Cannot create file \""_s + Settings), qPrintable(Errors));
    QCOMPARE(ReadAll(Settings), DefaultSettingsFile);
    QVERIFY(VisibleWindows(Environment(), u"Warning"_s).isEmpty());
}

// An X session manager: a checkpoint (local state only) and the
// save-yourself before logout each write the options as they stand; Die
// then ends the program.
void TestSessionEndX11::sessionManagerSaves()
{
    TTestSessionManager Manager;
    QVERIFY2(Manager.Start(), "no ICE listener");
    QProcessEnvironment Env = Environment();
    Env.insert(u"SESSION_MANAGER"_s, QString::fromLatin1(Manager.NetworkIds()));
    QTemporaryDir Box;
    QVERIFY(Box.isValid());
    const QString Settings = Box.filePath(u"bin/kestrix.ini"_s);
    TStartedKestrix Kestrix;
    const QString Exe = Box.filePath(u"bin/kestrix"_s);
    QVERIFY(CopyKestrix(Exe));
    QVERIFY(Kestrix.Start(Exe, {}, Box.path(), Env));
    // The toolkit registers while the application starts, before its window.
    QVERIFY2(Manager.PumpUntil([&] { return Manager.Registered(); }),
             "kestrix did not register with the session manager");
    const auto Errors = [&] { return QString::fromLocal8Bit(Kestrix.readAllStandardError()); };
    const auto Serve = [&](int Ms) { Manager.PumpUntil([] { return false; }, Ms); };
    QString Window;
    for (int Try = 0; Try < 100 && Window.isEmpty(); ++Try) {
        Serve(100);
        const QStringList Ids = VisibleWindows(Environment(), u"Kestrix"_s);
        if (!Ids.isEmpty())
            Window = Ids.last();
    }
    QVERIFY2(!Window.isEmpty(), "the main window did not appear");
    bool Ok = false;
    RunTool(u"xdotool"_s, {u"windowfocus"_s, u"--sync"_s, Window}, Environment(), &Ok);
    Serve(300);
    RunTool(u"xdotool"_s, {u"type"_s, u"--delay"_s, u"30"_s, u"17"_s}, Environment(), &Ok);
    QVERIFY(Ok);
    Serve(300);

    Manager.SaveYourself(SmSaveLocal, false);
    QVERIFY2(Manager.PumpUntil([&] { return Manager.SavesDone() == 1; }),
             qPrintable(u"no answer to the checkpoint: "_s + Errors()));
    QCOMPARE(ReadAll(Settings), WrittenSettings({{"PasswordLength", "17"}}));
    QCOMPARE(Kestrix.state(), QProcess::Running);

    // A checkpoint leaves the window open; the next change reaches the file
    // at the save before logout.
    RunTool(u"xdotool"_s, {u"key"_s, u"--delay"_s, u"30"_s, u"BackSpace"_s, u"9"_s}, Environment(),
            &Ok);
    Serve(300);
    Manager.SaveYourself(SmSaveBoth, true);
    QVERIFY2(Manager.PumpUntil([&] { return Manager.SavesDone() == 2; }),
             "no answer to the save-yourself");
    QCOMPARE(ReadAll(Settings), WrittenSettings({{"PasswordLength", "19"}}));

    Manager.Die();
    QVERIFY2(Manager.PumpUntil([&] {
        return Kestrix.state() == QProcess::NotRunning || Kestrix.waitForFinished(50);
    }),
             "still running after Die");
    QCOMPARE(Kestrix.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestSessionEndX11)
#include "tst_sessionend_x11.moc"
