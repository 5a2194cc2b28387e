// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QValidator>

// Keeps a single-line edit on one line: whatever reaches it (typed, pasted,
// dropped, set by the program, or picked from a combo box's list) loses its
// CR and LF characters, so a list of characters pasted as lines becomes one
// run of them and the settings file never gets a broken line.
class TSingleLineValidator : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString& Input, int& Position) const override;
};
