// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/SystemRandom.h"

#include <windows.h>

#include <bcrypt.h>

#include <cstdio>
#include <cstdlib>

namespace {

TRandomBlockGuards GGuards;

// WerRegisterExcludedMemoryBlock came with Windows 10 and is missing from
// older systems, from Wine and from the mingw-w64 import libraries, so it is
// looked up when the block is made.
using TWerRegisterExcludedMemoryBlock = HRESULT(WINAPI*)(const void* Address, DWORD Size);

bool ExcludeFromCrashDumps(const void* Address, std::size_t Size)
{
    const HMODULE Kernel = GetModuleHandleW(L"kernel32.dll");
    if (Kernel == nullptr)
        return false;
    const FARPROC Found = GetProcAddress(Kernel, "WerRegisterExcludedMemoryBlock");
    if (Found == nullptr)
        return false;
    // Through the generic function type, which converts to any other without a warning.
    const auto Register =
        reinterpret_cast<TWerRegisterExcludedMemoryBlock>(reinterpret_cast<void (*)()>(Found));
    return SUCCEEDED(Register(Address, DWORD(Size)));
}

[[noreturn]] void StopOnRandomFailure(NTSTATUS Status)
{
    std::fprintf(stderr,
                 "Kestrix: the system random generator failed (BCryptGenRandom: 0x%08lX). "
                 "No passwords can be generated; the program stops.\n",
                 static_cast<unsigned long>(Status));
    std::fflush(stderr);
    std::exit(1);
}

} // namespace

void FillFromSystemRandom(unsigned char* Buffer, std::size_t Size)
{
    // BCryptGenRandom takes at most 2^32 - 1 bytes at a time.
    constexpr std::size_t MaxChunk = 0x40000000;
    while (Size > 0) {
        const std::size_t Chunk = Size < MaxChunk ? Size : MaxChunk;
        const NTSTATUS Status = BCryptGenRandom(nullptr, Buffer, static_cast<ULONG>(Chunk),
                                                BCRYPT_USE_SYSTEM_PREFERRED_RNG);
        if (Status < 0)
            StopOnRandomFailure(Status);
        Buffer += Chunk;
        Size -= Chunk;
    }
}

void WipeRandomBytes(void* Buffer, std::size_t Size)
{
    SecureZeroMemory(Buffer, Size);
}

void* AllocateRandomBlockMemory(std::size_t Size)
{
    void* Address = VirtualAlloc(nullptr, Size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (Address == nullptr) {
        std::fputs("Kestrix: no memory for the random block; the program stops.\n", stderr);
        std::fflush(stderr);
        std::exit(1);
    }
    // Kept out of the page file where the working set allows, and out of the
    // crash reports Windows Error Reporting collects, where the system has
    // that; a refusal of either leaves the block as every other allocation of
    // the program is. Windows has no fork, so no child ever shares the block.
    GGuards.Locked = VirtualLock(Address, Size) != 0;
    GGuards.KeptOutOfDumps = ExcludeFromCrashDumps(Address, Size);
    // VirtualAlloc hands out zeroed pages.
    return Address;
}

#ifdef KESTRIX_TESTING
TRandomBlockGuards RandomBlockGuardsForTesting()
{
    return GGuards;
}
#endif
