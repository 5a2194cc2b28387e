// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "windowsystem/XDisplaySocket.h"

#include "platform/Deadline.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Empty text counts as not numeric, so ParseXDisplayName rejects ":" and ":0." as well as signs or
// spaces that atoi would let through.
bool AllDigits(std::string_view Text)
{
    return !Text.empty() &&
           std::all_of(Text.begin(), Text.end(), [](char C) { return C >= '0' && C <= '9'; });
}

// A non-blocking socket of Domain connected to Address, or -1.
int ConnectWithin(int Domain, const sockaddr* Address, socklen_t Length, const TDeadline& Deadline)
{
    const int Fd = socket(Domain, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (Fd < 0)
        return -1;
    if (connect(Fd, Address, Length) == 0)
        return Fd;
    // A non-blocking connect usually returns before it has finished. POLLOUT only says that the
    // attempt has ended, in success or failure, so SO_ERROR must be read to tell which.
    if (errno == EINPROGRESS &&
        WaitForDescriptor(Fd, POLLOUT, Deadline) == TDescriptorWait::Ready) {
        int Error = 0;
        socklen_t Size = sizeof(Error);
        if (getsockopt(Fd, SOL_SOCKET, SO_ERROR, &Error, &Size) == 0 && Error == 0)
            return Fd;
    }
    close(Fd);
    return -1;
}

} // namespace

int ConnectUnixSocket(const std::string& Path, bool Abstract, const TDeadline& Deadline)
{
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    const std::size_t Offset = Abstract ? 1 : 0;
    // The comparison keeps one byte spare, so a filesystem path still has its terminating null
    // from the zeroed Address.
    if (Path.empty() || Offset + Path.size() >= sizeof(Address.sun_path))
        return -1;
    std::memcpy(Address.sun_path + Offset, Path.data(), Path.size());
    // An abstract name starts with a null byte and has no terminator: each byte within Length is
    // part of the name, so passing the whole structure size would name a different socket. For the
    // 17-character "/tmp/.X11-unix/X0" both forms add 18 bytes: 1 + 17 abstract, 17 + 1 on disk.
    const auto Length =
        socklen_t(offsetof(sockaddr_un, sun_path) + Offset + Path.size() + (Abstract ? 0 : 1));
    return ConnectWithin(AF_UNIX, reinterpret_cast<const sockaddr*>(&Address), Length, Deadline);
}

namespace {

int ConnectTcp(const std::string& Host, int Port, const TDeadline& Deadline)
{
    addrinfo Hints{};
    Hints.ai_family = AF_UNSPEC;
    Hints.ai_socktype = SOCK_STREAM;
    addrinfo* Found = nullptr;
    if (getaddrinfo(Host.c_str(), std::to_string(Port).c_str(), &Hints, &Found) != 0)
        return -1;
    int Fd = -1;
    // Addresses are tried in resolver order until one connects. They share one Deadline, so a slow
    // address leaves less time for those after it.
    for (const addrinfo* Entry = Found; Entry != nullptr && Fd < 0; Entry = Entry->ai_next)
        Fd = ConnectWithin(Entry->ai_family, Entry->ai_addr, Entry->ai_addrlen, Deadline);
    freeaddrinfo(Found);
    return Fd;
}

} // namespace

std::optional<TXDisplayName> ParseXDisplayName(std::string_view Name)
{
    TXDisplayName Display;
    if (const std::size_t Slash = Name.rfind('/'); Slash != std::string_view::npos) {
        Display.Protocol = Name.substr(0, Slash);
        Name.remove_prefix(Slash + 1);
    }
    // The last colon is the separator, because an IPv6 host has its own: "tcp/[::1]:2.0" gives
    // protocol "tcp", host "::1" and number 2.
    const std::size_t Colon = Name.rfind(':');
    if (Colon == std::string_view::npos)
        return std::nullopt;
    Display.Host = Name.substr(0, Colon);
    std::string_view Number = Name.substr(Colon + 1);
    // The screen suffix must be numeric but is then dropped, as it plays no part in connecting.
    if (const std::size_t Dot = Number.find('.'); Dot != std::string_view::npos) {
        if (!AllDigits(Number.substr(Dot + 1)))
            return std::nullopt;
        Number = Number.substr(0, Dot);
    }
    // Five digits at most keeps atoi within int range.
    if (!AllDigits(Number) || Number.size() > 5)
        return std::nullopt;
    Display.Number = std::atoi(std::string(Number).c_str());
    // The TCP port is 6000 plus the number, so 59535 is the highest display that still gives a
    // valid port, 65535.
    if (Display.Number > 65535 - 6000)
        return std::nullopt;
    if (Display.Host.size() > 1 && Display.Host.front() == '[' && Display.Host.back() == ']')
        Display.Host = Display.Host.substr(1, Display.Host.size() - 2);
    return Display;
}

int ConnectToXDisplay(const TXDisplayName& Display, const TDeadline& Deadline)
{
    const int Port = 6000 + Display.Number;
    const bool Local = Display.Protocol == "unix" || Display.Host.empty() || Display.Host == "unix";
    if (!Local) {
        if (!Display.Protocol.empty() && Display.Protocol != "tcp" && Display.Protocol != "inet" &&
            Display.Protocol != "inet6")
            return -1;
        return ConnectTcp(Display.Host, Port, Deadline);
    }
    const std::string Path = "/tmp/.X11-unix/X" + std::to_string(Display.Number);
    int Fd = ConnectUnixSocket(Path, true, Deadline);
    if (Fd < 0)
        Fd = ConnectUnixSocket(Path, false, Deadline);
    // Only a bare ":N" falls back to TCP; a name that asks for "unix" fails instead.
    if (Fd < 0 && Display.Protocol.empty() && Display.Host.empty())
        Fd = ConnectTcp("localhost", Port, Deadline);
    return Fd;
}
