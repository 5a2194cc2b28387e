// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The pieces of a test of the real executable in a real X11 session: an Xvfb
// of the test's own, the executable copied where its settings file cannot
// touch the build, and xdotool, xclip and ImageMagick's import to drive and
// look at the windows.

#include "support/NoSessionBus.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTest>

#include <memory>

// Terminates Process, and kills it when it does not end.
inline void StopProcess(QProcess& Process)
{
    if (Process.state() == QProcess::NotRunning)
        return;
    Process.terminate();
    if (!Process.waitForFinished(5000)) {
        Process.kill();
        Process.waitForFinished(5000);
    }
}

// A display number that no server listens on.
inline int UnusedXDisplayNumber()
{
    int Number = 239;
    while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(Number)) ||
           QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(Number)))
        ++Number;
    return Number;
}

// An X server on a display number it picks itself, stopped with the object.
// The server takes the first number that no other server holds and says
// which on a descriptor (-displayfd), so two tests (of this tree or of
// another on the same machine) that start a server at the same moment never
// end up sharing one.
class TXvfbSession
{
public:
    TXvfbSession() = default;
    TXvfbSession(const TXvfbSession&) = delete;
    TXvfbSession& operator=(const TXvfbSession&) = delete;
    ~TXvfbSession() { Stop(); }

    bool IsRunning() const { return FServer != nullptr; }
    // Empty until Start has succeeded.
    const QString& Display() const { return FDisplay; }

    // True once the server answers; a server already running is kept. With
    // an AuthFile (an X authority file) the server lets in only the clients
    // that present one of its cookies; the probe and the tools use the file.
    bool Start(const QString& AuthFile = {})
    {
        if (FServer)
            return true;
        FAuthFile = AuthFile;
        auto Server = std::make_unique<QProcess>();
        Server->setStandardErrorFile(QProcess::nullDevice());
        // The number comes on standard output once the server listens.
        // No reset when the last client leaves: a program that connects
        // right then could fail, and that would be the test's doing.
        QStringList Args = {QStringLiteral("-displayfd"), QStringLiteral("1"),
                            QStringLiteral("-noreset"),   QStringLiteral("-nolisten"),
                            QStringLiteral("tcp"),        QStringLiteral("-screen"),
                            QStringLiteral("0"),          QStringLiteral("1024x768x24")};
        if (!FAuthFile.isEmpty())
            Args << QStringLiteral("-auth") << FAuthFile;
        Server->start(QStringLiteral("Xvfb"), Args);
        if (!Server->waitForStarted(5000))
            return false;
        QByteArray Said;
        const QDeadlineTimer Deadline(10000);
        while (!Said.endsWith('\n') && Server->waitForReadyRead(int(Deadline.remainingTime())))
            Said += Server->readAllStandardOutput();
        bool IsNumber = false;
        const int Number = Said.trimmed().toInt(&IsNumber);
        if (!Said.endsWith('\n') || !IsNumber) {
            StopProcess(*Server);
            return false;
        }
        const QString Display = QStringLiteral(":%1").arg(Number);
        QProcess Probe;
        Probe.setProcessEnvironment(AuthEnvironment());
        Probe.setStandardOutputFile(QProcess::nullDevice());
        Probe.setStandardErrorFile(QProcess::nullDevice());
        Probe.start(QStringLiteral("xdpyinfo"), {QStringLiteral("-display"), Display});
        if (!Probe.waitForFinished(5000) || Probe.exitStatus() != QProcess::NormalExit ||
            Probe.exitCode() != 0) {
            StopProcess(*Server);
            return false;
        }
        FServer = std::move(Server);
        FDisplay = Display;
        return true;
    }

    void Stop()
    {
        if (FServer) {
            StopProcess(*FServer);
            FServer.reset();
        }
    }

    // The test's own environment, with this display.
    QProcessEnvironment ToolEnvironment() const
    {
        QProcessEnvironment Env = AuthEnvironment();
        Env.insert(QStringLiteral("DISPLAY"), FDisplay);
        return Env;
    }

private:
    QProcessEnvironment AuthEnvironment() const
    {
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        if (!FAuthFile.isEmpty())
            Env.insert(QStringLiteral("XAUTHORITY"), FAuthFile);
        return Env;
    }

    std::unique_ptr<QProcess> FServer;
    QString FDisplay;
    QString FAuthFile;
};

// The environment for the executable: no display unless one is given, English
// system texts, and nothing that picks a Qt platform behind the test's back.
// A runtime folder keeps Qt from warning about its absence on standard error.
// No session bus (one where none can listen: /dev/null is no folder), so no
// desktop portal of the machine shows its dialogs; a test that means one
// starts its own bus and names it.
inline QProcessEnvironment KestrixEnvironment(const QString& DisplayName = {},
                                              const QString& RuntimeDir = {})
{
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    for (const QString& Name : {QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"),
                                QStringLiteral("WAYLAND_SOCKET"), QStringLiteral("QT_QPA_PLATFORM"),
                                QStringLiteral("LANGUAGE")})
        Env.remove(Name);
    Env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    Env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QString::fromLatin1(NoSessionBusAddress));
    if (!DisplayName.isEmpty())
        Env.insert(QStringLiteral("DISPLAY"), DisplayName);
    if (!RuntimeDir.isEmpty())
        Env.insert(QStringLiteral("XDG_RUNTIME_DIR"), RuntimeDir);
    return Env;
}

