// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/FileDescriptor.h"

#include <unistd.h>

int SystemClose(int Fd)
{
    return ::close(Fd);
}

ssize_t SystemWrite(int Fd, const void* Data, std::size_t Size)
{
    return ::write(Fd, Data, Size);
}
