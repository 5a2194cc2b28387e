// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The version of an ELF executable. Linux has no version resource, so the build
// writes the four numbers into a note of the executable (resources/
// KestrixVersionNote.cpp) and this file finds that note again. The file is
// outside input: every offset and size read from it is checked against the
// file before it is used, and a file whose headers point past its end (a
// truncated or damaged copy) is not read at all.

#include "versioninfo/MyVersionInfo.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Random access to the bytes of one file, bounds-checked.
class TElfSource
{
public:
    explicit TElfSource(quint64 Size) : FSize(Size) {}
    virtual ~TElfSource() = default;

    // True when [Offset, Offset + Count) lies inside the file.
    bool Contains(quint64 Offset, quint64 Count) const
    {
        return Count <= FSize && Offset <= FSize - Count;
    }

    bool Read(quint64 Offset, void* Buffer, std::size_t Count) const
    {
        return Contains(Offset, Count) && ReadAt(Offset, Buffer, Count);
    }

private:
    virtual bool ReadAt(quint64 Offset, void* Buffer, std::size_t Count) const = 0;

    quint64 FSize;
};

class TMemorySource final : public TElfSource
{
public:
    TMemorySource(const unsigned char* Data, std::size_t Size) : TElfSource(Size), FData(Data) {}

private:
    bool ReadAt(quint64 Offset, void* Buffer, std::size_t Count) const override
    {
        std::memcpy(Buffer, FData + Offset, Count);
        return true;
    }

    const unsigned char* FData;
};

class TFileSource final : public TElfSource
{
public:
    TFileSource(int Fd, quint64 Size) : TElfSource(Size), FFd(Fd) {}

private:
    bool ReadAt(quint64 Offset, void* Buffer, std::size_t Count) const override
    {
        auto* Out = static_cast<char*>(Buffer);
        while (Count > 0) {
            const ssize_t Got = pread(FFd, Out, Count, static_cast<off_t>(Offset));
            if (Got < 0 && errno == EINTR)
                continue;
            if (Got <= 0)
                return false; // an error, or the file shrank under us
            Out += Got;
            Offset += static_cast<quint64>(Got);
            Count -= static_cast<std::size_t>(Got);
        }
        return true;
    }

    int FFd;
};

// Our note: owner "Kestrix", type 1, the four numbers as 16-bit words in the
// byte order of the file.
constexpr char NoteName[8] = {'K', 'e', 's', 't', 'r', 'i', 'x', '\0'};
constexpr quint32 NoteType = 1;
constexpr quint32 NoteDescSize = 8;
constexpr quint64 NoteHeaderSize = 12;

constexpr quint32 PT_NOTE = 4;
constexpr quint32 SHT_NOTE = 7;
constexpr quint32 SHT_NOBITS = 8;

// One ELF file: its class and byte order, and the fields of its header.
class TElfFile
{
public:
    explicit TElfFile(const TElfSource& Source) : FSource(Source) {}

    bool ReadHeader();
    bool HeadersInsideFile() const;
    bool FindVersion(TFileVersion& Version) const;

private:
    struct TRegion
    {
        quint64 Offset = 0;
        quint64 Size = 0;
        quint64 Alignment = 0;
    };

    quint16 U16(const unsigned char* P) const
    {
        return FBigEndian ? quint16(P[0] << 8 | P[1]) : quint16(P[1] << 8 | P[0]);
    }
    quint32 U32(const unsigned char* P) const
    {
        return FBigEndian ? quint32(U16(P)) << 16 | U16(P + 2) : quint32(U16(P + 2)) << 16 | U16(P);
    }
    quint64 U64(const unsigned char* P) const
    {
        return FBigEndian ? quint64(U32(P)) << 32 | U32(P + 4) : quint64(U32(P + 4)) << 32 | U32(P);
    }

    bool Section(quint64 Index, quint32& Type, TRegion& Region) const;
    bool Segment(quint64 Index, quint32& Type, TRegion& Region) const;
    bool FindVersionIn(const TRegion& Region, TFileVersion& Version) const;

