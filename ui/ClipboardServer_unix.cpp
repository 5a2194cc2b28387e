// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/ClipboardServer.h"

#include "common/KestrixErrors.h"
#include "common/MyConfig.h"
#include "platform/Display.h"
#include "platform/FileDescriptor.h"
#include "platform/SystemError.h"
#include "resources/ResourceStrings.h"
#include "ui/Clipboard.h"

#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QTimer>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using TClock = std::chrono::steady_clock;

// The text pipe carries this mark, the text's length in UTF-16 code units
// (eight bytes in the machine's order: both ends are the same executable),
// and then the code units.
constexpr char TextMark[8] = {'K', 'X', 'C', 'L', 'I', 'P', '1', '\n'};
// Far beyond any batch; a damaged length must not ask for all memory.
constexpr std::uint64_t MaxTextUnits = std::uint64_t(1) << 32;
constexpr char OwnedAnswer = '1';

// Where the server finds its two pipes.
constexpr TClipboardServerLink ServerDescriptors{3, 4};

[[noreturn]] void RaiseClipboardError(const QString& Reason)
{
    throw EClipboardException(ResourceStrings::SCannotOpenClipboard.arg(Reason));
}

void MakePipe(TFileDescriptor& Read, TFileDescriptor& Write)
{
    int Fds[2];
    if (pipe2(Fds, O_CLOEXEC) != 0)
        RaiseClipboardError(SystemErrorText(errno));
    Read = TFileDescriptor(Fds[0]);
    Write = TFileDescriptor(Fds[1]);
}

// While it lives, a write to a pipe whose reader has gone fails with EPIPE
// instead of ending the process.
class TBrokenPipesIgnored
{
public:
    TBrokenPipesIgnored()
    {
        struct sigaction Ignore = {};
        Ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &Ignore, &FBefore);
    }
    ~TBrokenPipesIgnored() { sigaction(SIGPIPE, &FBefore, nullptr); }
    TBrokenPipesIgnored(const TBrokenPipesIgnored&) = delete;
    TBrokenPipesIgnored& operator=(const TBrokenPipesIgnored&) = delete;

private:
    struct sigaction FBefore = {};
};

// What the first child reports before it ends: the server's process id, or
// why there is none.
struct TStartReport
{
    pid_t Server;
    int Error;
};

// ---- the run's side --------------------------------------------------------------------------

// The grandchild: becomes the server. Only async-signal-safe calls from here
// to the exec, since the process that forked may have had other threads.
[[noreturn]] void ExecServer(const char* Program, char* const* Argv, char* const* Envp,
                             int TextRead, int ReadyWrite)
{
    const int Text = fcntl(TextRead, F_DUPFD_CLOEXEC, 10);
    const int Ready = fcntl(ReadyWrite, F_DUPFD_CLOEXEC, 10);
    // The server holds no terminal and none of the caller's pipes, so a shell
    // that reads the run's output sees it end with the run.
    const int Null = open("/dev/null", O_RDWR);
    if (Text < 0 || Ready < 0 || Null < 0)
        _exit(127);
    for (int Fd = 0; Fd <= 2; ++Fd)
        dup2(Null, Fd);
    dup2(Text, ServerDescriptors.TextFd);
    dup2(Ready, ServerDescriptors.ReadyFd);
    // Nothing else this process holds goes on to the server.
    close_range(ServerDescriptors.ReadyFd + 1, ~0U, CLOSE_RANGE_CLOEXEC);
    if (chdir("/") != 0) {
        // The server needs no folder; staying where we are is harmless.
    }
    // The run ignores SIGPIPE only for its own writes; an ignored signal
    // would be inherited across the exec.
    signal(SIGPIPE, SIG_DFL);
    execve(Program, Argv, Envp);
    _exit(127);
}

// The first child: a new session, and a second fork so that the server is
// nobody's child.
[[noreturn]] void StartServerDetached(const char* Program, char* const* Argv, char* const* Envp,
                                      int TextRead, int ReadyWrite)
{
    setsid();
    const pid_t Server = fork();
    if (Server == 0)
        ExecServer(Program, Argv, Envp, TextRead, ReadyWrite);
    const TStartReport Report{Server, Server < 0 ? errno : 0};
    // Far smaller than a pipe holds: the write never blocks.
    const ssize_t Written = write(ReadyWrite, &Report, sizeof Report);
    _exit(Written == sizeof Report ? 0 : 1);
}

struct TStartedServer
{
    pid_t Pid = -1;
    TFileDescriptor Text;  // where the text goes
    TFileDescriptor Ready; // where the answer comes from
};

