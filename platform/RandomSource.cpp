#include "platform/RandomSource.h"

#include "platform/SystemRandom.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Everything here runs on the GUI thread; the block and its counters are not
// shared with any other thread.
namespace {

// One call of the system generator per block keeps the system-call cost far
// below the cost of the draws that use the bytes.
constexpr std::size_t BlockSize = 64 * 1024;

class TRandomBlock
{
public:
    ~TRandomBlock() { Discard(); }

    // The bytes from Next to End are fresh; the ones before Next are used.
    unsigned char Data[BlockSize];
    std::size_t Next = BlockSize;
    std::size_t End = BlockSize;
    // Bytes fetched from the system or taken from an installed source.
    std::uint64_t Fetched = 0;
    TRandomByteSource* Source = nullptr;
    // A reader holds the read position; Next is parked at End meanwhile so that
    // every other access takes the slow path, which checks this.
    bool Lent = false;

    std::size_t Available() const { return End - Next; }

    void Refill()
    {
        WipeRandomBytes(Data, sizeof Data);
        FillFromSystemRandom(Data, sizeof Data);
        Fetched += sizeof Data;
        Next = 0;
        End = sizeof Data;
    }

    void Discard()
    {
        Fetched -= Available();
        WipeRandomBytes(Data, sizeof Data);
        Next = End = sizeof Data;
    }
};

TRandomBlock GBlock;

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
            // An installed source keeps the block empty and gets every request whole.
            if (GBlock.Source != nullptr) {
                GBlock.Source->Fill(Buffer, Size);
                GBlock.Fetched += Size;
                return;
            }
            GBlock.Refill();
        }
        const std::size_t Part = Size < GBlock.Available() ? Size : GBlock.Available();
        std::memcpy(Buffer, GBlock.Data + GBlock.Next, Part);
        GBlock.Next += Part;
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
    const unsigned char* From;
    if (GBlock.Available() >= ByteCount) {
        From = GBlock.Data + GBlock.Next;
        GBlock.Next += ByteCount;
    } else {
        ReadRandomBytes(Bytes, ByteCount);
        From = Bytes;
    }
    std::uint32_t Value = 0;
    for (unsigned I = ByteCount; I > 0; --I)
        Value = (Value << 8) | From[I - 1];
    return Value;
}

std::uint64_t RandomBytesUsed()
{
    CheckNotLent();
    return GBlock.Fetched - GBlock.Available();
}

void SetRandomByteSource(TRandomByteSource* Source)
{
    CheckNotLent();
    GBlock.Discard();
    GBlock.Source = Source;
}

void WipeRandomBuffer()
{
    CheckNotLent();
    GBlock.Discard();
}

TRandomBlockSpan TRandomBlockReader::BorrowRandomBlock()
{
    CheckNotLent();
    GBlock.Lent = true;
    const TRandomBlockSpan Span{GBlock.Data + GBlock.Next, GBlock.Data + GBlock.End};
    GBlock.Next = GBlock.End;
    return Span;
}

void TRandomBlockReader::ReturnRandomBlock(const unsigned char* Next)
{
    GBlock.Next = static_cast<std::size_t>(Next - GBlock.Data);
    GBlock.Lent = false;
}

TRandomBlockReader::TReadResult TRandomBlockReader::ReadAcrossRefill(const unsigned char* Next,
                                                                     unsigned ByteCount)
{
    ReturnRandomBlock(Next);
    const std::uint32_t Value = ReadRandomUnsigned(ByteCount);
    return {Value, BorrowRandomBlock()};
}
