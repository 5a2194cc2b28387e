// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/MessageBox.h"

#include <functional>

// The one owner of the GUI application object. A command-line run loads
// nothing of the GUI until a box must be shown; the interactive run starts it
// before the windows are made.

// Creates the QApplication on first use and makes the message boxes real
// windows. Does nothing when an application object already exists.
void StartGuiApplication();
// Whether a termination signal (SIGTERM, SIGHUP, SIGINT) dismissed a box shown
// before the window opened; every later box then returns at once, and the run
// is to end without the window.
bool BoxEndedBySignal();
// Destroys the QApplication that StartGuiApplication made, if any, and sends
// the boxes back where they went before.
void StopGuiApplication();

// A box as a window: modal, one OK button, the icon of Kind. The presenter of
// every box once the GUI is up.
void ShowWindowBox(TMessageKind Kind, const QString& Caption, const QString& Text);

// Runs Handler and shows an escaping error in the application's error box, as
// the toolkit's default handler would: Qt must never see an exception leave an
// event handler.
void RunGuarded(const std::function<void()>& Handler);
