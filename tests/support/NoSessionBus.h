// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A session bus address where no bus can listen (/dev/null is no folder): no
// desktop portal of the machine answers there. Its own header, since the
// window tests cannot include XvfbSession.h, which needs the end-to-end
// tests' definitions.
inline constexpr char NoSessionBusAddress[] = "unix:path=/dev/null/no-session-bus";
