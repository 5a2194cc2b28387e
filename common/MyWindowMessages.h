// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Private window messages. Each is posted to a window as a QEvent whose type is
// the number below: the number the message has on Windows (WM_USER + n, with
// WM_USER = 0x0400), which also lies inside Qt's user range (QEvent::User ..
// QEvent::MaxUser).

// Posted by a window to itself from its show handler; handled once the show
// has completed.
inline constexpr int WM_AFTERSHOW = 0x0400 + 1;

static_assert(WM_AFTERSHOW == 1025);
