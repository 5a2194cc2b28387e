// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The collation the list tools compare lines with: ICU's collator of the
// default locale on Linux, CompareStringW with the user's default locale and
// no flags on Windows. Two lines are equal exactly when their sort keys are.

// The list tools compare lines with one collator of ICU's default locale,
// created on first use and kept. A test that changes the default locale
// (icu::Locale::setDefault) calls this so that the next comparison picks it
// up. Windows reads the user's locale at every call: nothing to reset there.
void ResetDefaultCollator();

// True when the collation finds A and B equal.
bool CollatesEqual(const QString& A, const QString& B);

// The first bytes of a line's sort key. Random passwords differ within a few
// characters, so for almost every line these bytes already settle that no
// other line equals it, at a small fixed cost instead of a key as long as the
// line.
constexpr std::int32_t SortKeyPrefixCapacity = 16;

struct TKeyPrefix
{
    std::array<char, SortKeyPrefixCapacity> Bytes;
    std::int32_t Length = 0;

    // Shorter than asked for: the key ended, these bytes are all of it.
    bool IsWholeKey() const { return Length < SortKeyPrefixCapacity; }
    std::string_view View() const
    {
        return std::string_view(Bytes.data(), static_cast<std::size_t>(Length));
    }
};

// Both raise EOutOfResources when the collation cannot be used at all.
void ReadSortKeyPrefix(const QString& Line, TKeyPrefix& Prefix);
// The whole sort key; Buffer is scratch space kept between calls.
std::string WholeSortKey(const QString& Line, std::vector<std::uint8_t>& Buffer);
