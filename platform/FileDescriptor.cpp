// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/FileDescriptor.h"

#include <cerrno>

namespace {

TWriteCall GWriteCall = nullptr;

ssize_t CallWrite(int Fd, const void* Data, std::size_t Size)
{
    return GWriteCall != nullptr ? GWriteCall(Fd, Data, Size) : SystemWrite(Fd, Data, Size);
}

} // namespace

TFileDescriptor::~TFileDescriptor()
{
    // A failure to close is reported only through Close().
    if (FFd >= 0)
        SystemClose(FFd);
}

TFileDescriptor& TFileDescriptor::operator=(TFileDescriptor&& Other) noexcept
{
    if (this != &Other) {
        if (FFd >= 0)
            SystemClose(FFd);
        FFd = Other.Release();
    }
    return *this;
}

int TFileDescriptor::Release() noexcept
{
    const int Fd = FFd;
    FFd = -1;
    return Fd;
}

int TFileDescriptor::Close() noexcept
{
    if (FFd < 0)
        return EBADF;
    // The descriptor is released even when closing fails (Linux and the C
    // runtime both let it go), so it is never closed twice.
    return SystemClose(Release()) == 0 ? 0 : errno;
}

int WriteAllBytes(int Fd, QByteArrayView Bytes)
{
    const char* Next = Bytes.data();
    qsizetype Left = Bytes.size();
    while (Left > 0) {
        const ssize_t Written = CallWrite(Fd, Next, static_cast<std::size_t>(Left));
        if (Written < 0) {
            if (errno == EINTR)
                continue;
            return errno != 0 ? errno : EIO;
        }
        if (Written == 0)
            return ENOSPC;
        Next += Written;
        Left -= Written;
    }
    return 0;
}

#ifdef KESTRIX_TESTING
void SetWriteCallForTesting(TWriteCall Call)
{
    GWriteCall = Call;
}
#endif
