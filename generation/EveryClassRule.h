// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "generation/PasswordOptions.h"

#include <QString>

#include <cstdint>
#include <vector>

// The classes of the rule "every chosen class at least once", as bits.
enum TCharacterClass : unsigned
{
    ClassLowerLetters = 1,
    ClassUpperLetters = 2,
    ClassDigits = 4,
    ClassExtra = 8,
};

// One distinct character of the pool: how often the pool holds it, and the
// classes it shows. A class counts only where the pool holds some of it; a
// letter or digit among the extra characters shows its built-in class too
// (an "l" typed as an extra character is a lower-case letter, even where
// the look-alike rule keeps it out of the lower letters).
struct TClassedCharacter
{
    std::int64_t Weight = 0;
    unsigned Classes = 0;
};

// The classes every character of the pool shows, one entry per character as
// the generator draws them (a surrogate pair is one), in the pool's order.
std::vector<unsigned> PoolEntryClasses(const TCharacterClasses& Classes);
// The distinct characters of the pool with their weights, in no order.
std::vector<TClassedCharacter> ClassedCharacters(const TCharacterClasses& Classes);

// The drawn characters a password shows: all of them without a format; with
// one, the first min(length, sum of Values) that its placeholders take.
std::int64_t ShownDrawnCharacters(const TPasswordOptions& Options);

// Below this share of drawn passwords that hold every class, drawing whole
// passwords again until one does would take too long.
inline constexpr long double MinimumEveryClassAcceptance = 1e-3L;

// The rule as one batch applies it to the drawn characters a password shows.
// The literals of a format never count: only drawn characters do, and every
// placeholder draws from the whole pool, so each class the pool holds can
// appear at any shown position.
struct TEveryClassRule
{
    unsigned Required = 0;      // classes each password shows; 0: no rule
    std::int64_t Shown = 0;     // drawn characters a password shows
    std::int64_t Minimum = 0;   // the fewest characters that show every class
    long double Acceptance = 1; // the share of drawn passwords that do
    // The reason no batch can be drawn under the rule, as the user sees it;
    // empty when the rule can be met.
    QString Problem;
};

// The rule for Options; Required is 0 when the option is off or the pool is
// empty. A class that the options switch on but whose characters are all left
// out (by the look-alike rule or the exclusions) is not required.
TEveryClassRule EveryClassRuleFor(const TPasswordOptions& Options);
// The same from the classes of Options, for a caller that has built them.
TEveryClassRule EveryClassRuleFor(const TPasswordOptions& Options,
                                  const TCharacterClasses& Classes);
// The same from the classes of Options and their ClassedCharacters, for a
// caller that has them already.
TEveryClassRule EveryClassRuleFor(const TPasswordOptions& Options, const TCharacterClasses& Classes,
                                  const std::vector<TClassedCharacter>& Chars);
