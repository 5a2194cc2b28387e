// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "listtools/MyCollation.h"

#include "common/KestrixErrors.h"
#include "resources/ResourceStrings.h"

#include <unicode/locid.h>
#include <unicode/ucol.h>
#include <unicode/uiter.h>

namespace {

// The C interface, because only it offers sort keys built piece by piece.
icu::LocalUCollatorPointer GCollator;

// Opens the collator on first use and returns the kept one afterwards. The pointer stays owned by
// GCollator and is closed by ResetDefaultCollator, so callers fetch it anew in each call and don't
// store it.
const UCollator* DefaultCollator()
{
    if (!GCollator.isValid()) {
        UErrorCode Status = U_ZERO_ERROR;
        icu::LocalUCollatorPointer Created(ucol_open(icu::Locale::getDefault().getName(), &Status));
        // Only missing ICU data or memory make this fail; either way nothing can be compared.
        if (U_FAILURE(Status) || !Created.isValid())
            throw EOutOfResources(ResourceStrings::SOutOfResources);
        // Ownership moves only after the check, so a failed open leaves GCollator empty and the
        // next call tries again.
        GCollator.adoptInstead(Created.orphan());
    }
    return GCollator.getAlias();
}

// A view of the string's own UTF-16 units, not a copy: valid only while S lives unchanged.
const UChar* IcuUnits(const QString& S)
{
    return reinterpret_cast<const UChar*>(S.constData());
}

// ICU counts in int32_t; a line of the pane never comes near that.
std::int32_t IcuLength(const QString& S)
{
    return static_cast<std::int32_t>(S.size());
}

} // namespace

void ResetDefaultCollator()
{
    GCollator.adoptInstead(nullptr);
}

bool CollatesEqual(const QString& A, const QString& B)
{
    return ucol_strcoll(DefaultCollator(), IcuUnits(A), IcuLength(A), IcuUnits(B), IcuLength(B)) ==
           UCOL_EQUAL;
}

void ReadSortKeyPrefix(const QString& Line, TKeyPrefix& Prefix)
{
    const UCollator* Collator = DefaultCollator();
    UCharIterator Iterator;
    uiter_setString(&Iterator, IcuUnits(Line), IcuLength(Line));
    // Zeroed state makes ICU start at the key's first byte; a state carried over from an earlier
    // call would continue that key instead.
    std::uint32_t State[2] = {0, 0};
    UErrorCode Status = U_ZERO_ERROR;
    Prefix.Length = ucol_nextSortKeyPart(Collator, &Iterator, State,
                                         reinterpret_cast<std::uint8_t*>(Prefix.Bytes.data()),
                                         SortKeyPrefixCapacity, &Status);
    if (U_FAILURE(Status))
        throw EOutOfResources(ResourceStrings::SOutOfResources);
}

std::string WholeSortKey(const QString& Line, std::vector<std::uint8_t>& Buffer)
{
    const UCollator* Collator = DefaultCollator();
    const auto Capacity = [&Buffer] { return static_cast<std::int32_t>(Buffer.size()); };
    std::int32_t Length =
        ucol_getSortKey(Collator, IcuUnits(Line), IcuLength(Line), Buffer.data(), Capacity());
    // ICU returns the length needed even when the key doesn't fit. With a 256-byte buffer and a
    // 300-byte key, the first call gives 300, the buffer grows to 300 and the second call fills
    // it.
    if (Length > Capacity()) {
        Buffer.resize(static_cast<std::size_t>(Length));
        Length =
            ucol_getSortKey(Collator, IcuUnits(Line), IcuLength(Line), Buffer.data(), Capacity());
    }
    // Even an empty line has a key with a terminating zero, so a length of 0 means failure.
    if (Length <= 0)
        throw EOutOfResources(ResourceStrings::SOutOfResources);
    // The length counts that terminating zero, so it is part of the returned string.
    return std::string(reinterpret_cast<const char*>(Buffer.data()),
                       static_cast<std::size_t>(Length));
}
