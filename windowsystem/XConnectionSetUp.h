// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <string_view>

class TDeadline;

// The X connection set-up, the first exchange of every X client with its
// server, made without the X client library.

// The set-up request of a little-endian client ('l') of protocol 11.0 that
// presents the credentials AuthName and AuthData (both empty for none):
// twelve bytes of header, then the name and the data, each padded with zeros
// to a multiple of four bytes. Each is cut at 65535 bytes, the most the
// request can say.
std::string XSetUpRequest(std::string_view AuthName, std::string_view AuthData);

// Sends the set-up request on the connected non-blocking socket Fd and waits
// for the first eight bytes of the server's answer until the deadline: true
// when the server accepts us (status Success, protocol 11). A server that
// fails us or asks for more authentication, that closes the connection, that
// answers with anything but an X server's answer or that has not answered
// eight bytes by the deadline does not. Fd stays open either way; the rest
// of an accepting server's answer is left unread.
bool XServerAcceptsSetUp(int Fd, std::string_view AuthName, std::string_view AuthData,
                         const TDeadline& Deadline);