// Program is what is run, Name what its command line says.
void StartServer(const QString& Program, const QString& Name, TStartedServer& Server)
{
    // Everything the children need is made before the fork.
    const QByteArray ProgramPath = QFile::encodeName(Program);
    QByteArray ArgumentZero = QFile::encodeName(Name);
    char* Argv[] = {ArgumentZero.data(), nullptr};
    const QByteArray Variable = ClipboardServerVariable(ServerDescriptors);
    const QByteArray VariableName = Variable.left(Variable.indexOf('=') + 1);
    std::vector<char*> Envp;
    for (char** Entry = environ; *Entry != nullptr; ++Entry)
        if (std::strncmp(*Entry, VariableName.constData(), size_t(VariableName.size())) != 0)
            Envp.push_back(*Entry);
    QByteArray VariableEntry = Variable;
    Envp.push_back(VariableEntry.data());
    Envp.push_back(nullptr);

    TFileDescriptor TextRead;
    TFileDescriptor ReadyWrite;
    MakePipe(TextRead, Server.Text);
    MakePipe(Server.Ready, ReadyWrite);

    const pid_t Child = fork();
    if (Child < 0)
        RaiseClipboardError(SystemErrorText(errno));
    if (Child == 0)
        StartServerDetached(ProgramPath.constData(), Argv, Envp.data(), TextRead.Get(),
                            ReadyWrite.Get());
    TextRead.Close();
    ReadyWrite.Close();

    int Status = 0;
    while (waitpid(Child, &Status, 0) < 0 && errno == EINTR) {
    }
    TStartReport Report{-1, EAGAIN};
    ssize_t Got;
    while ((Got = read(Server.Ready.Get(), &Report, sizeof Report)) < 0 && errno == EINTR) {
    }
    if (Got != sizeof Report)
        RaiseClipboardError(SystemErrorText(EAGAIN));
    if (Report.Server < 0)
        RaiseClipboardError(SystemErrorText(Report.Error));
    Server.Pid = Report.Server;
}

enum class TWait
{
    Ready,
    TimedOut,
};

TWait WaitFor(int Fd, short Events, TClock::time_point Deadline)
{
    for (;;) {
        const auto Left =
            std::chrono::ceil<std::chrono::milliseconds>(Deadline - TClock::now()).count();
        if (Left <= 0)
            return TWait::TimedOut;
        pollfd Poll{Fd, Events, 0};
        const int Got = poll(&Poll, 1, static_cast<int>(Left));
        if (Got > 0)
            return TWait::Ready; // readable, writable, or an error the next call reports
        if (Got < 0 && errno != EINTR)
            return TWait::Ready;
    }
}

enum class TSent
{
    Sent,
    ServerGone,
    TimedOut,
};

TSent WriteBefore(int Fd, const char* Data, std::size_t Size, TClock::time_point Deadline)
{
    while (Size > 0) {
        const ssize_t Written = write(Fd, Data, Size);
        if (Written > 0) {
            Data += Written;
            Size -= static_cast<std::size_t>(Written);
        } else if (Written < 0 && errno == EAGAIN) {
            if (WaitFor(Fd, POLLOUT, Deadline) == TWait::TimedOut)
                return TSent::TimedOut;
        } else if (Written < 0 && errno != EINTR) {
            return TSent::ServerGone;
        }
    }
    return TSent::Sent;
}

TSent SendText(int Fd, const QString& Text, TClock::time_point Deadline)
{
    // The server may be slow to read; the deadline holds for the writes too.
    if (fcntl(Fd, F_SETFL, fcntl(Fd, F_GETFL) | O_NONBLOCK) != 0)
        return TSent::ServerGone;
    char Header[sizeof TextMark + sizeof(std::uint64_t)];
    const std::uint64_t Units = static_cast<std::uint64_t>(Text.size());
    std::memcpy(Header, TextMark, sizeof TextMark);
    std::memcpy(Header + sizeof TextMark, &Units, sizeof Units);
    const TSent Sent = WriteBefore(Fd, Header, sizeof Header, Deadline);
    if (Sent != TSent::Sent)
        return Sent;
    return WriteBefore(Fd, reinterpret_cast<const char*>(Text.constData()),
                       static_cast<std::size_t>(Text.size()) * sizeof(QChar), Deadline);
}

// ---- the server's side -----------------------------------------------------------------------

// The text the server holds, wiped however the server ends: at the end of
// serving, through exit() (which Qt calls when the display connection
// breaks), and on the signals that end a session or a failing program.
class TServedText
{
public:
    ~TServedText() { Wipe(); }

    const QString& Text() const { return FText; }

    // Room for Units code units, known to the signal handlers from here on.
    QChar* Allocate(qsizetype Units)
    {
        FText = QString(Units, Qt::Uninitialized);
        QChar* Data = FText.data();
        GBytes = static_cast<std::size_t>(Units) * sizeof(QChar);
        GUnits = Data;
        return Data;
    }

