// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "windowsystem/XAuthority.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file's bytes up to the limit, wiped when they go: they hold every
// cookie of the file.
class TFileBytes
{
public:
    ~TFileBytes() { explicit_bzero(FBytes.data(), FBytes.size()); }
    std::string& Bytes() { return FBytes; }

private:
    std::string FBytes;
};

// Reads the regular file FileName up to the limit; false when it cannot be
// opened or is no regular file (a folder, a pipe that might never end, a
// device). A read error ends the bytes where it happens, as the X client
// library's reader ends there.
bool ReadAuthorityFile(const std::string& FileName, std::string& Bytes)
{
    // The X client library asks with the real user's rights.
    if (FileName.empty() || access(FileName.c_str(), R_OK) != 0)
        return false;
    const int Fd = open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (Fd < 0)
        return false;
    struct stat Status = {};
    if (fstat(Fd, &Status) != 0 || !S_ISREG(Status.st_mode)) {
        close(Fd);
        return false;
    }
    // One byte beyond the size the file has now: a file that grows meanwhile
    // is read as far as that byte, as if it had ended there.
    const auto Size = static_cast<std::size_t>(Status.st_size > 0 ? Status.st_size : 0);
    Bytes.resize(std::min(Size + 1, XAuthorityFileLimit));
    std::size_t Got = 0;
    while (Got < Bytes.size()) {
        const ssize_t Read = read(Fd, Bytes.data() + Got, Bytes.size() - Got);
        if (Read < 0 && errno == EINTR)
            continue;
        if (Read <= 0)
            break;
        Got += static_cast<std::size_t>(Read);
    }
    close(Fd);
    Bytes.resize(Got);
    return true;
}

// Reads the entries of an authority file in turn.
class TAuthorityReader
{
public:
    explicit TAuthorityReader(std::string_view Bytes) : FBytes(Bytes) {}

    // The next whole entry, or false at the end of the file or within an entry.
    bool Next(std::uint16_t& Family, std::string_view& Address, std::string_view& Number,
              std::string_view& Name, std::string_view& Data)
    {
        return Short(Family) && Counted(Address) && Counted(Number) && Counted(Name) &&
               Counted(Data);
    }

private:
    // The file's numbers are big-endian, whatever the host.
    bool Short(std::uint16_t& Value)
    {
        if (FBytes.size() < 2)
            return false;
        Value = static_cast<std::uint16_t>(static_cast<unsigned char>(FBytes[0]) << 8 |
                                           static_cast<unsigned char>(FBytes[1]));
        FBytes.remove_prefix(2);
        return true;
    }
    bool Counted(std::string_view& Field)
    {
        std::uint16_t Length = 0;
        if (!Short(Length) || FBytes.size() < Length)
            return false;
        Field = FBytes.substr(0, Length);
        FBytes.remove_prefix(Length);
        return true;
    }

    std::string_view FBytes;
};

} // namespace

TXAuthority::~TXAuthority()
{
    explicit_bzero(Data.data(), Data.size());
}

std::string XAuthorityFileName()
{
    if (const char* Named = std::getenv("XAUTHORITY"))
        return Named;
    const char* Home = std::getenv("HOME");
    if (!Home)
        return {};
    const std::string_view HomeName(Home);
    return std::string(HomeName) + (HomeName == "/" ? ".Xauthority" : "/.Xauthority");
}

std::optional<TXAuthority> BestXAuthority(const std::string& FileName, std::uint16_t Family,
                                          std::string_view Address, std::string_view Number)
{
    TFileBytes File;
    if (!ReadAuthorityFile(FileName, File.Bytes()))
        return std::nullopt;
    constexpr std::string_view Preferred[] = {XdmAuthorization, MitMagicCookie};
    constexpr std::size_t None = std::size(Preferred);
    std::size_t BestRank = None;
    std::optional<TXAuthority> Best;
    TAuthorityReader Reader(File.Bytes());
    std::uint16_t EntryFamily = 0;
    std::string_view EntryAddress, EntryNumber, EntryName, EntryData;
    while (BestRank > 0 &&
           Reader.Next(EntryFamily, EntryAddress, EntryNumber, EntryName, EntryData)) {
        const bool HostMatches = Family == XAuthFamilyWild || EntryFamily == XAuthFamilyWild ||
                                 (EntryFamily == Family && EntryAddress == Address);
        const bool DisplayMatches = Number.empty() || EntryNumber.empty() || EntryNumber == Number;
        if (!HostMatches || !DisplayMatches)
            continue;
        // Only a scheme preferred to the best so far replaces it: among
        // entries of one scheme the first stays.
        std::size_t Rank = 0;
        while (Rank < BestRank && Preferred[Rank] != EntryName)
            ++Rank;
        if (Rank == BestRank)
            continue;
        BestRank = Rank;
        Best.emplace();
        Best->Family = EntryFamily;
        Best->Address = EntryAddress;
        Best->Number = EntryNumber;
        Best->Name = EntryName;
        Best->Data = EntryData;
    }
    return Best;
}

bool XAuthorityKey(int Fd, std::uint16_t& Family, std::string& Address)
{
    sockaddr_storage Peer{};
    socklen_t Length = sizeof(Peer);
    if (getpeername(Fd, reinterpret_cast<sockaddr*>(&Peer), &Length) != 0)
        return false;
    Family = XAuthFamilyLocal;
    if (Peer.ss_family == AF_INET6) {
        const in6_addr& Ip = reinterpret_cast<const sockaddr_in6*>(&Peer)->sin6_addr;
        if (IN6_IS_ADDR_V4MAPPED(&Ip)) {
            Address.assign(reinterpret_cast<const char*>(&Ip) + 12, 4);
            if (Address != std::string_view("\x7F\0\0\x01", 4))
                Family = XAuthFamilyInternet;
        } else if (!IN6_IS_ADDR_LOOPBACK(&Ip)) {
            Family = XAuthFamilyInternet6;
            Address.assign(reinterpret_cast<const char*>(&Ip), 16);
        }
    } else if (Peer.ss_family == AF_INET) {
        const in_addr& Ip = reinterpret_cast<const sockaddr_in*>(&Peer)->sin_addr;
        if (Ip.s_addr != htonl(INADDR_LOOPBACK)) {
            Family = XAuthFamilyInternet;
            Address.assign(reinterpret_cast<const char*>(&Ip), 4);
        }
    } else if (Peer.ss_family != AF_UNIX) {
        return false;
    }
    if (Family == XAuthFamilyLocal) {
        char Host[256] = {};
        if (gethostname(Host, sizeof(Host) - 1) != 0)
            return false;
        Address = Host;
    }
    return true;
}
