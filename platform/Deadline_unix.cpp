// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/Deadline.h"

#include <cerrno>
#include <limits>
#include <poll.h>

// Turns a deadline into timeouts for poll, working out the time left anew each round, so that
// interrupted waits never add up past the deadline.
int TDeadline::MillisecondsLeft() const
{
    const auto Left = std::chrono::ceil<std::chrono::milliseconds>(FAt - TClock::now()).count();
    if (Left <= 0)
        return 0;
    return Left < std::numeric_limits<int>::max() ? static_cast<int>(Left)
                                                  : std::numeric_limits<int>::max();
}

TDescriptorWait WaitForDescriptor(int Fd, short Events, const TDeadline& Deadline)
{
    for (;;) {
        const int Left = Deadline.MillisecondsLeft();
        // A deadline already passed gives TimedOut without asking poll, even if Fd is ready.
        if (Left == 0)
            return TDescriptorWait::TimedOut;
        pollfd Poll{Fd, Events, 0};
        const int Got = poll(&Poll, 1, Left);
        if (Got > 0)
            return TDescriptorWait::Ready;
        // A timeout or a signal goes round again.
        if (Got < 0 && errno != EINTR)
            return TDescriptorWait::Ready;
    }
}
