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
