// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/TextCase.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <cstdint>

namespace {

using TMap = UChar32 (*)(UChar32);

// Simple case mapping keeps a code point within its plane today; should a
// future Unicode map across, the character stays as it is so the length holds.
char32_t MapKeepingLength(char32_t C, TMap Map)
{
    const UChar32 Mapped = Map(static_cast<UChar32>(C));
    return U16_LENGTH(Mapped) == U16_LENGTH(static_cast<UChar32>(C)) ? static_cast<char32_t>(Mapped)
                                                                     : C;
}

QString MapText(QStringView Text, TMap Map)
{
    QString Result = Text.toString();
    if (Result.isEmpty())
        return Result;
    char16_t* Units = reinterpret_cast<char16_t*>(Result.data());
    const auto Length = static_cast<std::int32_t>(Result.size());
    std::int32_t I = 0;
    while (I < Length) {
        const std::int32_t Start = I;
        UChar32 C;
        U16_NEXT(Units, I, Length, C);
        const char32_t Mapped = MapKeepingLength(static_cast<char32_t>(C), Map);
        std::int32_t Out = Start;
        UBool Error = false;
        U16_APPEND(Units, Out, Length, Mapped, Error);
        Q_UNUSED(Error); // same length as what it replaces, so it always fits
    }
    return Result;
}

} // namespace

QString UpperCaseText(QStringView Text)
{
    return MapText(Text, u_toupper);
}

QString LowerCaseText(QStringView Text)
{
    return MapText(Text, u_tolower);
}

char16_t UpperCaseUnit(char16_t Unit)
{
    return static_cast<char16_t>(MapKeepingLength(Unit, u_toupper));
}

char16_t LowerCaseUnit(char16_t Unit)
{
    return static_cast<char16_t>(MapKeepingLength(Unit, u_tolower));
}
