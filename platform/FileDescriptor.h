// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/KestrixCoreExport.h"

#include <QByteArrayView>

#include <cstddef>
#include <sys/types.h>

// An open file descriptor that is closed when the object goes, on every path
// out of a function, an exception included. Move-only, so that exactly one
// owner ever closes it.
class TFileDescriptor
{
public:
    TFileDescriptor() = default;
    // Takes Fd over; a negative number (a failed open) gives an empty object.
    explicit TFileDescriptor(int Fd) noexcept : FFd(Fd < 0 ? -1 : Fd) {}
    KESTRIX_CORE_EXPORT ~TFileDescriptor();
    TFileDescriptor(TFileDescriptor&& Other) noexcept : FFd(Other.Release()) {}
    KESTRIX_CORE_EXPORT TFileDescriptor& operator=(TFileDescriptor&& Other) noexcept;
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;

    bool IsOpen() const { return FFd >= 0; }
    int Get() const { return FFd; }
    // Gives the descriptor up without closing it.
    int Release() noexcept;
    // Closes now: 0, or the errno of close(2), where a write the system had
    // put off can still fail (a full disk on a network file system).
    KESTRIX_CORE_EXPORT int Close() noexcept;

private:
    int FFd = -1;
};

// Writes every byte of Bytes to Fd, going on after a short or interrupted
// write. 0 when all are written, else the errno of the write that failed
// (ENOSPC for a write that takes nothing and names no error).
KESTRIX_CORE_EXPORT int WriteAllBytes(int Fd, QByteArrayView Bytes);

// The write(2) that WriteAllBytes calls. A test may put one of its own in
// its place to make writes short, interrupted or failing; nullptr goes back
// to write(2).
using TWriteCall = ssize_t (*)(int Fd, const void* Data, std::size_t Size);
void SetWriteCallForTesting(TWriteCall Call);

// The system's own calls behind the functions above, in the platform file:
// close and write as POSIX (or the C runtime on Windows) gives them, errno set
// on failure.
int SystemClose(int Fd);
ssize_t SystemWrite(int Fd, const void* Data, std::size_t Size);
