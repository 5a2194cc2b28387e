// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// True when the session names a display that windows could be shown on and
// that display answers: an X server that accepts our connection with the
// credentials on file, or a Wayland compositor's socket (with the toolkit's
// Wayland plugin there to use it). A display that does not answer, such as a
// stale DISPLAY in an SSH login, counts as none. QT_QPA_PLATFORM, when set,
// decides which display counts: xcb only DISPLAY, wayland only
// WAYLAND_DISPLAY, and offscreen or minimal always answer; a list
// ("wayland;xcb") answers when one of its platforms does. Asked once per
// process, at the first call, which may wait a few seconds for a remote
// display.
bool HasDisplay();
