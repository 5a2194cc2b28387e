// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringView>

// The system's simple case mapping, without locale tailoring: the result has
// the length of the text (ß stays ß in upper case), and a lone surrogate stays
// as it is. On Windows LCMapStringW with the thread's locale and
// LCMAP_UPPERCASE or LCMAP_LOWERCASE; elsewhere ICU, one code point at a time.
QString UpperCaseText(QStringView Text);
QString LowerCaseText(QStringView Text);

// One UTF-16 code unit alone (CharUpperW and CharLowerW on Windows): a
// surrogate maps to itself, and a unit without case is unchanged.
char16_t UpperCaseUnit(char16_t Unit);
char16_t LowerCaseUnit(char16_t Unit);
