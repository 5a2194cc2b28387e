// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "windowsystem/ClipboardText.h"

#include "platform/ClipboardServerLink.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Lock-free, so that a signal handler may read them.
std::atomic<char*> GData = nullptr;
std::atomic<std::size_t> GSize = 0;

bool ReadFull(int Fd, void* Buffer, std::size_t Size)
{
    auto* Bytes = static_cast<char*>(Buffer);
    while (Size > 0) {
        const ssize_t Got = read(Fd, Bytes, Size);
        if (Got < 0 && errno == EINTR)
            continue;
        if (Got <= 0)
            return false;
        Bytes += Got;
        Size -= static_cast<std::size_t>(Got);
    }
    return true;
}

void WipeAndEnd(int Signal)
{
    TClipboardText::Wipe();
    signal(Signal, SIG_DFL);
    raise(Signal);
}

} // namespace

TClipboardText::~TClipboardText()
{
    Wipe();
    GData = nullptr;
    GSize = 0;
    if (FData != nullptr)
        munmap(FData, FMapped);
}

bool TClipboardText::Receive(int Fd)
{
    char Mark[sizeof ClipboardTextMark];
    std::uint64_t Seconds = 0;
    std::uint64_t Bytes = 0;
    if (FData != nullptr || !ReadFull(Fd, Mark, sizeof Mark) ||
        std::memcmp(Mark, ClipboardTextMark, sizeof Mark) != 0 ||
        !ReadFull(Fd, &Seconds, sizeof Seconds) || !ReadFull(Fd, &Bytes, sizeof Bytes) ||
        Bytes > MaxClipboardTextBytes)
        return false;
    // Beyond what a timer counts, it is never.
    FClearAfterSeconds = Seconds <= std::uint64_t(INT_MAX) ? static_cast<int>(Seconds) : 0;
    if (Bytes == 0)
        return true;
    // A mapping of its own, so that nothing else of the process shares its
    // pages and the whole block can be locked, wiped and left out of dumps.
    const std::size_t Page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t Mapped = (static_cast<std::size_t>(Bytes) + Page - 1) / Page * Page;
    void* Block = mmap(nullptr, Mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (Block == MAP_FAILED)
        return false;
    FData = static_cast<char*>(Block);
    FMapped = Mapped;
    FSize = static_cast<std::size_t>(Bytes);
    // Kept out of swap where the limits allow, as the random block is.
    mlock(FData, FMapped);
    madvise(FData, FMapped, MADV_DONTDUMP);
    GSize = FSize;
    GData = FData;
    if (!ReadFull(Fd, FData, FSize))
        return false;
    for (std::size_t I = 0; I < FSize && FIsAscii; ++I)
        FIsAscii = static_cast<unsigned char>(FData[I]) < 0x80;
    return true;
}

void TClipboardText::Wipe()
{
    if (char* Data = GData.load())
        explicit_bzero(Data, GSize.load());
}

void TClipboardText::WipeOnEndingSignals()
{
    struct sigaction Action = {};
    Action.sa_handler = WipeAndEnd;
    sigemptyset(&Action.sa_mask);
    for (const int Signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS})
        sigaction(Signal, &Action, nullptr);
}
