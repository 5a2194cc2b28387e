#include "platform/FileDescriptor.h"

#include <cerrno>
#include <unistd.h>

namespace {

TWriteCall GWriteCall = nullptr;

ssize_t CallWrite(int Fd, const void* Data, std::size_t Size)
{
    return GWriteCall != nullptr ? GWriteCall(Fd, Data, Size) : ::write(Fd, Data, Size);
}

} // namespace

TFileDescriptor::~TFileDescriptor()
{
    // A failure to close is reported only through Close().
    if (FFd >= 0)
        ::close(FFd);
}

TFileDescriptor& TFileDescriptor::operator=(TFileDescriptor&& Other) noexcept
{
    if (this != &Other) {
        if (FFd >= 0)
            ::close(FFd);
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
    // Linux releases the descriptor even when close fails, so it is never
    // closed twice.
    return ::close(Release()) == 0 ? 0 : errno;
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
