// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>

#include <optional>

// On X11 the clipboard lives only as long as the program that owns it, and a
// /clipboard run ends at once. So the run starts a fresh copy of the
// executable (fork and exec, never a bare fork: after a message box the
// process has threads) as a clipboard server and sends it the text through a
// pipe; the server serves the clipboard until another program takes it.
//
// A server start is told apart from a user's start by two things at once: it
// has no parameters, so every command line a user can type keeps its meaning,
// and the environment variable KESTRIX_CLIPBOARD_SERVER names two descriptors
// it inherited, "TEXT,READY": the read end of the pipe that brings the text
// and the write end of the pipe that takes the answer. Only when both are open
// pipes in those directions is the start a server start; a variable left in a
// user's environment by mistake names no such pipes and is ignored.
struct TClipboardServerLink
{
    int TextFd;
    int ReadyFd;
};

// "KESTRIX_CLIPBOARD_SERVER=TEXT,READY", for the environment of a server.
QByteArray ClipboardServerVariable(const TClipboardServerLink& Link);

// The link of a server start, or nothing for every other start. ArgumentCount
// is main's argc. Drops the variable from the environment either way, so that
// nothing this process starts inherits it.
std::optional<TClipboardServerLink> TakeClipboardServerLink(int ArgumentCount);
