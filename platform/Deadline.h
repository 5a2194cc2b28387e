// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Waits with a time limit: one clock and one rounding for every wait.

#include "platform/KestrixCoreExport.h"

#include <chrono>

class TDeadline
{
public:
    using TClock = std::chrono::steady_clock;

    explicit TDeadline(TClock::time_point At) : FAt(At) {}
    static TDeadline In(TClock::duration Time) { return TDeadline(TClock::now() + Time); }

    TClock::time_point At() const { return FAt; }
    bool Passed() const { return TClock::now() >= FAt; }

    // The time left in whole milliseconds, rounded up so that a wait of this
    // length never ends before the deadline; 0 once it has passed.
    int MillisecondsLeft() const;

private:
    TClock::time_point FAt;
};

enum class TDescriptorWait
{
    Ready,
    TimedOut,
};

// Waits until Fd is ready for the poll Events or the deadline passes; a signal
// does not end the wait. An error of poll itself counts as ready, so that the
// next call on Fd reports it. POSIX systems only.
KESTRIX_CORE_EXPORT TDescriptorWait WaitForDescriptor(int Fd, short Events,
                                                      const TDeadline& Deadline);
