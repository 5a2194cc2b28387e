// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/KestrixCoreExport.h"

#include <QString>

#include <functional>

enum class TMessageKind
{
    Warning,
    Error,
    Information,
};

// Every modal box of the program: one OK button, the icon of Kind, Caption,
// and Text, whose lone CRs are shown as line breaks. The box goes to, in this
// order: a hook that a test installed; the presenter of the GUI, once the GUI
// is up; standard error, one line per line of text, each prefixed by the
// caption (a machine without a display).
KESTRIX_CORE_EXPORT void ShowMessageBox(TMessageKind Kind, const QString& Caption,
                                        const QString& Text);

using TMessageBoxHook =
    std::function<void(TMessageKind Kind, const QString& Caption, const QString& Text)>;
// For tests: receives every box that follows; an empty hook ends the interception.
void SetMessageBoxHookForTesting(TMessageBoxHook Hook);
// For the GUI: shows the boxes as windows. Returns the presenter it replaces.
KESTRIX_CORE_EXPORT TMessageBoxHook SetMessageBoxPresenter(TMessageBoxHook Presenter);

// The text of a box as standard error gets it: "Caption: line" per line.
KESTRIX_CORE_EXPORT QString MessageBoxConsoleText(const QString& Caption, const QString& Text);

// The application's error box: error icon, the application title as caption,
// and Message with a period appended when its last character is above '.'.
KESTRIX_CORE_EXPORT void ShowApplicationErrorBox(const QString& Message);
QString ApplicationErrorText(const QString& Message);
