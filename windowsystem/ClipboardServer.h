// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/ClipboardServerLink.h"

// The clipboard server of a /clipboard run on Linux (see
// platform/ClipboardServerLink.h). Windows needs none.

// The server's whole life, in a process started with Link: takes the text
// into a locked block, puts it on the clipboard of the Wayland compositor that
// WAYLAND_DISPLAY names where it offers the data-control protocol, whatever
// DISPLAY says, or else of the X display that DISPLAY names (XWayland
// included); a display that does not answer within 3 seconds counts as none.
// It answers the run, and serves the text
// until the clipboard has another owner or none. It makes itself undumpable
// first, takes the file name of Name (its argument zero, the executable of the
// run that started it) as its process name, and wipes the text however it
// ends. Returns the exit status.
int ServeClipboard(const TClipboardServerLink& Link, const char* Name);
