// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/Display.h"

#include <QByteArray>
#include <QDir>
#include <QLibraryInfo>
#include <QList>
#include <QStringList>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// The GUI toolkit aborts the process when it cannot open the display it is
// given, so before any window or box is made, the display that DISPLAY or
// WAYLAND_DISPLAY names is asked whether it would take us: an X server must
// accept the connection set-up with our credentials, a Wayland compositor must
// accept a connection on its socket.

namespace {

using TClock = std::chrono::steady_clock;

// A local server answers at once, a forwarded one within a round trip; a
// host that does not answer in this time counts as none.
constexpr std::chrono::milliseconds AnswerTime{3000};

constexpr quint16 FamilyInternet = 0;
constexpr quint16 FamilyInternet6 = 6;
constexpr quint16 FamilyLocal = 256;
constexpr quint16 FamilyWild = 65535;
const QByteArray MitMagicCookie = QByteArrayLiteral("MIT-MAGIC-COOKIE-1");

class TSocket
{
public:
    explicit TSocket(int Fd) : FFd(Fd) {}
    ~TSocket()
    {
        if (FFd >= 0)
            close(FFd);
    }
    TSocket(const TSocket&) = delete;
    TSocket& operator=(const TSocket&) = delete;
    int Fd() const { return FFd; }
    // Keeps the connection open for the rest of the process.
    void Keep() { FFd = -1; }

private:
    int FFd;
};

int MillisecondsLeft(TClock::time_point Deadline)
{
    const auto Left =
        std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - TClock::now()).count();
    return Left > 0 ? int(Left) : 0;
}

// Waits until Fd is ready for Events; false once the deadline has passed.
bool WaitFor(int Fd, short Events, TClock::time_point Deadline)
{
    for (;;) {
        pollfd Poll{Fd, Events, 0};
        const int Ready = poll(&Poll, 1, MillisecondsLeft(Deadline));
        if (Ready > 0)
            return true;
        if (Ready == 0 || errno != EINTR)
            return false;
    }
}

