// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/RandomSource.h"

#include "platform/SystemRandom.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

// Everything here runs on the GUI thread; the block and its counters are not
// shared with any other thread.
namespace {

// One call of the system generator per block keeps the system-call cost far
// below the cost of the draws that use the bytes.
constexpr std::size_t BlockSize = std::size_t(64) * 1024;

// The block and its read position share one piece of memory from
// AllocateRandomBlockMemory, which the system keeps in memory, leaves out of
// core dumps and hands to a forked child zeroed: the child then finds the
// block empty and fills it anew instead of drawing the same bytes as its
// parent.
struct TBlockMemory
{
    // The bytes from Next to End are fresh; the ones before Next are taken,
    // and every taken byte is zero again.
    std::size_t Next;
    std::size_t End;
    alignas(64) unsigned char Data[BlockSize];
};

void WipeMemory(TBlockMemory& Memory)
{
    WipeRandomBytes(&Memory, sizeof Memory);
}

class TRandomBlock
{
public:
    ~TRandomBlock()
    {
        if (FMemory != nullptr)
            WipeMemory(*FMemory);
    }

    // Bytes handed out, from the block or from an installed source.
    std::uint64_t Taken = 0;
    // A reader holds the read position; Next is parked at End meanwhile so that
    // every other access takes the slow path, which checks this. LentFrom is
    // where the reader started.
    bool Lent = false;
    std::size_t LentFrom = 0;

    TBlockMemory& Memory()
    {
        if (FMemory == nullptr) [[unlikely]]
            FMemory = new (AllocateRandomBlockMemory(sizeof(TBlockMemory))) TBlockMemory();
        return *FMemory;
    }

    std::size_t Available() { return Memory().End - Memory().Next; }

    void Refill()
    {
        TBlockMemory& M = Memory();
        // Everything before Next is zero already; the rest is overwritten.
        FillFromSystemRandom(M.Data, sizeof M.Data);
        M.Next = 0;
        M.End = sizeof M.Data;
    }

    // Wipes the bytes from From to To, which have just been taken.
    void Consume(std::size_t From, std::size_t To)
    {
        WipeRandomBytes(Memory().Data + From, To - From);
        Taken += To - From;
    }

    void Discard()
    {
        TBlockMemory& M = Memory();
        WipeRandomBytes(M.Data, sizeof M.Data);
        M.Next = M.End = 0;
    }

private:
    TBlockMemory* FMemory = nullptr;
};

TRandomBlock GBlock;

#ifdef KESTRIX_TESTING
// A test's own source, which takes the place of the block (the tests' build
// of the core only).
TRandomByteSource* GSource = nullptr;
#endif

void CheckNotLent()
{
    if (!GBlock.Lent)
        return;
    // A programming error: two readers of the block would hand out the same bytes twice.
    std::fputs("Kestrix: the random block was used while a reader held it.\n", stderr);
    std::abort();
}

} // namespace

void ReadRandomBytes(unsigned char* Buffer, std::size_t Size)
{
    while (Size > 0) {
        if (GBlock.Available() == 0) {
            CheckNotLent();
#ifdef KESTRIX_TESTING
            // An installed source keeps the block empty and gets every request whole.
            if (GSource != nullptr) {
                GSource->Fill(Buffer, Size);
                GBlock.Taken += Size;
                return;
            }
#endif
            GBlock.Refill();
        }
        TBlockMemory& M = GBlock.Memory();
        const std::size_t Part = Size < GBlock.Available() ? Size : GBlock.Available();
        std::memcpy(Buffer, M.Data + M.Next, Part);
        GBlock.Consume(M.Next, M.Next + Part);
        M.Next += Part;
        Buffer += Part;
        Size -= Part;
    }
}

std::uint32_t ReadRandomUnsigned(unsigned ByteCount)
{
    unsigned char Bytes[4];
    if (ByteCount > sizeof Bytes) {
        std::fputs("Kestrix: more than four random bytes asked for as one number.\n", stderr);
        std::abort();
    }
    TBlockMemory& M = GBlock.Memory();
    std::uint32_t Value = 0;
    if (M.End - M.Next >= ByteCount) {
        // The common case of RandomBoolean: a byte or four, wiped as they are read.
        unsigned char* From = M.Data + M.Next;
        for (unsigned I = ByteCount; I > 0; --I) {
            Value = (Value << 8) | From[I - 1];
            From[I - 1] = 0;
        }
        M.Next += ByteCount;
        GBlock.Taken += ByteCount;
        return Value;
    }
    ReadRandomBytes(Bytes, ByteCount);
    for (unsigned I = ByteCount; I > 0; --I)
        Value = (Value << 8) | Bytes[I - 1];
    WipeRandomBytes(Bytes, sizeof Bytes);
    return Value;
}

// The hooks of the tests, in their own build of the core only: the core that
// ships draws from the system generator alone.
#ifdef KESTRIX_TESTING
std::uint64_t RandomBytesUsedForTesting()
{
    CheckNotLent();
    return GBlock.Taken;
}

void SetRandomByteSourceForTesting(TRandomByteSource* Source)
{
    CheckNotLent();
    GBlock.Discard();
    GSource = Source;
}

void WipeRandomBufferForTesting()
{
    CheckNotLent();
    GBlock.Discard();
}

TRandomBlockState RandomBlockStateForTesting()
{
    CheckNotLent();
    TBlockMemory& M = GBlock.Memory();
    return {M.Data, sizeof M.Data, M.Next, M.End};
}
#endif

TRandomBlockSpan TRandomBlockReader::BorrowRandomBlock()
{
    CheckNotLent();
    TBlockMemory& M = GBlock.Memory();
    GBlock.Lent = true;
    GBlock.LentFrom = M.Next;
    const TRandomBlockSpan Span{M.Data + M.Next, M.Data + M.End};
    M.Next = M.End;
    return Span;
}

void TRandomBlockReader::ReturnRandomBlock(const unsigned char* Next)
{
    TBlockMemory& M = GBlock.Memory();
    const std::size_t Position = static_cast<std::size_t>(Next - M.Data);
    // The batch is done with these bytes: nothing of it stays in the block.
    GBlock.Consume(GBlock.LentFrom, Position);
    M.Next = Position;
    GBlock.Lent = false;
}

TRandomBlockReader::TReadResult TRandomBlockReader::ReadAcrossRefill(const unsigned char* Next,
                                                                     unsigned ByteCount)
{
    ReturnRandomBlock(Next);
    const std::uint32_t Value = ReadRandomUnsigned(ByteCount);
    return {Value, BorrowRandomBlock()};
}
