// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/KestrixCoreExport.h"

#include <functional>
#include <memory>

class QObject;

// The requests to end that a session sends a program outside any window
// message: SIGTERM (systemd stopping the session at logout), SIGHUP (the
// terminal closed) and SIGINT (Ctrl+C in it). While the watch lives, each
// becomes one call of Handler on the event loop of the thread that made the
// watch, with the signal's number: the signal handler itself only writes a
// byte into a pipe (the one thing safe there), so Handler may do anything. A
// second signal of a kind already caught ends the process at once, as without
// a handler, in case the first one's Handler hangs; so does every signal once
// the watch is gone. Needs a QCoreApplication. One watch at a time.
//
// On Windows nothing is watched: a session ends there through the window
// messages that the toolkit turns into its session-manager requests.
class TTerminationSignalWatch
{
public:
    explicit KESTRIX_CORE_EXPORT TTerminationSignalWatch(std::function<void(int Signal)> Handler);
    KESTRIX_CORE_EXPORT ~TTerminationSignalWatch();
    TTerminationSignalWatch(const TTerminationSignalWatch&) = delete;
    TTerminationSignalWatch& operator=(const TTerminationSignalWatch&) = delete;

private:
    std::unique_ptr<QObject> FNotifier;
    int FReadFd = -1;
    int FWriteFd = -1;
};