    static void Wipe()
    {
        if (QChar* Units = GUnits.load())
            explicit_bzero(Units, GBytes.load());
    }

private:
    QString FText;
    // Lock-free, so that a signal handler may read them.
    static inline std::atomic<QChar*> GUnits = nullptr;
    static inline std::atomic<std::size_t> GBytes = 0;
};

TServedText GServed;

void WipeAndEnd(int Signal)
{
    TServedText::Wipe();
    signal(Signal, SIG_DFL);
    raise(Signal);
}

void WipeOnEndingSignals()
{
    struct sigaction Action = {};
    Action.sa_handler = WipeAndEnd;
    sigemptyset(&Action.sa_mask);
    for (const int Signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS})
        sigaction(Signal, &Action, nullptr);
}

bool ReadFull(int Fd, void* Buffer, std::size_t Size)
{
    auto* Bytes = static_cast<char*>(Buffer);
    while (Size > 0) {
        const ssize_t Got = read(Fd, Bytes, Size);
        if (Got < 0 && errno == EINTR)
            continue;
        if (Got <= 0)
            return false;
        Bytes += Got;
        Size -= static_cast<std::size_t>(Got);
    }
    return true;
}

bool ReceiveText(int Fd, TServedText& Served)
{
    char Mark[sizeof TextMark];
    std::uint64_t Units = 0;
    if (!ReadFull(Fd, Mark, sizeof Mark) || std::memcmp(Mark, TextMark, sizeof Mark) != 0 ||
        !ReadFull(Fd, &Units, sizeof Units) || Units > MaxTextUnits)
        return false;
    if (Units == 0)
        return true;
    const std::size_t Bytes = static_cast<std::size_t>(Units) * sizeof(QChar);
    QChar* Data = Served.Allocate(static_cast<qsizetype>(Units));
    // Kept out of swap where the limits allow, as the random block is.
    mlock(Data, Bytes);
    return ReadFull(Fd, Data, Bytes);
}

