// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "generation/PasswordOptions.h"
#include "platform/KestrixCoreExport.h"

#include <QString>

#include <cstdint>
#include <optional>

// What one password carries, as the generator draws it from the options.
struct TPasswordStrength
{
    double BitsPerDraw = 0;      // entropy of one draw from the pool
    double Bits = 0;             // BitsPerDraw times Drawn: one whole password
    std::int64_t Characters = 0; // pool entries, each with its weight
    std::int64_t Distinct = 0;   // distinct pool entries: fewer where some repeat
    std::int64_t Drawn = 0;      // drawn characters that a password shows
    // Every chosen class at least once shapes the draw: Bits is then the
    // entropy of the passwords that hold each class, weighted as drawn.
    bool EveryClass = false;
    // Why no password can be drawn under that rule (Bits is then 0); empty
    // while it can.
    QString Problem;
};

// The exact entropy of one password: the pool is a multiset, each distinct
// entry drawn with its weight over the pool size; a custom format shows only
// the drawn characters its placeholders take, and its literals carry nothing.
// Under every chosen class at least once the passwords that lack a class are
// never drawn, and the figure is that of the others, each as likely as its
// characters' weights make it. No figure for an empty pool.
KESTRIX_CORE_EXPORT std::optional<TPasswordStrength>
PasswordStrength(const TPasswordOptions& Options);

// Bits in tenths, rounded down. A figure that double arithmetic leaves a few
// units in the last place short of a tenth counts as that tenth, so an exact
// 59.5 gives 595 and never 594.
std::int64_t BitsInTenthsRoundedDown(double Bits);

// Bits rounded down to one decimal, as "59.5".
KESTRIX_CORE_EXPORT QString FormatBitsRoundedDown(double Bits);
