// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QTimer>

// Takes the passwords that the window put on the clipboard off it again,
// Seconds after each copy, but only while the clipboard still holds them:
// once another program (or a copy of anything else) has replaced them, the
// clipboard is left alone. A copy of passwords is known by the marks of
// common/ClipboardHints.h and, on X11 and Wayland, by the clipboard being
// this process's own. Seconds of 0 or less never clears.
class TClipboardClearing : public QObject
{
    Q_OBJECT

public:
    TClipboardClearing(int Seconds, QObject* Parent);

    // Another time (the further options): for the next copies, and for a
    // copy still on the clipboard, which goes that long after the change; 0
    // or less keeps it there.
    void SetSeconds(int Seconds);

private:
    void OnClipboardChanged();
    void OnTimeout();

    int FSeconds = 0;
    QTimer FTimer;
};
