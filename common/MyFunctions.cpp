// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/MyFunctions.h"

#include "common/TextUnits.h"
#include "platform/RandomSource.h"

#include <algorithm>

bool IsAsciiText(const QString& S)
{
    const char16_t* Unit = reinterpret_cast<const char16_t*>(S.constData());
    const char16_t* End = Unit + S.size();
    // OR-ing the units lets the compiler check many at once; the answer is the same.
    char16_t Seen = 0;
    for (; Unit != End; ++Unit)
        Seen |= *Unit;
    return Seen <= 127;
}

TRandomRange::TRandomRange(std::int32_t A, std::int32_t B)
    : FLo(std::min(A, B)),
      FSpan(static_cast<std::uint64_t>(std::int64_t(std::max(A, B)) - FLo) + 1), FBytes(0)
{
    std::uint64_t Range = 1; // 256^Bytes
    while (Range < FSpan) {
        Range <<= 8;
        ++FBytes;
    }
    FLimit = Range / FSpan * FSpan;
    // A span of 1 wraps to 0, which reduces every raw number to 0 as it should.
    FReciprocal = ~std::uint64_t(0) / FSpan + 1;
}

std::int32_t RandomBetween(std::int32_t A, std::int32_t B)
{
    TRandomBlockReader Reader;
    return TRandomRange(A, B).Draw(Reader);
}

bool RandomBoolean()
{
    return (ReadRandomUnsigned(1) & 1) != 0;
}

QString TrimTrailingLineBreaks(const QString& S)
{
    return S.left(SizeWithoutTrailingLineBreaks(S));
}