// A copy of the built program: the executable at Path, with the given
// permissions, and its libraries and clipboard server where it looks for
// them, the folder above Path's (use a Path inside a "bin" folder of the
// test's own).
inline bool CopyKestrix(const QString& Path, QFile::Permissions Mode = QFile::ReadOwner |
                                                                       QFile::WriteOwner |
                                                                       QFile::ExeOwner)
{
    const QString LibDir =
        QDir::cleanPath(QFileInfo(Path).absolutePath() + QStringLiteral("/" KESTRIX_BIN_TO_LIBDIR));
    if (!QFileInfo(Path).absoluteDir().exists() && !QDir().mkpath(QFileInfo(Path).absolutePath()))
        return false;
    if (!QDir().mkpath(LibDir))
        return false;
    for (const QString& Library :
         {QStringLiteral(KESTRIX_CORE_LIBRARY), QStringLiteral(KESTRIX_GUI_LIBRARY),
          QStringLiteral(KESTRIX_CLIPBOARD_SERVER)}) {
        const QString Target = LibDir + u'/' + QFileInfo(Library).fileName();
        if (!QFileInfo::exists(Target) && !QFile::copy(Library, Target))
            return false;
    }
    return QFile::copy(QStringLiteral(KESTRIX_BINARY), Path) && QFile::setPermissions(Path, Mode);
}

// Runs a helper program (xdotool, xclip, import) to its end; Ok says whether
// it ended normally with exit code 0. Gives its standard output.
inline QByteArray RunTool(const QString& Program, const QStringList& Args,
                          const QProcessEnvironment& Env, bool* Ok = nullptr, int TimeoutMs = 10000)
{
    QProcess Process;
    Process.setProcessEnvironment(Env);
    Process.setStandardInputFile(QProcess::nullDevice());
    Process.start(Program, Args);
    const bool Finished = Process.waitForFinished(TimeoutMs);
    if (!Finished) {
        Process.kill();
        Process.waitForFinished(5000);
    }
    if (Ok)
        *Ok = Finished && Process.exitStatus() == QProcess::NormalExit && Process.exitCode() == 0;
    return Process.readAllStandardOutput();
}

inline QStringList Xdotool(const QProcessEnvironment& Env, const QStringList& Args,
                           bool* Ok = nullptr)
{
    return QString::fromUtf8(RunTool(QStringLiteral("xdotool"), Args, Env, Ok))
        .split(u'\n', Qt::SkipEmptyParts);
}

// The visible windows whose title is exactly Title. xdotool matches names
// without regard to case, so each title is checked again.
inline QStringList VisibleWindows(const QProcessEnvironment& Env, const QString& Title)
{
    QStringList Found;
    const QStringList Ids = Xdotool(
        Env, {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
              QStringLiteral("^%1$").arg(QRegularExpression::escape(Title))});
    for (const QString& Id : Ids)
        if (Xdotool(Env, {QStringLiteral("getwindowname"), Id}) == QStringList{Title})
            Found << Id;
    return Found;
}

// The last visible window titled exactly Title, once there is one; empty
// when none has appeared within TimeoutMs.
inline QString WaitForWindow(const QProcessEnvironment& Env, const QString& Title,
                             int TimeoutMs = 20000)
{
    const QDeadlineTimer Deadline(TimeoutMs);
    for (;;) {
        const QStringList Ids = VisibleWindows(Env, Title);
        if (!Ids.isEmpty())
            return Ids.last();
        if (Deadline.hasExpired())
            return QString();
        QTest::qWait(50);
    }
}

// The ids of every visible window, named or not.
inline QStringList VisibleWindowIds(const QProcessEnvironment& Env)
{
    return Xdotool(Env, {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                         QStringLiteral("--name"), QStringLiteral(".*")});
}

// A visible window that is not among Before (VisibleWindowIds taken earlier),
// once there is one: the popup of a menu that opens. Empty when none has
// appeared within TimeoutMs.
inline QString WaitForNewWindow(const QProcessEnvironment& Env, const QStringList& Before,
                                int TimeoutMs = 10000)
{
    const QDeadlineTimer Deadline(TimeoutMs);
    for (;;) {
        for (const QString& Id : VisibleWindowIds(Env))
            if (!Before.contains(Id))
                return Id;
        if (Deadline.hasExpired())
            return QString();
        QTest::qWait(50);
    }
}

// True once no visible window is titled exactly Title; false when one still
// is after TimeoutMs.
inline bool WaitUntilNoWindow(const QProcessEnvironment& Env, const QString& Title,
                              int TimeoutMs = 15000)
{
    const QDeadlineTimer Deadline(TimeoutMs);
    for (;;) {
        if (VisibleWindows(Env, Title).isEmpty())
            return true;
        if (Deadline.hasExpired())
            return false;
        QTest::qWait(50);
    }
}

