// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Runs a piece of a test in a forked child: as an unprivileged user (tests run
// as root in CI, and root may write read-only files and folders), under a
// resource limit, or with another environment. The child reports through a
// pipe; the parent never changes its own credentials or limits.

#include "common/KestrixErrors.h"

#include <QByteArray>
#include <QString>

#include <QFile>
#include <cerrno>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ChildProcess {

// The user and group the permission cases run as when the tests run as root.
constexpr uid_t UnprivilegedId = 65534;

struct TResult
{
    bool Exited = false; // the child ran to its end
    int Status = -1;
    QByteArray Output;
};

struct TOptions
{
    bool Unprivileged = false;
    rlim_t FileSizeLimit = RLIM_INFINITY;
    // How far the address space may grow beyond what the child has mapped
    // when it starts, so that a large allocation fails (std::bad_alloc).
    rlim_t AddressSpaceHeadroom = RLIM_INFINITY;
};

// The address space the process has mapped now, in bytes; 0 when unknown.
inline rlim_t MappedBytes()
{
    QFile Statm(QStringLiteral("/proc/self/statm"));
    if (!Statm.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray Pages = Statm.readAll().split(' ').value(0);
    return rlim_t(Pages.toULongLong()) * rlim_t(::sysconf(_SC_PAGESIZE));
}

// True when the files a permission case prepares must be given to the
// unprivileged user, that is when the child drops root.
inline bool DropsPrivileges()
{
    return ::geteuid() == 0;
}

// "OK", or the error's type name and message as "EFCreateError: Cannot ...".
inline QByteArray Outcome(const std::function<void()>& Operation)
{
    try {
        Operation();
        return QByteArrayLiteral("OK");
    } catch (const EKestrixError& error) {
        return (error.TypeName() + QStringLiteral(": ") + error.Message()).toUtf8();
    }
}

inline TResult Run(const TOptions& Options, const std::function<QByteArray()>& Body)
{
    TResult result;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        result.Output = "pipe failed";
        return result;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        result.Output = "fork failed";
        return result;
    }
    if (pid == 0) {
        ::close(pipeFds[0]);
        auto report = [&](const QByteArray& Text, int Status) {
            const char* p = Text.constData();
            qsizetype left = Text.size();
            while (left > 0) {
                const ssize_t n = ::write(pipeFds[1], p, size_t(left));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                p += n;
                left -= n;
            }
            ::_exit(Status);
        };
        if (Options.Unprivileged && DropsPrivileges()) {
            if (::setgroups(0, nullptr) != 0 ||
                ::setresgid(UnprivilegedId, UnprivilegedId, UnprivilegedId) != 0 ||
                ::setresuid(UnprivilegedId, UnprivilegedId, UnprivilegedId) != 0)
                report(QByteArray("cannot drop privileges: ") + std::strerror(errno), 3);
            if (::geteuid() == 0)
                report("still root", 3);
        }
        if (Options.FileSizeLimit != RLIM_INFINITY) {
            // Writing past the limit then fails with EFBIG, as on a full disk.
            ::signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit;
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = Options.FileSizeLimit;
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                report(QByteArray("cannot limit the file size: ") + std::strerror(errno), 3);
        }
        if (Options.AddressSpaceHeadroom != RLIM_INFINITY) {
            const rlim_t Mapped = MappedBytes();
            struct rlimit limit;
            ::getrlimit(RLIMIT_AS, &limit);
            limit.rlim_cur = Mapped + Options.AddressSpaceHeadroom;
            if (Mapped == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0)
                report(QByteArray("cannot limit the address space: ") + std::strerror(errno), 3);
        }
        report(Body(), 0);
    }
    ::close(pipeFds[1]);
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n > 0) {
            result.Output.append(buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.Exited = WIFEXITED(status);
    result.Status = result.Exited ? WEXITSTATUS(status) : -1;
    return result;
}

// The outcome of Operation, run as the unprivileged user.
inline QByteArray OutcomeAsUnprivileged(const std::function<void()>& Operation)
{
    const TResult result = Run({.Unprivileged = true}, [&] { return Outcome(Operation); });
    if (!result.Exited || result.Status != 0)
        return "child failed: " + result.Output;
    return result.Output;
}

// Hands a prepared file or folder to the unprivileged user, where there is one.
inline bool GiveToUnprivileged(const QString& Path)
{
    if (!DropsPrivileges())
        return true;
    return ::chown(QFile::encodeName(Path).constData(), UnprivilegedId, UnprivilegedId) == 0;
}

} // namespace ChildProcess
