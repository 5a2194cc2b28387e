// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "windowsystem/ClipboardHandOver.h"

#include "common/KestrixErrors.h"
#include "platform/BrokenPipes.h"
#include "platform/ClipboardServerLink.h"
#include "platform/Deadline.h"
#include "platform/FileDescriptor.h"
#include "platform/SystemError.h"
#include "resources/ResourceStrings.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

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

// What the first child reports before it ends: the server's process id, or
// why there is none.
struct TStartReport
{
    pid_t Server;
    int Error;
};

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
void StartServer(const QByteArray& Program, const QByteArray& Name, TStartedServer& Server)
{
    // Everything the children need is made before the fork.
    QByteArray ArgumentZero = Name;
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
        StartServerDetached(Program.constData(), Argv, Envp.data(), TextRead.Get(),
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

enum class TSent
{
    Sent,
    ServerGone,
    TimedOut,
};

TSent WriteBefore(int Fd, const char* Data, std::size_t Size, const TDeadline& Deadline)
{
    while (Size > 0) {
        const ssize_t Written = write(Fd, Data, Size);
        if (Written > 0) {
            Data += Written;
            Size -= static_cast<std::size_t>(Written);
        } else if (Written < 0 && errno == EAGAIN) {
            if (WaitForDescriptor(Fd, POLLOUT, Deadline) == TDescriptorWait::TimedOut)
                return TSent::TimedOut;
        } else if (Written < 0 && errno != EINTR) {
            return TSent::ServerGone;
        }
    }
    return TSent::Sent;
}

TSent SendText(int Fd, const QByteArray& Text, int ClearAfterSeconds, const TDeadline& Deadline)
{
    // The server may be slow to read; the deadline holds for the writes too.
    if (fcntl(Fd, F_SETFL, fcntl(Fd, F_GETFL) | O_NONBLOCK) != 0)
        return TSent::ServerGone;
    char Header[sizeof ClipboardTextMark + 2 * sizeof(std::uint64_t)];
    const std::uint64_t Seconds = static_cast<std::uint64_t>(std::max(ClearAfterSeconds, 0));
    const std::uint64_t Bytes = static_cast<std::uint64_t>(Text.size());
    std::memcpy(Header, ClipboardTextMark, sizeof ClipboardTextMark);
    std::memcpy(Header + sizeof ClipboardTextMark, &Seconds, sizeof Seconds);
    std::memcpy(Header + sizeof ClipboardTextMark + sizeof Seconds, &Bytes, sizeof Bytes);
    const TSent Sent = WriteBefore(Fd, Header, sizeof Header, Deadline);
    if (Sent != TSent::Sent)
        return Sent;
    return WriteBefore(Fd, Text.constData(), static_cast<std::size_t>(Text.size()), Deadline);
}

} // namespace

void HandClipboardTextToServer(const QString& Text, const QByteArray& Program,
                               const QByteArray& Name, std::chrono::milliseconds TimeOut,
                               int ClearAfterSeconds)
{
    const TBrokenPipesIgnored BrokenPipesIgnored;
    const TDeadline Deadline = TDeadline::In(TimeOut);
    TStartedServer Server;
    StartServer(Program, Name, Server);

    TSent Sent = SendText(Server.Text.Get(), Text.toUtf8(), ClearAfterSeconds, Deadline);
    Server.Text.Close();
    char Reply = 0;
    if (Sent == TSent::Sent) {
        if (WaitForDescriptor(Server.Ready.Get(), POLLIN, Deadline) == TDescriptorWait::TimedOut) {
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
    switch (static_cast<TClipboardAnswer>(Reply)) {
    case TClipboardAnswer::Owned:
        return;
    case TClipboardAnswer::NoDisplay:
        RaiseClipboardError(ResourceStrings::SNoDisplayForClipboard);
    case TClipboardAnswer::NoDataControl:
        RaiseClipboardError(ResourceStrings::SNoClipboardWithoutWindow);
    case TClipboardAnswer::NotTaken:
        break;
    }
    RaiseClipboardError(ResourceStrings::SClipboardNotTaken);
}
