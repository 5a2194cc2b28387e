// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Generation options built for one case: start from nothing, switch on what
// the case needs.

#include "generation/PasswordOptions.h"

// Every class off and every filter off.
inline TPasswordOptions NoClasses(qint32 Length = 10)
{
    TPasswordOptions Options;
    Options.PasswordLength = Length;
    Options.UseLowerLetters = false;
    Options.UseUpperLetters = false;
    Options.UseDigits = false;
    Options.DoubleDigitProbability = false;
    Options.NoSimilarChars = false;
    return Options;
}

// Only the given custom characters in the pool.
inline TPasswordOptions CustomOnly(const QString& Chars, qint32 Length = 10,
                                   qint32 Count = TPasswordOptions().NumberOfPasswords)
{
    TPasswordOptions Options = NoClasses(Length);
    Options.UseCustomChars = true;
    Options.CustomChars = Chars;
    Options.NumberOfPasswords = Count;
    return Options;
}

// The three classes, nothing doubled or removed: 62 characters, each once.
inline TPasswordOptions Uniform62(qint32 Length = 10)
{
    TPasswordOptions Options = NoClasses(Length);
    Options.UseLowerLetters = true;
    Options.UseUpperLetters = true;
    Options.UseDigits = true;
    return Options;
}

inline TPasswordOptions WithFormat(TPasswordOptions Options, const QString& Template)
{
    Options.UseCustomFormat = true;
    Options.CustomFormat = Template;
    return Options;
}