    const TElfSource& FSource;
    bool F64Bit = false;
    bool FBigEndian = false;
    quint64 FPhOffset = 0;
    quint64 FShOffset = 0;
    quint16 FPhEntrySize = 0;
    quint16 FPhCount = 0;
    quint16 FShEntrySize = 0;
    quint16 FShCount = 0;
};

bool TElfFile::ReadHeader()
{
    unsigned char H[64];
    if (!FSource.Read(0, H, 16))
        return false;
    if (H[0] != 0x7f || H[1] != 'E' || H[2] != 'L' || H[3] != 'F')
        return false;
    if (H[4] != 1 && H[4] != 2) // EI_CLASS: 32 or 64 bit
        return false;
    if (H[5] != 1 && H[5] != 2) // EI_DATA: little or big endian
        return false;
    F64Bit = H[4] == 2;
    FBigEndian = H[5] == 2;
    if (!FSource.Read(0, H, F64Bit ? 64 : 52))
        return false;
    // Where e_phoff, e_shoff, e_phentsize, e_phnum, e_shentsize and e_shnum lie.
    static constexpr unsigned Fields64[] = {32, 40, 54, 56, 58, 60};
    static constexpr unsigned Fields32[] = {28, 32, 42, 44, 46, 48};
    const unsigned* At = F64Bit ? Fields64 : Fields32;
    FPhOffset = F64Bit ? U64(H + At[0]) : U32(H + At[0]);
    FShOffset = F64Bit ? U64(H + At[1]) : U32(H + At[1]);
    FPhEntrySize = U16(H + At[2]);
    FPhCount = U16(H + At[3]);
    FShEntrySize = U16(H + At[4]);
    FShCount = U16(H + At[5]);
    // A table that is present must have entries at least as large as ours.
    if (FPhOffset == 0)
        FPhCount = 0;
    if (FShOffset == 0)
        FShCount = 0;
    if (FPhCount != 0 && FPhEntrySize < (F64Bit ? 56 : 32))
        return false;
    if (FShCount != 0 && FShEntrySize < (F64Bit ? 64 : 40))
        return false;
    return true;
}

bool TElfFile::Section(quint64 Index, quint32& Type, TRegion& Region) const
{
    unsigned char S[64];
    if (!FSource.Read(FShOffset + Index * FShEntrySize, S, F64Bit ? 64 : 40))
        return false;
    Type = U32(S + 4);
    Region.Offset = F64Bit ? U64(S + 24) : U32(S + 16);
    Region.Size = F64Bit ? U64(S + 32) : U32(S + 20);
    Region.Alignment = F64Bit ? U64(S + 48) : U32(S + 32);
    return true;
}

bool TElfFile::Segment(quint64 Index, quint32& Type, TRegion& Region) const
{
    unsigned char P[56];
    if (!FSource.Read(FPhOffset + Index * FPhEntrySize, P, F64Bit ? 56 : 32))
        return false;
    Type = U32(P);
    Region.Offset = F64Bit ? U64(P + 8) : U32(P + 4);
    Region.Size = F64Bit ? U64(P + 32) : U32(P + 16);
    Region.Alignment = F64Bit ? U64(P + 48) : U32(P + 28);
    return true;
}

// Both header tables, and everything they say the file holds, lie inside the
// file. The offsets are at most 2^64 - 1 and the tables at most 65535 entries
// of 65535 bytes, so the products below cannot overflow.
bool TElfFile::HeadersInsideFile() const
{
    if (FPhCount != 0 && !FSource.Contains(FPhOffset, quint64(FPhCount) * FPhEntrySize))
        return false;
    if (FShCount != 0 && !FSource.Contains(FShOffset, quint64(FShCount) * FShEntrySize))
        return false;
    quint32 Type = 0;
    TRegion Region;
    for (quint64 I = 0; I < FPhCount; ++I)
        if (!Segment(I, Type, Region) || !FSource.Contains(Region.Offset, Region.Size))
            return false;
    for (quint64 I = 0; I < FShCount; ++I) {
        if (!Section(I, Type, Region))
            return false;
        if (Type != SHT_NOBITS && !FSource.Contains(Region.Offset, Region.Size))
            return false;
    }
    return true;
}

