// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/RandomSource.h"

#include <QString>

#include <cstdint>

// True when no UTF-16 code unit of S is above 127; true for the empty text.
bool IsAsciiText(const QString& S);

// A uniform integer from the closed interval between A and B (either order),
// drawn from the system's cryptographically secure generator.
std::int32_t RandomBetween(std::int32_t A, std::int32_t B);
// A fair coin from the same source.
bool RandomBoolean();

// RandomBetween for a range fixed once and drawn from many times, as a batch of
// passwords does. Draw takes exactly the random bytes a call of
// RandomBetween(A, B) takes and gives the same value; RandomBetween itself is
// one such draw. Rejection sampling keeps every value equally likely: Bytes
// random bytes make a raw number, raw numbers from Limit up are drawn again,
// the others are reduced modulo the span.
class TRandomRange
{
public:
    TRandomRange(std::int32_t A, std::int32_t B);

    std::int32_t Draw(TRandomBlockReader& Reader) const
    {
        for (;;) {
            const std::uint32_t Raw = Reader.ReadUnsigned(FBytes);
            if (Raw < FLimit) [[likely]]
                return static_cast<std::int32_t>(FLo + Reduce(Raw));
        }
    }

    // Count draws, each value handed to Store(I, Value) in turn: exactly Count
    // calls of Draw, in a loop that keeps the range and the read position in
    // registers. A batch of passwords is a million such draws.
    template <typename TStore>
    void DrawEach(TRandomBlockReader& Reader, qsizetype Count, TStore&& Store) const
    {
        const TRandomRange Range = *this;
        if (FBytes == 2) {
            for (qsizetype I = 0; I < Count; ++I) {
                std::uint32_t Raw = Reader.ReadTwoBytes();
                while (Raw >= Range.FLimit)
                    [[unlikely]] Raw = Reader.ReadTwoBytes();
                Store(I, static_cast<std::int32_t>(Range.FLo + Range.Reduce(Raw)));
            }
            return;
        }
        if (FBytes != 1) {
            for (qsizetype I = 0; I < Count; ++I)
                Store(I, Draw(Reader));
            return;
        }
        for (qsizetype I = 0; I < Count; ++I) {
            std::uint32_t Raw = Reader.ReadByte();
            while (Raw >= Range.FLimit)
                [[unlikely]] Raw = Reader.ReadByte();
            Store(I, static_cast<std::int32_t>(Range.FLo + Range.Reduce(Raw)));
        }
    }

private:
    // Raw % Span by two multiplications instead of a division (Lemire's
    // remainder; exact for every 32-bit Raw and every span up to 2^32).
    std::uint32_t Reduce(std::uint32_t Raw) const
    {
        const std::uint64_t Fraction = FReciprocal * Raw;
        return static_cast<std::uint32_t>((static_cast<unsigned __int128>(Fraction) * FSpan) >> 64);
    }

    std::int64_t FLo;
    std::uint64_t FSpan;       // 1 to 2^32
    std::uint64_t FLimit;      // the largest multiple of the span up to 256^Bytes
    std::uint64_t FReciprocal; // ceil(2^64 / Span), modulo 2^64
    unsigned FBytes;           // the fewest with 256^Bytes >= Span
};

// S without its trailing run of CR and LF characters.
QString TrimTrailingLineBreaks(const QString& S);