// A non-blocking socket of Domain connected to Address, or -1.
int ConnectWithin(int Domain, const sockaddr* Address, socklen_t Length,
                  TClock::time_point Deadline)
{
    const int Fd = socket(Domain, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (Fd < 0)
        return -1;
    if (connect(Fd, Address, Length) == 0)
        return Fd;
    if (errno == EINPROGRESS && WaitFor(Fd, POLLOUT, Deadline)) {
        int Error = 0;
        socklen_t Size = sizeof(Error);
        if (getsockopt(Fd, SOL_SOCKET, SO_ERROR, &Error, &Size) == 0 && Error == 0)
            return Fd;
    }
    close(Fd);
    return -1;
}

int ConnectUnix(const QByteArray& Path, bool Abstract, TClock::time_point Deadline)
{
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    const qsizetype Offset = Abstract ? 1 : 0;
    if (Path.isEmpty() || Offset + Path.size() >= qsizetype(sizeof(Address.sun_path)))
        return -1;
    std::memcpy(Address.sun_path + Offset, Path.constData(), size_t(Path.size()));
    const socklen_t Length =
        socklen_t(offsetof(sockaddr_un, sun_path) + Offset + Path.size() + (Abstract ? 0 : 1));
    return ConnectWithin(AF_UNIX, reinterpret_cast<const sockaddr*>(&Address), Length, Deadline);
}

int ConnectTcp(const QByteArray& Host, int Port, TClock::time_point Deadline)
{
    addrinfo Hints{};
    Hints.ai_family = AF_UNSPEC;
    Hints.ai_socktype = SOCK_STREAM;
    addrinfo* Found = nullptr;
    const QByteArray Service = QByteArray::number(Port);
    if (getaddrinfo(Host.constData(), Service.constData(), &Hints, &Found) != 0)
        return -1;
    int Fd = -1;
    for (const addrinfo* Entry = Found; Entry != nullptr && Fd < 0; Entry = Entry->ai_next)
        Fd = ConnectWithin(Entry->ai_family, Entry->ai_addr, Entry->ai_addrlen, Deadline);
    freeaddrinfo(Found);
    return Fd;
}

// DISPLAY as the X client library reads it: [protocol/][host]:number[.screen].
struct TXDisplay
{
    QByteArray Protocol;
    QByteArray Host;
    int Number = 0;
};

bool AllDigits(const QByteArray& Text)
{
    return !Text.isEmpty() &&
           std::all_of(Text.begin(), Text.end(), [](char C) { return C >= '0' && C <= '9'; });
}

std::optional<TXDisplay> ParseXDisplay(QByteArray Name)
{
    TXDisplay Display;
    const qsizetype Slash = Name.lastIndexOf('/');
    if (Slash >= 0) {
        Display.Protocol = Name.left(Slash);
        Name = Name.mid(Slash + 1);
    }
    const qsizetype Colon = Name.lastIndexOf(':');
    if (Colon < 0)
        return std::nullopt;
    Display.Host = Name.left(Colon);
    const QList<QByteArray> Numbers = Name.mid(Colon + 1).split('.');
    if (Numbers.size() > 2 || !AllDigits(Numbers.first()) ||
        (Numbers.size() == 2 && !AllDigits(Numbers.last())))
        return std::nullopt;
    bool Ok = false;
    Display.Number = Numbers.first().toInt(&Ok);
    if (!Ok || Display.Number > 65535 - 6000)
        return std::nullopt;
    if (Display.Host.size() > 1 && Display.Host.startsWith('[') && Display.Host.endsWith(']'))
        Display.Host = Display.Host.mid(1, Display.Host.size() - 2);
    return Display;
}

// One entry of an X authority file.
struct TXAuth
{
    quint16 Family = 0;
    QByteArray Address;
    QByteArray Number;
    QByteArray Name;
    QByteArray Data;
};

QList<TXAuth> ReadXAuthority()
{
    QByteArray Path = qgetenv("XAUTHORITY");
    if (Path.isEmpty()) {
        const QByteArray Home = qgetenv("HOME");
        if (Home.isEmpty())
            return {};
        Path = Home + "/.Xauthority";
    }
    QByteArray Bytes;
    const int Fd = open(Path.constData(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0)
        return {};
    char Buffer[4096];
    for (;;) {
        const ssize_t Got = read(Fd, Buffer, sizeof(Buffer));
        if (Got > 0 && Bytes.size() < (1 << 20))
            Bytes.append(Buffer, Got);
        else if (Got == 0 || errno != EINTR)
            break;
    }
    close(Fd);

    QList<TXAuth> Entries;
    qsizetype At = 0;
    const auto Number16 = [&](quint16& Value) {
        if (At + 2 > Bytes.size())
            return false;
        Value = quint16((quint8(Bytes[At]) << 8) | quint8(Bytes[At + 1]));
        At += 2;
        return true;
    };
    const auto Counted = [&](QByteArray& Value) {
        quint16 Size = 0;
        if (!Number16(Size) || At + Size > Bytes.size())
            return false;
        Value = Bytes.mid(At, Size);
        At += Size;
        return true;
    };
    for (;;) {
        TXAuth Entry;
        if (!Number16(Entry.Family) || !Counted(Entry.Address) || !Counted(Entry.Number) ||
            !Counted(Entry.Name) || !Counted(Entry.Data))
            break;
        Entries.append(Entry);
    }
    return Entries;
}

// The family and address under which the X client library looks up the
// credentials for the server at the other end of Fd.
bool AuthorityKey(int Fd, quint16& Family, QByteArray& Address)
{
    sockaddr_storage Peer{};
    socklen_t Length = sizeof(Peer);
    if (getpeername(Fd, reinterpret_cast<sockaddr*>(&Peer), &Length) != 0)
        return false;
    Family = FamilyLocal;
    if (Peer.ss_family == AF_INET6) {
        const in6_addr& Ip = reinterpret_cast<const sockaddr_in6*>(&Peer)->sin6_addr;
        if (IN6_IS_ADDR_V4MAPPED(&Ip)) {
            Address = QByteArray(reinterpret_cast<const char*>(&Ip) + 12, 4);
            if (std::memcmp(Address.constData(), "\x7F\0\0\x01", 4) != 0)
                Family = FamilyInternet;
        } else if (!IN6_IS_ADDR_LOOPBACK(&Ip)) {
            Family = FamilyInternet6;
            Address = QByteArray(reinterpret_cast<const char*>(&Ip), 16);
        }
    } else if (Peer.ss_family == AF_INET) {
        const in_addr& Ip = reinterpret_cast<const sockaddr_in*>(&Peer)->sin_addr;
        if (Ip.s_addr != htonl(INADDR_LOOPBACK)) {
            Family = FamilyInternet;
            Address = QByteArray(reinterpret_cast<const char*>(&Ip), 4);
        }
    } else if (Peer.ss_family != AF_UNIX) {
        return false;
    }
    if (Family == FamilyLocal) {
        char Host[256] = {};
        if (gethostname(Host, sizeof(Host) - 1) != 0)
            return false;
        Address = QByteArray(Host);
    }
    return true;
}

enum class TCredentials
{
    None,    // none on file: the server may still let us in
    Cookie,  // a magic cookie, in Cookie
    Unknown, // another kind, which this probe cannot present
};

TCredentials FindCredentials(int Fd, int DisplayNumber, TXAuth& Cookie)
{
    quint16 Family = 0;
    QByteArray Address;
    if (!AuthorityKey(Fd, Family, Address))
        return TCredentials::None;
    const QByteArray Number = QByteArray::number(DisplayNumber);
    TCredentials Found = TCredentials::None;
    for (const TXAuth& Entry : ReadXAuthority()) {
        const bool ForAddress =
            Entry.Family == FamilyWild || (Entry.Family == Family && Entry.Address == Address);
        const bool ForDisplay = Entry.Number.isEmpty() || Entry.Number == Number;
        if (!ForAddress || !ForDisplay)
            continue;
        if (Entry.Name != MitMagicCookie)
            return TCredentials::Unknown; // the library would prefer it
        if (Found == TCredentials::None) {
            Cookie = Entry;
            Found = TCredentials::Cookie;
        }
    }
    return Found;
}

void Append16(QByteArray& Bytes, quint16 Value)
{
    Bytes.append(char(Value & 0xFF));
    Bytes.append(char(Value >> 8));
}

void AppendPadded(QByteArray& Bytes, const QByteArray& Field)
{
    Bytes.append(Field);
    Bytes.append((4 - Field.size() % 4) % 4, '\0');
}

// The X connection set-up on a connected socket: true when the server
// accepts us.
bool XServerAccepts(int Fd, int DisplayNumber, TClock::time_point Deadline)
{
    TXAuth Cookie;
    const TCredentials Credentials = FindCredentials(Fd, DisplayNumber, Cookie);
    if (Credentials == TCredentials::Unknown)
        return true;

    QByteArray Request;
    Request.append('l'); // little-endian numbers follow
    Request.append('\0');
    Append16(Request, 11); // protocol version 11.0
    Append16(Request, 0);
    Append16(Request, quint16(Cookie.Name.size()));
    Append16(Request, quint16(Cookie.Data.size()));
    Append16(Request, 0);
    AppendPadded(Request, Cookie.Name);
    AppendPadded(Request, Cookie.Data);

    qsizetype Sent = 0;
    while (Sent < Request.size()) {
        if (!WaitFor(Fd, POLLOUT, Deadline))
            return false;
        const ssize_t Wrote =
            send(Fd, Request.constData() + Sent, size_t(Request.size() - Sent), MSG_NOSIGNAL);
        if (Wrote > 0)
            Sent += Wrote;
        else if (Wrote < 0 && errno != EINTR && errno != EAGAIN)
            return false;
    }
    for (;;) {
        if (!WaitFor(Fd, POLLIN, Deadline))
            return false;
        char Status = 0;
        const ssize_t Got = recv(Fd, &Status, 1, 0);
        if (Got == 1)
            return Status == 1; // Success; 0 is Failed, 2 asks for more authentication
        if (Got == 0 || (errno != EINTR && errno != EAGAIN))
            return false;
    }
}

bool XServerAnswers(const QByteArray& Name)
{
    const std::optional<TXDisplay> Display = ParseXDisplay(Name);
    if (!Display)
        return false;
    const TClock::time_point Deadline = TClock::now() + AnswerTime;
    const auto Accepts = [&](int Fd) {
        TSocket Socket(Fd);
        if (Fd < 0 || !XServerAccepts(Fd, Display->Number, Deadline))
            return false;
        // A server without other clients resets when its last one leaves,
        // and a connection made during the reset can fail: the toolkit's
        // would come right after ours. So ours stays, an idle client, until
        // the process ends.
        Socket.Keep();
        return true;
    };
    const int Port = 6000 + Display->Number;
    const bool Local =
        Display->Protocol == "unix" || Display->Host.isEmpty() || Display->Host == "unix";
    if (!Local) {
        if (!Display->Protocol.isEmpty() && Display->Protocol != "tcp" &&
            Display->Protocol != "inet" && Display->Protocol != "inet6")
            return false;
        return Accepts(ConnectTcp(Display->Host, Port, Deadline));
    }
    // As the client library does: the abstract socket, the socket file, and
    // for a bare ":n" the same display over TCP on this host.
    const QByteArray Path = "/tmp/.X11-unix/X" + QByteArray::number(Display->Number);
    int Fd = ConnectUnix(Path, true, Deadline);
    if (Fd < 0)
        Fd = ConnectUnix(Path, false, Deadline);
    if (Fd < 0 && Display->Protocol.isEmpty() && Display->Host.isEmpty())
        Fd = ConnectTcp("localhost", Port, Deadline);
    return Accepts(Fd);
}

bool WaylandAnswers()
{
    const QByteArray Name = qgetenv("WAYLAND_DISPLAY");
    if (Name.isEmpty())
        return false;
    QByteArray Path = Name;
    if (!Name.startsWith('/')) {
        const QByteArray RuntimeDir = qgetenv("XDG_RUNTIME_DIR");
        if (RuntimeDir.isEmpty())
            return false;
        Path = RuntimeDir + '/' + Name;
    }
    const TSocket Socket(ConnectUnix(Path, false, TClock::now() + AnswerTime));
    return Socket.Fd() >= 0;
}

// The toolkit tries Wayland first when WAYLAND_DISPLAY is set, and only
// with its Wayland platform plugin installed.
bool WaylandPluginInstalled()
{
    QStringList Folders;
    const QString PlatformPath = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
    if (!PlatformPath.isEmpty())
        Folders.append(PlatformPath);
    for (const QString& Folder :
         qEnvironmentVariable("QT_PLUGIN_PATH").split(u':', Qt::SkipEmptyParts))
        Folders.append(Folder + QStringLiteral("/platforms"));
    Folders.append(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    for (const QString& Folder : Folders) {
        if (!QDir(Folder).entryList({QStringLiteral("libqwayland*.so")}, QDir::Files).isEmpty())
            return true;
    }
    return false;
}

bool ProbeDisplay()
{
    const QByteArray X = qgetenv("DISPLAY");
    if (!X.isEmpty() && XServerAnswers(X))
        return true;
    return WaylandAnswers() && WaylandPluginInstalled();
}

} // namespace

bool HasDisplay()
{
    static const bool Answers = ProbeDisplay();
    return Answers;
}