// Whether the clipboard is still this server's. On X11 the display itself is
// asked: Qt's own record of the ownership can be wrong when several programs
// take the clipboard at once, and it ignores a clipboard cleared to no owner.
// Every owner change the display reports leads to a check; where the display
// cannot report them, a check runs every second.
class TOwnershipWatch : public QObject, public QAbstractNativeEventFilter
{
public:
    TOwnershipWatch()
    {
        if (auto* X11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
            FConnection = X11->connection();
        if (FConnection == nullptr)
            return;
        FClipboard = InternAtom("CLIPBOARD");
        if (!WatchOwnerChanges()) {
            auto* Timer = new QTimer(this);
            connect(Timer, &QTimer::timeout, this, &TOwnershipWatch::CheckSoon);
            Timer->start(1000);
        }
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    ~TOwnershipWatch() override
    {
        if (QCoreApplication::instance() != nullptr)
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    bool OwnsClipboard() const
    {
        if (FConnection == nullptr)
            return QGuiApplication::clipboard()->ownsClipboard();
        std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> Reply(
            xcb_get_selection_owner_reply(
                FConnection, xcb_get_selection_owner(FConnection, FClipboard), nullptr),
            &std::free);
        return Reply != nullptr && IsOwnWindow(Reply->owner);
    }

    // Checks once the current event is done, and ends the event loop when the
    // clipboard is no longer ours.
    void CheckSoon()
    {
        if (FCheckPending)
            return;
        FCheckPending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                FCheckPending = false;
                if (!OwnsClipboard())
                    QCoreApplication::quit();
            },
            Qt::QueuedConnection);
    }

    bool nativeEventFilter(const QByteArray& EventType, void* Message, qintptr*) override
    {
        if (FOwnerChangeEvent < 0 || EventType != "xcb_generic_event_t")
            return false;
        const auto* Event = static_cast<const xcb_generic_event_t*>(Message);
        if ((Event->response_type & 0x7F) == FOwnerChangeEvent &&
            reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(Event)->selection ==
                FClipboard)
            CheckSoon();
        return false; // Qt handles every event as usual
    }

private:
    xcb_atom_t InternAtom(const char* Name) const
    {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> Reply(
            xcb_intern_atom_reply(
                FConnection, xcb_intern_atom(FConnection, 0, uint16_t(std::strlen(Name)), Name),
                nullptr),
            &std::free);
        return Reply ? Reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // A window this connection made: its id lies in the range the display
    // gave the connection.
    bool IsOwnWindow(xcb_window_t Window) const
    {
        const xcb_setup_t* Setup = xcb_get_setup(FConnection);
        return Window != XCB_NONE && (Window & ~Setup->resource_id_mask) == Setup->resource_id_base;
    }

    // Asks the display to report every change of the clipboard's owner,
    // including to no owner and the owner's end.
    bool WatchOwnerChanges()
    {
        const xcb_query_extension_reply_t* XFixes =
            xcb_get_extension_data(FConnection, &xcb_xfixes_id);
        if (XFixes == nullptr || !XFixes->present || FClipboard == XCB_ATOM_NONE)
            return false;
        std::unique_ptr<xcb_xfixes_query_version_reply_t, decltype(&std::free)> Version(
            xcb_xfixes_query_version_reply(FConnection, xcb_xfixes_query_version(FConnection, 1, 0),
                                           nullptr),
            &std::free);
        if (Version == nullptr)
            return false;
        const xcb_window_t Root = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data->root;
        const xcb_void_cookie_t Cookie = xcb_xfixes_select_selection_input_checked(
            FConnection, Root, FClipboard,
            XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        if (xcb_generic_error_t* Error = xcb_request_check(FConnection, Cookie)) {
            std::free(Error);
            return false;
        }
        FOwnerChangeEvent = XFixes->first_event + XCB_XFIXES_SELECTION_NOTIFY;
        return true;
    }

    xcb_connection_t* FConnection = nullptr;
    xcb_atom_t FClipboard = XCB_ATOM_NONE;
    int FOwnerChangeEvent = -1;
    bool FCheckPending = false;
};

bool Answer(int ReadyFd)
{
    const TFileDescriptor Ready(ReadyFd);
    return WriteAllBytes(Ready.Get(), QByteArrayView(&OwnedAnswer, 1)) == 0;
}

void HandOver(const QString& Text, const QString& Program, const QString& Name,
              std::chrono::milliseconds TimeOut)
{
    const TBrokenPipesIgnored BrokenPipesIgnored;
    const TClock::time_point Deadline = TClock::now() + TimeOut;
    TStartedServer Server;
    StartServer(Program, Name, Server);

    TSent Sent = SendText(Server.Text.Get(), Text, Deadline);
    Server.Text.Close();
    char Reply = 0;
    if (Sent == TSent::Sent) {
        if (WaitFor(Server.Ready.Get(), POLLIN, Deadline) == TWait::TimedOut) {
            Sent = TSent::TimedOut;
        } else {
            ssize_t Got;
            while ((Got = read(Server.Ready.Get(), &Reply, 1)) < 0 && errno == EINTR) {
            }
        }
    }
    if (Sent == TSent::TimedOut) {
        // A server that answers late must not take the clipboard after the
        // run has reported that it could not.
        kill(Server.Pid, SIGKILL);
        RaiseClipboardError(SystemErrorText(ETIMEDOUT));
    }
    if (Reply != OwnedAnswer)
        RaiseClipboardError(ResourceStrings::SClipboardNotTaken);
}

} // namespace

void PublishClipboardTextDetached(const QString& Text)
{
    if (!HasDisplay())
        RaiseClipboardError(ResourceStrings::SNoDisplayForClipboard);
    // The running executable itself, even if its file has been replaced since.
    HandOver(Text, QStringLiteral("/proc/self/exe"), GetExecutablePath(), ClipboardServerTimeOut);
}

void HandClipboardTextToServer(const QString& Text, const QString& Program,
                               std::chrono::milliseconds TimeOut)
{
    HandOver(Text, Program, Program, TimeOut);
}

int ServeClipboard(const TClipboardServerLink& Link)
{
    // Nobody reads the text through ptrace, /proc/PID/mem or a core file.
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    signal(SIGPIPE, SIG_IGN);
    WipeOnEndingSignals();
    const bool Received = ReceiveText(Link.TextFd, GServed);
    close(Link.TextFd);
    if (!Received) {
        close(Link.ReadyFd);
        return 1;
    }

    int Argc = 1;
    char Name[] = "kestrix";
    char* Argv[] = {Name, nullptr};
    QGuiApplication Application(Argc, Argv);
    // Watching starts before the clipboard is taken, so that no change after
    // the taking goes unseen.
    TOwnershipWatch Watch;
    QClipboard* Clipboard = QGuiApplication::clipboard();
    Clipboard->setMimeData(ClipboardMimeData(GServed.Text(), true), QClipboard::Clipboard);
    // The text was on the clipboard, even when a program that took it at the
    // same moment already has it: the run has done its part. A run that has
    // given up waiting (the answer finds no reader) has reported a failure, so
    // its text is not served.
    const bool Answered = Answer(Link.ReadyFd);
    if (Answered && Watch.OwnsClipboard()) {
        QObject::connect(Clipboard, &QClipboard::changed, &Watch, &TOwnershipWatch::CheckSoon);
        Application.exec();
    }
    // Ends without Qt's clean-up, which would offer the clipboard to a
    // clipboard manager: a password is not for keeping.
    TServedText::Wipe();
    _exit(0);
}
