#include "platform/SystemRandom.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

[[noreturn]] void StopOnRandomFailure(int ErrorNumber)
{
    std::fprintf(stderr,
                 "Kestrix: the system random generator failed (getrandom: %s). "
                 "No passwords can be generated; the program stops.\n",
                 std::strerror(ErrorNumber));
    std::fflush(stderr);
    std::exit(1);
}

} // namespace

void FillFromSystemRandom(unsigned char* Buffer, std::size_t Size)
{
    while (Size > 0) {
        const ssize_t Got = getrandom(Buffer, Size, 0);
        if (Got < 0) {
            if (errno == EINTR)
                continue;
            StopOnRandomFailure(errno);
        }
        if (Got == 0)
            StopOnRandomFailure(EIO);
        Buffer += Got;
        Size -= static_cast<std::size_t>(Got);
    }
}

void WipeRandomBytes(void* Buffer, std::size_t Size)
{
    explicit_bzero(Buffer, Size);
}
