// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/FileDescriptor.h"

#include <io.h>

// The C runtime's descriptors, as _open and _wopen give them; whether a
// descriptor is in binary mode is up to whoever opened it.

int SystemClose(int Fd)
{
    return ::_close(Fd);
}

ssize_t SystemWrite(int Fd, const void* Data, std::size_t Size)
{
    // _write takes an unsigned int count; a larger request is written in parts.
    const unsigned Count = Size > 0x40000000 ? 0x40000000u : static_cast<unsigned>(Size);
    return ::_write(Fd, Data, Count);
}
