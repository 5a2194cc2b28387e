// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <cstdint>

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
// buffer (see AllocateRandomBlockMemory) that keeps no byte it has handed
// out: each is wiped once taken (a reader's when the reader ends), the rest at
// exit. A forked child starts with an empty block.
void ReadRandomBytes(unsigned char* Buffer, std::size_t Size);

// The next ByteCount (0 to 4) random bytes as one number, the first byte the
// least significant.
std::uint32_t ReadRandomUnsigned(unsigned ByteCount);

// The hooks whose names end in ForTesting are for tests and benchmarks only;
// the program never calls them.

// How many random bytes the program has taken so far (bytes fetched ahead into
// the buffer and not yet taken do not count).
std::uint64_t RandomBytesUsedForTesting();

// Installs Source for the draws that follow (nullptr: back to the system
// generator). Discards what the buffer holds. An installed source is asked for
// exactly the bytes each read needs, never for a block ahead, so a test sees
// which bytes a draw takes.
void SetRandomByteSourceForTesting(TRandomByteSource* Source);

// Wipes the buffered random bytes, as a child process that will not draw
// would.
void WipeRandomBufferForTesting();

// The block as it lies in memory: Size bytes at Data, of which those from Next
// to End are still to be handed out.
struct TRandomBlockState
{
    const unsigned char* Data;
    std::size_t Size;
    std::size_t Next;
    std::size_t End;
};
TRandomBlockState RandomBlockStateForTesting();

// The unread part of the block, lent to a TRandomBlockReader.
struct TRandomBlockSpan
{
    const unsigned char* Next;
    const unsigned char* End;
};

// Reads the buffered bytes in place, with the read position in the reader
// itself: in a loop that draws a million times the position stays in a
// register instead of going through memory at every byte. The bytes and their
// order are exactly those ReadRandomUnsigned would give. While a reader lives
// it owns the block: the other functions of this header must not be used
// (they stop the program if they are), so keep a reader to one draw loop.
class TRandomBlockReader
{
public:
    TRandomBlockReader() : FSpan(BorrowRandomBlock()) {}
    ~TRandomBlockReader() { ReturnRandomBlock(FSpan.Next); }
    TRandomBlockReader(const TRandomBlockReader&) = delete;
    TRandomBlockReader& operator=(const TRandomBlockReader&) = delete;

    // As ReadRandomUnsigned(1).
    std::uint32_t ReadByte()
    {
        if (FSpan.Next != FSpan.End) [[likely]]
            return *FSpan.Next++;
        return ReadPastBlock(1);
    }

    // As ReadRandomUnsigned(2): pools of 257 to 65536 entries.
    std::uint32_t ReadTwoBytes()
    {
        if (FSpan.End - FSpan.Next >= 2) [[likely]] {
            const std::uint32_t Value = FSpan.Next[0] | (std::uint32_t(FSpan.Next[1]) << 8);
            FSpan.Next += 2;
            return Value;
        }
        return ReadPastBlock(2);
    }

    // As ReadRandomUnsigned.
    std::uint32_t ReadUnsigned(unsigned ByteCount)
    {
        // One byte is by far the most common read (pools up to 256 entries).
        if (ByteCount == 1 && FSpan.Next != FSpan.End) [[likely]]
            return *FSpan.Next++;
        if (static_cast<std::size_t>(FSpan.End - FSpan.Next) < ByteCount)
            return ReadPastBlock(ByteCount);
        std::uint32_t Value = 0;
        for (unsigned I = ByteCount; I > 0; --I)
            Value = (Value << 8) | FSpan.Next[I - 1];
        FSpan.Next += ByteCount;
        return Value;
    }

private:
    struct TReadResult
    {
        std::uint32_t Value;
        TRandomBlockSpan Span;
    };
    static TRandomBlockSpan BorrowRandomBlock();
    static void ReturnRandomBlock(const unsigned char* Next);
    // Takes what is left of the span, refills, and lends the new block.
    static TReadResult ReadAcrossRefill(const unsigned char* Next, unsigned ByteCount);

    std::uint32_t ReadPastBlock(unsigned ByteCount)
    {
        const TReadResult Result = ReadAcrossRefill(FSpan.Next, ByteCount);
        FSpan = Result.Span;
        return Result.Value;
    }

    TRandomBlockSpan FSpan;
};
