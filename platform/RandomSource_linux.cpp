// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/SystemRandom.h"

#include <pthread.h>
#include <sys/mman.h>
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

void* GBlockMemory = nullptr;
std::size_t GBlockSize = 0;
TRandomBlockGuards GGuards;

// Kernels before 4.14 know no MADV_WIPEONFORK: the child wipes the block itself.
void WipeBlockInForkedChild()
{
    explicit_bzero(GBlockMemory, GBlockSize);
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

void* AllocateRandomBlockMemory(std::size_t Size)
{
    void* Address = mmap(nullptr, Size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (Address == MAP_FAILED) {
        std::fputs("Kestrix: no memory for the random block; the program stops.\n", stderr);
        std::fflush(stderr);
        std::exit(1);
    }
    // Each of these only narrows who can see the bytes. A refused mlock (a
    // low RLIMIT_MEMLOCK) leaves the block swappable, as every other
    // allocation of the program is.
    GGuards.Locked = mlock(Address, Size) == 0;
    GGuards.KeptOutOfDumps = madvise(Address, Size, MADV_DONTDUMP) == 0;
    if (madvise(Address, Size, MADV_WIPEONFORK) != 0) {
        GBlockMemory = Address;
        GBlockSize = Size;
        pthread_atfork(nullptr, nullptr, WipeBlockInForkedChild);
    }
    // Anonymous memory starts zeroed.
    return Address;
}

#ifdef KESTRIX_TESTING
TRandomBlockGuards RandomBlockGuardsForTesting()
{
    return GGuards;
}
#endif
