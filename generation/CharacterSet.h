// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/TextUnits.h"

#include <QString>

#include <algorithm>
#include <vector>

// The characters of a text, looked up in constant time for a code unit: a
// pasted text of a million extra characters is filtered on every keystroke.
class TCharacterSet
{
public:
    explicit TCharacterSet(const QString& Text)
    {
        qsizetype Size = 1;
        for (qsizetype I = 0; I < Text.size(); I += Size) {
            const char32_t C = CharacterAt(Text, I, Size);
            if (Size == 2) {
                FPairs.push_back(C);
            } else {
                if (FUnits.empty())
                    FUnits.assign(0x10000, false);
                FUnits[C] = true;
            }
        }
        std::sort(FPairs.begin(), FPairs.end());
    }

    bool IsEmpty() const { return FUnits.empty() && FPairs.empty(); }

    bool Contains(char32_t C, qsizetype Size) const
    {
        if (Size == 2)
            return std::binary_search(FPairs.begin(), FPairs.end(), C);
        return !FUnits.empty() && FUnits[C];
    }

private:
    std::vector<bool> FUnits; // empty while no single unit is in the set
    std::vector<char32_t> FPairs;
};
