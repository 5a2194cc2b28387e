// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/ShellOpen.h"

#include "platform/Deadline.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// "scheme:" as URLs begin (a letter, then letters, digits, "+", "-", "."), two
// characters at least so that a one-letter prefix is never mistaken for one.
bool HasUrlScheme(const QString& Target)
{
    const qsizetype Colon = Target.indexOf(u':');
    if (Colon < 2) {
        return false;
    }
    for (qsizetype I = 0; I < Colon; ++I) {
        const char16_t C = Target.at(I).unicode();
        const bool IsLetter = (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z');
        const bool IsOther = (C >= u'0' && C <= u'9') || C == u'+' || C == u'-' || C == u'.';
        if (!(IsLetter || (I > 0 && IsOther))) {
            return false;
        }
    }
    return true;
}

int OpenPidFd(pid_t Pid)
{
#ifdef SYS_pidfd_open
    const long Fd = syscall(SYS_pidfd_open, Pid, 0);
    return Fd >= 0 ? int(Fd) : -1;
#else
    (void)Pid;
    return -1;
#endif
}

// xdg-open's documented exit statuses, as the error numbers the warning shows.
int ErrorFromStatus(int Status)
{
    if (WIFEXITED(Status)) {
        switch (WEXITSTATUS(Status)) {
        case 0:
            return 0;
        case 1:
            return EINVAL; // wrong command line
        case 2:
            return ENOENT; // a file named does not exist
        case 3:            // a required tool is not installed: no handler, no browser
        case 4:            // the action failed: the desktop's opener found no application
            return ENOPKG;
        default:
            return EIO; // the action failed
        }
    }
    return EIO;
}

// Waits for Pid until Deadline (forever with a null deadline); true with
// Status filled once the child is reaped.
bool WaitForChild(pid_t Pid, int PidFd, const TDeadline* Deadline, int& Status)
{
    for (;;) {
        const pid_t Done = waitpid(Pid, &Status, Deadline ? WNOHANG : 0);
        if (Done == Pid) {
            return true;
        }
        if (Done < 0 && errno != EINTR) {
            Status = 0;
            return true; // reaped elsewhere: nothing is left of it
        }
        if (Done < 0 || !Deadline) {
            continue;
        }
        if (Deadline->Passed()) {
            return false;
        }
        if (PidFd >= 0) {
            WaitForDescriptor(PidFd, POLLIN, *Deadline);
        } else {
            // No process descriptor (a kernel before 5.3): look again soon.
            const TDeadline Step = TDeadline::In(std::chrono::milliseconds(5));
            std::this_thread::sleep_until(std::min(Step.At(), Deadline->At()));
        }
    }
}

} // namespace

QString ShellOpenArgument(const QString& Target, int& ErrorNumber)
{
    ErrorNumber = 0;
    if (Target.isEmpty()) {
        ErrorNumber = ENOENT;
        return {};
    }
    struct stat Info
    {
    };
    if (stat(QFile::encodeName(Target).constData(), &Info) == 0) {
        return Target.startsWith(u'/') ? Target : QStringLiteral("./") + Target;
    }
    const int StatError = errno;
    if (HasUrlScheme(Target)) {
        return Target;
    }
    ErrorNumber = StatError;
    return {};
}

int ShellOpen(const QString& Target, std::chrono::milliseconds Wait, TShellChild* StillRunning)
{
    int ErrorNumber = 0;
    const QString Argument = ShellOpenArgument(Target, ErrorNumber);
    if (ErrorNumber != 0) {
        return ErrorNumber;
    }
    QByteArray Program("xdg-open");
    QByteArray Encoded = QFile::encodeName(Argument);
    char* Argv[] = {Program.data(), Encoded.data(), nullptr};

    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    // Nothing of ours but the standard streams goes to the handler.
    posix_spawn_file_actions_addclosefrom_np(&Actions, 3);
    posix_spawnattr_t Attributes;
    posix_spawnattr_init(&Attributes);
    sigset_t NoSignals;
    sigemptyset(&NoSignals);
    posix_spawnattr_setsigmask(&Attributes, &NoSignals);
    sigset_t Defaults;
    sigemptyset(&Defaults);
    sigaddset(&Defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&Attributes, &Defaults);
    posix_spawnattr_setflags(&Attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t Pid = -1;
    const int SpawnError =
        posix_spawnp(&Pid, Program.constData(), &Actions, &Attributes, Argv, environ);
    posix_spawnattr_destroy(&Attributes);
    posix_spawn_file_actions_destroy(&Actions);
    if (SpawnError != 0) {
        return -SpawnError; // xdg-open's failure, not the target's
    }

    const int PidFd = OpenPidFd(Pid);
    int Status = 0;
    bool Ended = false;
    if (StillRunning) {
        const TDeadline Deadline = TDeadline::In(Wait);
        Ended = WaitForChild(Pid, PidFd, &Deadline, Status);
    } else {
        Ended = WaitForChild(Pid, PidFd, nullptr, Status);
    }
    if (!Ended) {
        StillRunning->Pid = Pid;
        StillRunning->PidFd = PidFd;
        return 0;
    }
    if (PidFd >= 0) {
        close(PidFd);
    }
    return ErrorFromStatus(Status);
}

bool IsNoProgramToOpen(int ErrorNumber)
{
    return ErrorNumber == ENOPKG;
}

QString ShellOpenerName()
{
    return QStringLiteral("xdg-open");
}

bool ReapShellChild(TShellChild& Child)
{
    if (Child.Pid <= 0) {
        return true;
    }
    int Status = 0;
    const pid_t Done = waitpid(Child.Pid, &Status, WNOHANG);
    if (Done == 0 || (Done < 0 && errno == EINTR)) {
        return false;
    }
    if (Child.PidFd >= 0) {
        close(Child.PidFd);
    }
    Child = TShellChild{};
    return true;
}
