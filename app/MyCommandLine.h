// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/NativeFileName.h"

#include <QList>
#include <QString>

// The parameters as the program numbers them: a lone pair of double quotes
// yields no parameter at all, wherever it stands, so the empty ones go before
// parameters 1 and 2 are looked at.
QList<TNativeFileName> WithoutEmptyParameters(QList<TNativeFileName> Parameters);

enum class TSwitch
{
    None,
    File,
    Clipboard,
    Help,
    Version,
};

// Parameter 1 as a switch: "/file", "/clipboard", "--help" or "-h",
// "--version" or "-V" when it has the same length and the same characters,
// ASCII letters compared without regard to case.
TSwitch ClassifySwitch(const QString& Parameter);

// A parameter 1 that looks like a switch mistyped: "/", "-" or "--" and then
// ASCII letters only, and none of the switches. It gets a note on standard
// error; the program then ends as for any other unrecognised parameter.
bool LooksLikeMistypedSwitch(const QString& Parameter);

// The one-line note for such a parameter, with its line break.
QString MistypedSwitchNote(const QString& Parameter);

// What --help prints: the switches, the settings file of this copy, the exit
// statuses and, where the build has one, the manual page.
QString UsageText(const QString& SettingsFileName);

// What --version prints, with its line break.
QString VersionText();

// The message of a failed command-line run: the heading, two lone CRs, the
// error's type name, ": " and the error's message.
QString ComposeCommandLineError(const QString& TypeName, const QString& Message);
