#pragma once

#include <QString>

#include <functional>

enum class TMessageKind
{
    Warning,
    Error,
    Information,
};

// Every modal box of the program: one OK button, the icon of Kind, Caption,
// and Text, whose lone CRs are shown as line breaks. Without a display the box
// is written to standard error, one line per line of text, each prefixed by
// the caption. A hook installed by a test receives the box instead.
void ShowMessageBox(TMessageKind Kind, const QString& Caption, const QString& Text);

using TMessageBoxHook =
    std::function<void(TMessageKind Kind, const QString& Caption, const QString& Text)>;
// Installs Hook for the boxes that follow; an empty hook shows real boxes again.
void SetMessageBoxHook(TMessageBoxHook Hook);

// The application's error box: error icon, the application title as caption,
// and Message with a period appended when its last character is above '.'.
void ShowApplicationErrorBox(const QString& Message);
QString ApplicationErrorText(const QString& Message);

// True when DISPLAY or WAYLAND_DISPLAY is set.
bool HasDisplay();

// Creates the QApplication on first use, so that a command-line run loads
// nothing of the GUI until a box must be shown.
void EnsureGuiApplication();

// Runs Handler and shows an escaping EKestrixError (or std::exception) in the
// application's error box, as the toolkit's default handler would: Qt must
// never see an exception leave an event handler.
void RunGuarded(const std::function<void()>& Handler);
