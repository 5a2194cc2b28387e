// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The credentials an X client presents to the server, found as the X client
// libraries find them (libxcb through libXau): in the authority file that
// XAUTHORITY names, else ~/.Xauthority.

// The families of the authority file: the address of an entry is an IPv4 or
// IPv6 address, or for Local the name of the host; an entry of family Wild
// holds for every address.
constexpr std::uint16_t XAuthFamilyInternet = 0;
constexpr std::uint16_t XAuthFamilyInternet6 = 6;
constexpr std::uint16_t XAuthFamilyLocal = 256;
constexpr std::uint16_t XAuthFamilyWild = 65535;

// The two schemes the X client library knows, in its order of preference.
constexpr std::string_view XdmAuthorization = "XDM-AUTHORIZATION-1";
constexpr std::string_view MitMagicCookie = "MIT-MAGIC-COOKIE-1";

// An authority file larger than this is read only this far: what lies beyond
// counts as absent, as a truncated file's last entry does.
constexpr std::size_t XAuthorityFileLimit = std::size_t{1024} * 1024;

// One entry of an authority file: the credentials (the scheme Name and its
// Data) for the display Number (any when empty) of the host that Family and
// Address name. Data is wiped when the entry goes.
struct TXAuthority
{
    std::uint16_t Family = 0;
    std::string Address;
    std::string Number;
    std::string Name;
    std::string Data;

    TXAuthority() = default;
    TXAuthority(const TXAuthority&) = default;
    TXAuthority(TXAuthority&&) = default;
    TXAuthority& operator=(const TXAuthority&) = default;
    TXAuthority& operator=(TXAuthority&&) = default;
    ~TXAuthority();
};

// The authority file's name as the X client library takes it: XAUTHORITY
// when set, even when empty (which names no file), else HOME/.Xauthority
// ("/.Xauthority" for a HOME of "/"); empty when neither is set.
std::string XAuthorityFileName();

// The entry of the authority file FileName that the X client library would
// present to the server of display Number at the host Family and Address
// name. An entry matches when its family is Wild or its family and address
// are these, and its number is empty or this one; of the matches, the first
// of XDM-AUTHORIZATION-1 wins, else the first of MIT-MAGIC-COOKIE-1; the
// entries of other schemes are never presented. A file that is missing,
// unreadable, not a regular file, or ends within an entry gives what its
// whole entries before give: nullopt when none matches.
std::optional<TXAuthority> BestXAuthority(const std::string& FileName, std::uint16_t Family,
                                          std::string_view Address, std::string_view Number);

// The family and address under which the X client library looks up the
// credentials for the server at the other end of the connected socket Fd:
// Local and this host's name for a Unix socket or a loopback address, else
// the peer's IPv4 or IPv6 address. False for a socket of another kind.
bool XAuthorityKey(int Fd, std::uint16_t& Family, std::string& Address);