bool TElfFile::FindVersionIn(const TRegion& Region, TFileVersion& Version) const
{
    // Notes of an 8-aligned region are padded to 8, all others to 4.
    const quint64 Align = Region.Alignment == 8 ? 8 : 4;
    const auto AlignUp = [Align](quint64 N) { return (N + Align - 1) & ~(Align - 1); };
    const quint64 End = Region.Offset + Region.Size; // checked inside the file
    quint64 Pos = Region.Offset;
    while (End - Pos >= NoteHeaderSize) {
        unsigned char N[NoteHeaderSize];
        if (!FSource.Read(Pos, N, sizeof N))
            return false;
        const quint64 NameSize = U32(N);
        const quint64 DescSize = U32(N + 4);
        const quint32 Type = U32(N + 8);
        // Both sizes are below 2^32, so none of this overflows 64 bits.
        const quint64 DescOffset = AlignUp(NoteHeaderSize + NameSize);
        const quint64 NextOffset = AlignUp(DescOffset + DescSize);
        if (DescOffset + DescSize > End - Pos)
            return false; // the note runs past its region
        if (NameSize == sizeof NoteName && DescSize == NoteDescSize && Type == NoteType) {
            char Name[sizeof NoteName];
            unsigned char Desc[NoteDescSize];
            if (!FSource.Read(Pos + NoteHeaderSize, Name, sizeof Name) ||
                !FSource.Read(Pos + DescOffset, Desc, sizeof Desc))
                return false;
            if (std::memcmp(Name, NoteName, sizeof Name) == 0) {
                Version.Major = U16(Desc);
                Version.Minor = U16(Desc + 2);
                Version.Release = U16(Desc + 4);
                Version.Build = U16(Desc + 6);
                return true;
            }
        }
        if (NextOffset >= End - Pos)
            break;
        Pos += NextOffset;
    }
    return false;
}

bool TElfFile::FindVersion(TFileVersion& Version) const
{
    quint32 Type = 0;
    TRegion Region;
    for (quint64 I = 0; I < FShCount; ++I)
        if (Section(I, Type, Region) && Type == SHT_NOTE && FindVersionIn(Region, Version))
            return true;
    // A file without section headers still has its note segments.
    for (quint64 I = 0; I < FPhCount; ++I)
        if (Segment(I, Type, Region) && Type == PT_NOTE && FindVersionIn(Region, Version))
            return true;
    return false;
}

bool ReadVersion(const TElfSource& Source, TFileVersion& Version)
{
    Version = TFileVersion();
    TElfFile File(Source);
    TFileVersion Found;
    if (!File.ReadHeader() || !File.HeadersInsideFile() || !File.FindVersion(Found))
        return false;
    Version = Found;
    return true;
}

} // namespace

bool ReadFileVersionFromBytes(const unsigned char* Data, std::size_t Size, TFileVersion& Version)
{
    return ReadVersion(TMemorySource(Data, Data ? Size : 0), Version);
}

bool ReadFileVersion(const TNativeFileName& FileName, TFileVersion& Version)
{
    Version = TFileVersion();
    const QByteArray& Name = FileName.Bytes();
    if (Name.isEmpty() || Name.contains('\0'))
        return false;
    // O_NONBLOCK so that a FIFO never blocks the caller; only regular files are read.
    const int Fd = open(Name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (Fd < 0)
        return false;
    struct stat Info;
    bool Result = false;
    if (fstat(Fd, &Info) == 0 && S_ISREG(Info.st_mode) && Info.st_size > 0)
        Result = ReadVersion(TFileSource(Fd, static_cast<quint64>(Info.st_size)), Version);
    close(Fd);
    return Result;
}
