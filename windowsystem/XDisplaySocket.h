// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <unistd.h>

class TDeadline;

// What the display check and the clipboard server share of reaching a
// display: the name DISPLAY gives and the socket libxcb would open for it,
// within a deadline. No Qt, since the server links none.

// A socket, closed with the object.
class TSocket
{
public:
    explicit TSocket(int Fd = -1) : FFd(Fd) {}
    ~TSocket()
    {
        if (FFd >= 0)
            close(FFd);
    }
    TSocket(const TSocket&) = delete;
    TSocket& operator=(const TSocket&) = delete;
    int Fd() const { return FFd; }

private:
    int FFd;
};

// DISPLAY as the X client library reads it: [protocol/][host]:number[.screen].
struct TXDisplayName
{
    std::string Protocol;
    std::string Host;
    int Number = 0;
};

std::optional<TXDisplayName> ParseXDisplayName(std::string_view Name);

// A connected non-blocking socket to the server Display names, where libxcb
// would make it: for a local display the abstract socket, the socket file,
// and for a bare ":n" the same display over TCP on this host; else TCP to
// the host. -1 when none connects before the deadline.
int ConnectToXDisplay(const TXDisplayName& Display, const TDeadline& Deadline);

// A connected non-blocking socket to the Unix socket at Path (in the
// abstract namespace where Abstract), or -1: also a Wayland compositor's.
int ConnectUnixSocket(const std::string& Path, bool Abstract, const TDeadline& Deadline);
