// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/KestrixCoreExport.h"

#include <cstdint>
#include <optional>

// The clipboard server includes no Qt header: it links neither Qt nor ICU.
class QByteArray;

// On X11 and on Wayland the clipboard lives only as long as the program that
// owns it, and a /clipboard run ends at once. So the run starts the clipboard
// server, kestrix-clipboard, a small program beside the window module (fork
// and exec, never a bare fork: after a message box the process has threads),
// and sends it the text through a pipe; the server answers once it owns the
// clipboard, and serves it until another program takes it.
//
// A server start is told apart from a start by hand by two things at once: it
// has no parameters, and the environment variable KESTRIX_CLIPBOARD_SERVER names two descriptors
// it inherited, "TEXT,READY": the read end of the pipe that brings the text
// and the write end of the pipe that takes the answer. Only when both are open
// pipes in those directions is the start a server start; a variable left in a
// user's environment by mistake names no such pipes and is ignored.
struct TClipboardServerLink
{
    int TextFd;
    int ReadyFd;
};

// The text pipe carries this mark, the seconds after which the server clears
// the clipboard if it is still its own (0: never), the text's length in bytes
// (each eight bytes in the machine's order: both ends are built together) and
// then the text in UTF-8, the form in which the clipboard serves it, so that
// the server holds no other copy of it.
inline constexpr char ClipboardTextMark[8] = {'K', 'X', 'C', 'L', 'I', 'P', '3', '\n'};
// Far beyond any batch; a damaged length must not ask for all memory.
inline constexpr std::uint64_t MaxClipboardTextBytes = std::uint64_t(1) << 32;

// The server's one answer on the ready pipe, a single byte. It answers Owned
// only once the display has confirmed that the clipboard was the server's;
// every other answer ends the server.
enum class TClipboardAnswer : char
{
    Owned = '1',
    // A display took the request but gave the clipboard to another program.
    NotTaken = '0',
    // Neither an X display nor a Wayland compositor answers.
    NoDisplay = 'D',
    // Only a Wayland compositor answers, and it lets no program without a
    // window set the clipboard (no data-control protocol).
    NoDataControl = 'W',
};

inline constexpr char ClipboardServerVariableName[] = "KESTRIX_CLIPBOARD_SERVER";

// "KESTRIX_CLIPBOARD_SERVER=TEXT,READY", for the environment of a server.
KESTRIX_CORE_EXPORT QByteArray ClipboardServerVariable(const TClipboardServerLink& Link);

// The link of a server start, or nothing for every other start. ArgumentCount
// is main's argc. Drops the variable from the environment either way, so that
// nothing this process starts inherits it.
KESTRIX_CORE_EXPORT std::optional<TClipboardServerLink> TakeClipboardServerLink(int ArgumentCount);
