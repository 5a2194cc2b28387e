// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "listtools/MyCollation.h"

#include "common/KestrixErrors.h"
#include "resources/ResourceStrings.h"

#include <windows.h>

#include <climits>
#include <cstring>

namespace {

LPCWSTR Units(const QString& S)
{
    return reinterpret_cast<LPCWSTR>(S.utf16());
}

// The system counts in int; a line of the pane never comes near that.
int Length(const QString& S)
{
    return S.size() > INT_MAX ? INT_MAX : static_cast<int>(S.size());
}

// LCMAP_SORTKEY with the locale and flags of the comparison gives keys that
// compare equal exactly when CompareStringW finds the strings equal. Returns
// the key's length in bytes, its terminating zero left out.
int SortKey(const QString& Line, std::vector<std::uint8_t>& Buffer)
{
    if (Line.isEmpty()) {
        // An empty source is an invalid parameter to LCMapStringW; its key is empty.
        return 0;
    }
    int Size =
        LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_SORTKEY, Units(Line), Length(Line), nullptr, 0);
    if (Size <= 0)
        throw EOutOfResources(ResourceStrings::SOutOfResources);
    if (Buffer.size() < static_cast<std::size_t>(Size))
        Buffer.resize(static_cast<std::size_t>(Size));
    Size = LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_SORTKEY, Units(Line), Length(Line),
                        reinterpret_cast<LPWSTR>(Buffer.data()), Size);
    if (Size <= 0)
        throw EOutOfResources(ResourceStrings::SOutOfResources);
    return Buffer[static_cast<std::size_t>(Size) - 1] == 0 ? Size - 1 : Size;
}

} // namespace

void ResetDefaultCollator() {}

bool CollatesEqual(const QString& A, const QString& B)
{
    return CompareStringW(LOCALE_USER_DEFAULT, 0, Units(A), Length(A), Units(B), Length(B)) ==
           CSTR_EQUAL;
}

void ReadSortKeyPrefix(const QString& Line, TKeyPrefix& Prefix)
{
    // The system builds keys whole only; the prefix is their first bytes.
    thread_local std::vector<std::uint8_t> Buffer(256);
    const int Size = SortKey(Line, Buffer);
    Prefix.Length = Size < SortKeyPrefixCapacity ? Size : SortKeyPrefixCapacity;
    std::memcpy(Prefix.Bytes.data(), Buffer.data(), static_cast<std::size_t>(Prefix.Length));
}

std::string WholeSortKey(const QString& Line, std::vector<std::uint8_t>& Buffer)
{
    const int Size = SortKey(Line, Buffer);
    return std::string(reinterpret_cast<const char*>(Buffer.data()),
                       static_cast<std::size_t>(Size));
}
