#include "platform/FileDescriptor.h"

#include <cerrno>
#include <io.h>

// The C runtime's descriptors, as _open and _wopen give them; whether a
// descriptor is in binary mode is up to whoever opened it.

namespace {

TWriteCall GWriteCall = nullptr;

ssize_t CallWrite(int Fd, const void* Data, std::size_t Size)
{
    if (GWriteCall != nullptr)
        return GWriteCall(Fd, Data, Size);
    // _write takes an unsigned int count; a larger request is written in parts.
    const unsigned Count = Size > 0x40000000 ? 0x40000000u : static_cast<unsigned>(Size);
    return ::_write(Fd, Data, Count);
}

} // namespace

TFileDescriptor::~TFileDescriptor()
{
    if (FFd >= 0)
        ::_close(FFd);
}

TFileDescriptor& TFileDescriptor::operator=(TFileDescriptor&& Other) noexcept
{
    if (this != &Other) {
        if (FFd >= 0)
            ::_close(FFd);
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
    return ::_close(Release()) == 0 ? 0 : errno;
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

void SetWriteCallForTesting(TWriteCall Call)
{
    GWriteCall = Call;
}