// Without a window manager the window is given the focus directly; true once
// the server reports the focus there.
inline bool FocusWindow(const QProcessEnvironment& Env, const QString& Window)
{
    Xdotool(Env, {QStringLiteral("windowfocus"), QStringLiteral("--sync"), Window});
    const QDeadlineTimer Deadline(5000);
    for (;;) {
        if (Xdotool(Env, {QStringLiteral("getwindowfocus")}) == QStringList{Window})
            return true;
        if (Deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
}

// Real key presses (XTEST), one after the other, to the window that has the
// focus.
inline bool TypeKeys(const QProcessEnvironment& Env, const QStringList& Keys)
{
    bool Ok = false;
    RunTool(QStringLiteral("xdotool"),
            QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("30")} +
                Keys,
            Env, &Ok);
    return Ok;
}

// Text typed, key by key, into the window that has the focus.
inline bool TypeText(const QProcessEnvironment& Env, const QString& Text)
{
    bool Ok = false;
    RunTool(QStringLiteral("xdotool"),
            {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), Text}, Env,
            &Ok);
    return Ok;
}

// Keys (as xdotool names them) pressed in Window, once it has the focus.
// The X server queues them behind the focus change, and the program reads
// both in that order.
inline bool PressKeys(const QProcessEnvironment& Env, const QString& Window, const QString& Keys)
{
    if (!FocusWindow(Env, Window))
        return false;
    bool Ok = false;
    Xdotool(Env, {QStringLiteral("key"), Keys}, &Ok);
    return Ok;
}

// The clipboard's text (or its Target), empty but not null when it is empty;
// null when it cannot be read.
inline QByteArray ReadClipboard(const QProcessEnvironment& Env, const QString& Target = {})
{
    QStringList Args = {QStringLiteral("-o"), QStringLiteral("-selection"),
                        QStringLiteral("clipboard")};
    if (!Target.isEmpty())
        Args << QStringLiteral("-t") << Target;
    bool Ok = false;
    const QByteArray Out = RunTool(QStringLiteral("xclip"), Args, Env, &Ok);
    if (!Ok)
        return QByteArray();
    return Out.isNull() ? QByteArray("") : Out;
}

// Another program takes the clipboard, as a user copying something would.
// xclip serves the text until another client takes the clipboard, or until the
// X server ends.
inline bool TakeClipboard(const QProcessEnvironment& Env, const QByteArray& Text)
{
    QProcess Xclip;
    Xclip.setProcessEnvironment(Env);
    Xclip.setStandardOutputFile(QProcess::nullDevice());
    Xclip.setStandardErrorFile(QProcess::nullDevice());
    Xclip.start(QStringLiteral("xclip"),
                {QStringLiteral("-i"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
    if (!Xclip.waitForStarted(5000))
        return false;
    Xclip.write(Text);
    Xclip.closeWriteChannel();
    return Xclip.waitForFinished(10000) && Xclip.exitCode() == 0;
}

// Select All and Copy in the control of Window that has the focus; the
// copied text, or null when the clipboard did not change within TimeoutMs.
inline QByteArray CopyFromFocus(const QProcessEnvironment& Env, const QString& Window,
                                int TimeoutMs = 15000)
{
    // A marker that no control holds shows when the copy has arrived.
    const QByteArray Marker("kestrix-test-marker");
    if (!TakeClipboard(Env, Marker) || ReadClipboard(Env) != Marker)
        return QByteArray();
    if (!PressKeys(Env, Window, QStringLiteral("ctrl+a")) ||
        !PressKeys(Env, Window, QStringLiteral("ctrl+c")))
        return QByteArray();
    const QDeadlineTimer Deadline(TimeoutMs);
    for (;;) {
        const QByteArray Text = ReadClipboard(Env);
        if (!Text.isNull() && Text != Marker)
            return Text;
        if (Deadline.hasExpired())
            return QByteArray();
        QTest::qWait(50);
    }
}

// A picture of Window (an id, or "root" for the whole screen) in a PNG file
// at Path, taken by ImageMagick's import.
inline bool TakeScreenshot(const QProcessEnvironment& Env, const QString& Window,
                           const QString& Path)
{
    QFile::remove(Path);
    bool Ok = false;
    RunTool(QStringLiteral("import"), {QStringLiteral("-window"), Window, Path}, Env, &Ok);
    return Ok;
}

// The executable started for one test, and stopped when the test leaves,
// early or not.
class TStartedKestrix : public QProcess
{
public:
    TStartedKestrix() = default;
    ~TStartedKestrix() override { StopProcess(*this); }

    // True once it has started.
    bool Start(const QString& Program, const QStringList& Args, const QString& WorkDir,
               const QProcessEnvironment& Env)
    {
        setProcessEnvironment(Env);
        setWorkingDirectory(WorkDir);
        start(Program, Args);
        return waitForStarted(10000);
    }
};
