// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>

// The run's side of a /clipboard run on Linux: it starts the clipboard server
// (windowsystem/ClipboardServer.h) and hands it the text through the link of
// platform/ClipboardServerLink.h.

// How long a run waits for its server to own the clipboard: starting a GUI
// program on a busy machine takes a second or two, not ten.
inline constexpr std::chrono::milliseconds ClipboardServerTimeOut{10000};

// Starts Program as the clipboard server, detached (a new session, nobody's
// child), with Name as its command line, and sends it Text, to be taken off
// the clipboard after ClearAfterSeconds if the clipboard still holds it (0:
// served until another program takes the clipboard). Returns once the
// server owns the clipboard. Raises EClipboardException, with the server's
// reason, when the server cannot be started, finds no display that lets it
// take the clipboard, ends without taking it, or has not answered within
// TimeOut; a server that has not answered in time is killed. Program and
// Name are paths as the system takes them, bytes. A /clipboard run runs
// kestrix-clipboard; tests run a stand-in.
void HandClipboardTextToServer(const QString& Text, const QByteArray& Program,
                               const QByteArray& Name, std::chrono::milliseconds TimeOut,
                               int ClearAfterSeconds);
