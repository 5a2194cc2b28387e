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
};

// Parameter 1 as a switch: "/file" or "/clipboard" when it has the same length
// and the same characters, ASCII letters compared without regard to case.
TSwitch ClassifySwitch(const QString& Parameter);

// The message of a failed command-line run: the heading, two lone CRs, the
// error's type name, ": " and the error's message.
QString ComposeCommandLineError(const QString& TypeName, const QString& Message);
