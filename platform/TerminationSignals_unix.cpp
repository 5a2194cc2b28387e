// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The write end of the pipe, for the signal handler; -1 without a watch.
volatile sig_atomic_t GSignalPipe = -1;

constexpr int WatchedSignals[] = {SIGTERM, SIGHUP, SIGINT};

extern "C" void OnTerminationSignal(int Signal)
{
    const int SavedErrno = errno;
    const auto Byte = static_cast<unsigned char>(Signal);
    // A full pipe already holds a request; losing this one changes nothing.
    [[maybe_unused]] const ssize_t Written = write(GSignalPipe, &Byte, 1);
    errno = SavedErrno;
}

void SetDisposition(void (*Handler)(int), int Flags)
{
    struct sigaction Action = {};
    Action.sa_handler = Handler;
    sigemptyset(&Action.sa_mask);
    Action.sa_flags = Flags;
    for (const int Signal : WatchedSignals)
        sigaction(Signal, &Action, nullptr);
}

} // namespace

TTerminationSignalWatch::TTerminationSignalWatch(std::function<void(int Signal)> Handler)
{
    if (!QCoreApplication::instance() || GSignalPipe >= 0)
        return;
    int Ends[2];
    // Non-blocking both ways: the handler never waits, the reader never hangs.
    if (pipe2(Ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    FReadFd = Ends[0];
    FWriteFd = Ends[1];
    GSignalPipe = FWriteFd;

    auto* Notifier = new QSocketNotifier(FReadFd, QSocketNotifier::Read);
    FNotifier.reset(Notifier);
    QObject::connect(Notifier, &QSocketNotifier::activated, Notifier,
                     [ReadFd = FReadFd, Handler = std::move(Handler)] {
                         unsigned char Bytes[16];
                         int First = 0;
                         for (;;) {
                             const ssize_t Got = read(ReadFd, Bytes, sizeof(Bytes));
                             if (Got > 0 && First == 0)
                                 First = Bytes[0];
                             if (Got <= 0 && errno != EINTR)
                                 break;
                         }
                         if (First != 0)
                             Handler(First);
                     });
    // SA_RESETHAND: the next signal of the kind takes its default course.
    SetDisposition(OnTerminationSignal, SA_RESTART | SA_RESETHAND);
}

bool TTerminationSignalWatch::Active()
{
    return GSignalPipe >= 0;
}

TTerminationSignalWatch::~TTerminationSignalWatch()
{
    if (FWriteFd < 0)
        return;
    SetDisposition(SIG_DFL, 0);
    GSignalPipe = -1;
    FNotifier.reset();
    close(FReadFd);
    close(FWriteFd);
}
