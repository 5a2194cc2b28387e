// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/ClipboardServerLink.h"

#include <QString>

#include <chrono>

// The clipboard server of a /clipboard run on X11 (see
// platform/ClipboardServerLink.h). Windows needs none.

// How long a run waits for its server to own the clipboard: starting a GUI
// program on a busy machine takes a second or two, not ten.
inline constexpr std::chrono::milliseconds ClipboardServerTimeOut{10000};

// Starts Program as the clipboard server, detached (a new session, nobody's
// child), and sends it Text. Returns once the server has put the text on the
// clipboard. Raises EClipboardException when the server cannot be started,
// ends without taking the clipboard, or has not answered within TimeOut; a
// server that has not answered in time is killed. PublishClipboardTextDetached
// runs the executable itself; tests run a stand-in. X11 only.
void HandClipboardTextToServer(const QString& Text, const QString& Program,
                               std::chrono::milliseconds TimeOut);

// The server's whole life, in a process started with Link: takes the text,
// puts it on the clipboard and serves it until the clipboard has another owner
// or none. It makes itself undumpable first and wipes the text however it ends.
// Returns the exit status.
int ServeClipboard(const TClipboardServerLink& Link);
