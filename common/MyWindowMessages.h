#pragma once

// Private window messages. Each is posted to a window as a QEvent whose type is
// the number below; the numbers stay those of the Windows build (WM_USER + n),
// which also lie inside Qt's user range (QEvent::User .. QEvent::MaxUser).
inline constexpr int WM_USER = 0x0400;

// Posted by a window to itself from its show handler; handled once the show
// has completed.
inline constexpr int WM_AFTERSHOW = WM_USER + 1;

static_assert(WM_AFTERSHOW == 1025);
