// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>

// The system's cryptographically secure generator, under the block buffer of
// RandomSource: getrandom on Linux, BCryptGenRandom on Windows.

// Fills Buffer with Size bytes from the system generator. If the generator
// fails, the program stops with a message on standard error: going on with
// weaker numbers would hand out guessable passwords.
void FillFromSystemRandom(unsigned char* Buffer, std::size_t Size);

// Overwrites Size bytes with zeros in a way the compiler may not drop.
void WipeRandomBytes(void* Buffer, std::size_t Size);

// Size bytes of zeroed, page-aligned memory for the random block, which the
// system keeps out of swap where the limits allow (a refusal is no error),
// leaves out of core dumps (Linux) or crash dumps (Windows, where the system
// offers it) and, on Linux, hands to a forked child zeroed (Windows has no
// fork). Stops the program when there is no memory. Never freed: the block
// lives as long as the process.
void* AllocateRandomBlockMemory(std::size_t Size);

// What the system granted the block at its allocation: kept in memory
// (mlock, VirtualLock) and left out of dumps (MADV_DONTDUMP,
// WerRegisterExcludedMemoryBlock). Both false before the first allocation.
// For tests.
struct TRandomBlockGuards
{
    bool Locked = false;
    bool KeptOutOfDumps = false;
};
TRandomBlockGuards RandomBlockGuardsForTesting();
