// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/KestrixCoreExport.h"

#include <QString>

// The generation options: one field per settings key of the same name.
// The record does not clamp; the window and the settings reader keep the two
// numbers within 1 to 1000.
struct TPasswordOptions
{
    qint32 PasswordLength = 10;
    qint32 NumberOfPasswords = 5;
    bool UseLowerLetters = true;
    bool UseUpperLetters = true;
    bool UseDigits = true;
    bool DoubleDigitProbability = true;
    bool NoSimilarChars = true;
    bool UseCustomChars = false;
    QString CustomChars;
    bool UseCustomFormat = false;
    QString CustomFormat;

    // The further options. A settings file holds their keys only where they
    // differ from these defaults, so a file of defaults keeps its 13 lines.
    // Every chosen class (lower, upper, digits, the extra characters) at
    // least once in each password.
    bool EveryClassAtLeastOnce = false;
    // Removed from every class and from the extra characters.
    QString ExcludedChars;
    // Passwords put on the clipboard are taken off it after this many
    // seconds; 0 keeps them there.
    qint32 ClearClipboardSeconds = 0;
    // The language of the windows and messages ("de"); empty: the system's.
    QString Language;

    bool operator==(const TPasswordOptions&) const = default;
};

// The pool's four parts, each as the pool holds it: the classes the options
// switch on, without the look-alike characters where those are left out, and
// without every excluded character (a surrogate pair excluded whole). A part
// whose option is off is empty.
struct TCharacterClasses
{
    QString LowerLetters;
    QString UpperLetters;
    QString Digits; // twice over with double weight
    QString Extra;  // the custom characters, repeats kept

    QString Pool() const { return LowerLetters + UpperLetters + Digits + Extra; }
};
TCharacterClasses BuildCharacterClasses(const TPasswordOptions& Options);

// The character pool: every password character is drawn from it, each position
// equally likely. May be empty.
KESTRIX_CORE_EXPORT QString BuildCharacterPool(const TPasswordOptions& Options);
