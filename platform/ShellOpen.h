// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/KestrixCoreExport.h"

#include <QString>

#include <chrono>

// The shell's "open with the default handler". On Linux xdg-open, started
// with posix_spawnp from PATH, never through a shell; on Windows ShellExecuteW
// with the default verb, which gives its verdict at once: no child to wait for.

// An xdg-open that was still running when ShellOpen stopped waiting for it.
struct TShellChild
{
    int Pid = -1;
    int PidFd = -1; // readable once the child has ended; -1 where the kernel has no pidfd
};

// The argument xdg-open gets for Target, or an empty text with ErrorNumber set
// when Target names no file and is no URL. A name that exists as a file,
// relative names checked against the current directory, wins over a URL
// reading; a relative name is passed as "./name", so a name that begins with
// "-" can never be taken for an option. Linux only.
QString ShellOpenArgument(const QString& Target, int& ErrorNumber);

// Hands Target to xdg-open and waits up to Wait for its verdict. Returns 0 when
// it was accepted (xdg-open ended with status 0, or is still busy after Wait),
// else an errno value: the file is missing, or xdg-open reported a failure
// (status 1: EINVAL, 2: ENOENT, 3: ENOPKG, other: EIO). When xdg-open itself
// could not be started (not installed: xdg-utils is only recommended), the
// errno value of that failure negated, so that it is never taken for the
// target's.
// A child still running is handed to StillRunning, whose owner reaps it with
// ReapShellChild; with StillRunning null the call waits for the child's end.
// On Windows: 0 when ShellExecuteW accepted Target, else the number it
// returned (32 or less), a system error number; StillRunning stays empty.
KESTRIX_CORE_EXPORT int ShellOpen(const QString& Target, std::chrono::milliseconds Wait,
                                  TShellChild* StillRunning);

// The program ShellOpen hands the target to, as a message names it when it
// could not be started: "xdg-open"; "ShellExecuteW" on Windows, which never
// reports that.
KESTRIX_CORE_EXPORT QString ShellOpenerName();

// Reaps Child if it has ended, without blocking; true (and Child reset) once it
// is gone. Closes the pidfd.
KESTRIX_CORE_EXPORT bool ReapShellChild(TShellChild& Child);
