#pragma once

#include <cstddef>

// The one seam between the program and its random bytes. The program always
// uses the system generator (getrandom); a test may install a source of its own
// to check a draw exactly.
class TRandomByteSource
{
public:
    virtual ~TRandomByteSource() = default;
    // Fills Buffer with Size random bytes, or stops the program.
    virtual void Fill(unsigned char* Buffer, std::size_t Size) = 0;
};

// Copies the next Size random bytes into Buffer. Bytes come from a block
// buffer that is wiped when refilled and at exit.
void ReadRandomBytes(unsigned char* Buffer, std::size_t Size);

// Installs Source for the draws that follow (nullptr: back to the system
// generator). Discards what the buffer holds. For tests only.
void SetRandomByteSource(TRandomByteSource* Source);

// Wipes the buffered random bytes, e.g. in a child process that will not draw.
void WipeRandomBuffer();
