// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The list tools: case conversions and the duplicate search over a list of lines.

#include "listtools/MyFunctionsLines.h"

#include "common/MyFunctions.h"

#include "common/TextCase.h"
#include "listtools/MyCollation.h"
#include "resources/ResourceStrings.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

void UpperCaseLines(QStringList& Lines)
{
    // Whole-line mapping without locale tailoring, so a line keeps its length
    // (ß stays ß in upper case).
    for (QString& Line : Lines)
        if (!Line.isEmpty())
            Line = UpperCaseText(Line);
}

void LowerCaseLines(QStringList& Lines)
{
    for (QString& Line : Lines)
        if (!Line.isEmpty())
            Line = LowerCaseText(Line);
}

void RandomCaseLines(QStringList& Lines)
{
    for (QString& Line : Lines) {
        // One coin for every unit, also for digits, symbols and surrogates, so
        // the draws do not depend on what the line holds.
        char16_t* Units = reinterpret_cast<char16_t*>(Line.data());
        const qsizetype Length = Line.size();
        for (qsizetype I = 0; I < Length; ++I)
            Units[I] = RandomBoolean() ? LowerCaseUnit(Units[I]) : UpperCaseUnit(Units[I]);
    }
}

bool IsSameString(const QString& A, const QString& B)
{
    return CollatesEqual(A, B);
}

bool LinesAreUnique(const QStringList& Lines, bool IgnoreEmpty, QString* Duplicate)
{
    if (Duplicate)
        Duplicate->clear();

    // Two strings compare UCOL_EQUAL exactly when their sort keys are equal, so
    // counting sort keys finds every line that equals some other line, in time
    // that grows with the total length rather than with every pair of lines.
    // Lines are first grouped by a prefix of their key; only lines that share
    // a prefix which is not yet the whole key need their whole key.
    const auto Count = static_cast<std::size_t>(Lines.size());

    // Grouping by prefix in a flat open-addressing table: a long pasted list
    // stays within a few arrays instead of one allocation per line.
    std::vector<TKeyPrefix> Prefixes(Count);
    std::vector<std::size_t> Hashes(Count);
    std::vector<qsizetype> GroupSize(Count, 0);                // indexed by the group's first line
    std::vector<const qsizetype*> SizeOfGroup(Count, nullptr); // null: line not taken
    std::size_t Capacity = 16;
    while (Capacity < 2 * Count)
        Capacity *= 2;
    constexpr std::size_t Free = static_cast<std::size_t>(-1);
    std::vector<std::size_t> Slots(Capacity, Free);

    for (std::size_t I = 0; I < Count; ++I) {
        if (IgnoreEmpty && Lines[static_cast<qsizetype>(I)].isEmpty())
            continue;
        ReadSortKeyPrefix(Lines[static_cast<qsizetype>(I)], Prefixes[I]);
        const std::string_view Prefix = Prefixes[I].View();
        Hashes[I] = std::hash<std::string_view>{}(Prefix);
        std::size_t Slot = Hashes[I] & (Capacity - 1);
        while (Slots[Slot] != Free &&
               (Hashes[Slots[Slot]] != Hashes[I] || Prefixes[Slots[Slot]].View() != Prefix))
            Slot = (Slot + 1) & (Capacity - 1);
        if (Slots[Slot] == Free)
            Slots[Slot] = I;
        const std::size_t First = Slots[Slot];
        ++GroupSize[First];
        SizeOfGroup[I] = &GroupSize[First];
    }

    // Node-based map: a count stays where it is while the map grows.
    std::unordered_map<std::string, qsizetype> KeyCounts;
    std::vector<std::uint8_t> Buffer(256);
    for (std::size_t I = 0; I < Count; ++I) {
        if (SizeOfGroup[I] && *SizeOfGroup[I] > 1 && !Prefixes[I].IsWholeKey()) {
            qsizetype& Shared = KeyCounts[WholeSortKey(Lines[static_cast<qsizetype>(I)], Buffer)];
            ++Shared;
            SizeOfGroup[I] = &Shared;
        }
    }

    // The line reported is the last one, in list order, that equals another.
    for (std::size_t I = Count; I-- > 0;) {
        if (SizeOfGroup[I] && *SizeOfGroup[I] > 1) {
            if (Duplicate)
                *Duplicate = Lines[static_cast<qsizetype>(I)];
            return false;
        }
    }
    return true;
}
