// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/TextCase.h"

#include <windows.h>

namespace {

QString MapText(QStringView Text, DWORD Flag)
{
    QString Result = Text.toString();
    if (Result.isEmpty())
        return Result;
    const auto Source = reinterpret_cast<LPCWSTR>(Text.utf16());
    const int Length = static_cast<int>(Text.size());
    // LCMAP_UPPERCASE and LCMAP_LOWERCASE without LCMAP_LINGUISTIC_CASING
    // map unit for unit, so the result has the length of the text.
    const int Written = LCMapStringW(GetThreadLocale(), Flag, Source, Length,
                                     reinterpret_cast<LPWSTR>(Result.data()), Length);
    if (Written != Length)
        return Text.toString();
    return Result;
}

// CharUpperW and CharLowerW take a single character in the low word of the
// pointer argument when its high word is zero, and return it mapped there.
char16_t MapUnit(char16_t Unit, LPWSTR(WINAPI* Map)(LPWSTR))
{
    if (QChar::isSurrogate(Unit))
        return Unit;
    const auto Argument = reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(Unit));
    return static_cast<char16_t>(reinterpret_cast<ULONG_PTR>(Map(Argument)) & 0xFFFF);
}

} // namespace

QString UpperCaseText(QStringView Text)
{
    return MapText(Text, LCMAP_UPPERCASE);
}

QString LowerCaseText(QStringView Text)
{
    return MapText(Text, LCMAP_LOWERCASE);
}

char16_t UpperCaseUnit(char16_t Unit)
{
    return MapUnit(Unit, CharUpperW);
}

char16_t LowerCaseUnit(char16_t Unit)
{
    return MapUnit(Unit, CharLowerW);
}
