#pragma once

#include "platform/MessageBox.h"

#include <functional>

// Creates the QApplication on first use and makes the message boxes real
// windows, so that a command-line run loads nothing of the GUI until a box
// must be shown.
void EnsureGuiApplication();
// A box as a window, creating the QApplication first when there is none.
void ShowGuiMessageBox(TMessageKind Kind, const QString& Caption, const QString& Text);
// Destroys the QApplication that EnsureGuiApplication made, if any.
void ReleaseGuiApplication();

// Runs Handler and shows an escaping EKestrixError (or std::exception) in the
// application's error box, as the toolkit's default handler would: Qt must
// never see an exception leave an event handler.
void RunGuarded(const std::function<void()>& Handler);
