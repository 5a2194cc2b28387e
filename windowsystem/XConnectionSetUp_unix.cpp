// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "windowsystem/XConnectionSetUp.h"

#include "platform/Deadline.h"

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>

namespace {

constexpr std::size_t Limit16 = 0xFFFF;

// The status byte that starts the server's answer.
constexpr unsigned char SetUpSuccess = 1;
constexpr std::uint16_t ProtocolMajor = 11;

// Appends Value in the byte order the request announces, little-endian.
void AppendCard16(std::string& To, std::size_t Value)
{
    To += static_cast<char>(Value & 0xFF);
    To += static_cast<char>(Value >> 8 & 0xFF);
}

void AppendPadded(std::string& To, std::string_view Field)
{
    To += Field;
    To.append((4 - Field.size() % 4) % 4, '\0');
}

bool SendAll(int Fd, std::string_view Bytes, const TDeadline& Deadline)
{
    while (!Bytes.empty()) {
        const ssize_t Sent = send(Fd, Bytes.data(), Bytes.size(), MSG_NOSIGNAL);
        if (Sent > 0) {
            Bytes.remove_prefix(static_cast<std::size_t>(Sent));
        } else if (Sent < 0 && errno == EINTR) {
            continue;
        } else if (Sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (WaitForDescriptor(Fd, POLLOUT, Deadline) == TDescriptorWait::TimedOut)
                return false;
        } else {
            return false;
        }
    }
    return true;
}

// The first Size bytes of the answer, or false when the connection ends or
// the deadline passes before they have come.
bool ReceiveAll(int Fd, unsigned char* To, std::size_t Size, const TDeadline& Deadline)
{
    std::size_t Got = 0;
    while (Got < Size) {
        const ssize_t Read = recv(Fd, To + Got, Size - Got, 0);
        if (Read > 0) {
            Got += static_cast<std::size_t>(Read);
        } else if (Read < 0 && errno == EINTR) {
            continue;
        } else if (Read < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (WaitForDescriptor(Fd, POLLIN, Deadline) == TDescriptorWait::TimedOut)
                return false;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

std::string XSetUpRequest(std::string_view AuthName, std::string_view AuthData)
{
    AuthName = AuthName.substr(0, Limit16);
    AuthData = AuthData.substr(0, Limit16);
    std::string Request;
    Request.reserve(12 + AuthName.size() + AuthData.size() + 6);
    Request += 'l';
    Request += '\0';
    AppendCard16(Request, ProtocolMajor);
    AppendCard16(Request, 0);
    AppendCard16(Request, AuthName.size());
    AppendCard16(Request, AuthData.size());
    AppendCard16(Request, 0);
    AppendPadded(Request, AuthName);
    AppendPadded(Request, AuthData);
    return Request;
}

bool XServerAcceptsSetUp(int Fd, std::string_view AuthName, std::string_view AuthData,
                         const TDeadline& Deadline)
{
    std::string Request = XSetUpRequest(AuthName, AuthData);
    const bool Sent = SendAll(Fd, Request, Deadline);
    explicit_bzero(Request.data(), Request.size()); // it carries the cookie
    if (!Sent)
        return false;
    // Status, a byte of its own (the reason's length when failed), the
    // protocol version the server speaks and the length of the rest.
    std::array<unsigned char, 8> Answer{};
    if (!ReceiveAll(Fd, Answer.data(), Answer.size(), Deadline))
        return false;
    const auto Major = static_cast<std::uint16_t>(Answer[2] | Answer[3] << 8);
    return Answer[0] == SetUpSuccess && Major == ProtocolMajor;
}
