// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "windowsystem/Display.h"

#include "platform/Deadline.h"
#include "windowsystem/XDisplaySocket.h"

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

#include <X11/Xauth.h>
#include <xcb/xcb.h>

#include <future>
#include <memory>
#include <string_view>
#include <thread>

// The GUI toolkit aborts the process when it cannot open the display it is
// given, so before any window or box is made, the display that the toolkit
// will use is asked whether it would take us: an X server must accept the
// connection set-up (libxcb's, with the credentials libXau finds), a Wayland
// compositor must accept a connection on its socket.

namespace {

// A local server answers at once, a forwarded one within a round trip; a
// host that does not answer in this time counts as none.
constexpr std::chrono::milliseconds AnswerTime{3000};

constexpr quint16 AuthFamilyInternet = 0;
constexpr quint16 AuthFamilyInternet6 = 6;
constexpr quint16 AuthFamilyLocal = 256;
constexpr const char* MitMagicCookie = "MIT-MAGIC-COOKIE-1";
constexpr const char* XdmAuthorization = "XDM-AUTHORIZATION-1";

// The family and address under which the X client library looks up the
// credentials for the server at the other end of Fd.
bool AuthorityKey(int Fd, quint16& Family, QByteArray& Address)
{
    sockaddr_storage Peer{};
    socklen_t Length = sizeof(Peer);
    if (getpeername(Fd, reinterpret_cast<sockaddr*>(&Peer), &Length) != 0)
        return false;
    Family = AuthFamilyLocal;
    if (Peer.ss_family == AF_INET6) {
        const in6_addr& Ip = reinterpret_cast<const sockaddr_in6*>(&Peer)->sin6_addr;
        if (IN6_IS_ADDR_V4MAPPED(&Ip)) {
            Address = QByteArray(reinterpret_cast<const char*>(&Ip) + 12, 4);
            if (std::memcmp(Address.constData(), "\x7F\0\0\x01", 4) != 0)
                Family = AuthFamilyInternet;
        } else if (!IN6_IS_ADDR_LOOPBACK(&Ip)) {
            Family = AuthFamilyInternet6;
            Address = QByteArray(reinterpret_cast<const char*>(&Ip), 16);
        }
    } else if (Peer.ss_family == AF_INET) {
        const in_addr& Ip = reinterpret_cast<const sockaddr_in*>(&Peer)->sin_addr;
        if (Ip.s_addr != htonl(INADDR_LOOPBACK)) {
            Family = AuthFamilyInternet;
            Address = QByteArray(reinterpret_cast<const char*>(&Ip), 4);
        }
    } else if (Peer.ss_family != AF_UNIX) {
        return false;
    }
    if (Family == AuthFamilyLocal) {
        char Host[256] = {};
        if (gethostname(Host, sizeof(Host) - 1) != 0)
            return false;
        Address = QByteArray(Host);
    }
    return true;
}

// The authority entry that libxcb itself would present for the server at
// the other end of Fd, found by libXau (XAUTHORITY, else ~/.Xauthority).
struct TXauFree
{
    void operator()(Xauth* Entry) const { XauDisposeAuth(Entry); }
};
using TXauEntry = std::unique_ptr<Xauth, TXauFree>;

TXauEntry BestAuthority(int Fd, int DisplayNumber)
{
    quint16 Family = 0;
    QByteArray Address;
    if (!AuthorityKey(Fd, Family, Address))
        return nullptr;
    const QByteArray Number = QByteArray::number(DisplayNumber);
    // libxcb's own order of preference.
    char* Names[] = {const_cast<char*>(XdmAuthorization), const_cast<char*>(MitMagicCookie)};
    int Lengths[] = {int(std::strlen(XdmAuthorization)), int(std::strlen(MitMagicCookie))};
    return TXauEntry(XauGetBestAuthByAddr(Family, quint16(Address.size()), Address.constData(),
                                          quint16(Number.size()), Number.constData(), 2, Names,
                                          Lengths));
}

// Standard error sent to /dev/null for the object's life.
class TQuietStandardError
{
public:
    TQuietStandardError()
    {
        const int Null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (Null < 0)
            return;
        FSaved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        if (FSaved >= 0)
            dup2(Null, STDERR_FILENO);
        close(Null);
    }
    ~TQuietStandardError()
    {
        if (FSaved >= 0) {
            dup2(FSaved, STDERR_FILENO);
            close(FSaved);
        }
    }
    TQuietStandardError(const TQuietStandardError&) = delete;
    TQuietStandardError& operator=(const TQuietStandardError&) = delete;

private:
    int FSaved = -1;
};

// The X connection set-up on a connected socket, by libxcb: true when the
// server accepts us within the deadline. libxcb waits for the server's answer
// without a time limit, so it waits in a thread of its own; at the deadline the
// socket is shut down under it, which ends its wait.
bool XServerAccepts(int Fd, int DisplayNumber, const TDeadline& Deadline)
{
    const TXauEntry Entry = BestAuthority(Fd, DisplayNumber);
    if (Entry && std::string_view(Entry->name, Entry->name_length) == XdmAuthorization)
        return true; // computed from the time by libxcb alone: it will present it
    xcb_auth_info_t Auth{};
    if (Entry) {
        Auth.namelen = Entry->name_length;
        Auth.name = Entry->name;
        Auth.datalen = Entry->data_length;
        Auth.data = Entry->data;
    }
    // libxcb owns Fd from here on and closes it; the copy outlives it, so
    // that the shutdown can never reach a descriptor since reused.
    const int Watch = fcntl(Fd, F_DUPFD_CLOEXEC, 0);
    if (Watch < 0) {
        close(Fd);
        return false;
    }
    // libxcb writes a refusing server's reason ("Invalid MIT-MAGIC-COOKIE-1
    // key") to standard error, which carries only our own lines; the probe
    // runs before the toolkit or any other thread of ours, so nothing else
    // writes there meanwhile.
    const TQuietStandardError Quiet;
    std::promise<xcb_connection_t*> Connected;
    std::future<xcb_connection_t*> Result = Connected.get_future();
    std::thread SetUp([&Connected, Fd, &Auth, HasAuth = bool(Entry)] {
        Connected.set_value(xcb_connect_to_fd(Fd, HasAuth ? &Auth : nullptr));
    });
    if (Result.wait_until(Deadline.At()) != std::future_status::ready)
        shutdown(Watch, SHUT_RDWR);
    SetUp.join();
    close(Watch);
    xcb_connection_t* Connection = Result.get();
    if (xcb_connection_has_error(Connection)) {
        xcb_disconnect(Connection);
        return false;
    }
    // A server without other clients resets when its last one leaves, and a
    // connection made during the reset can fail: the toolkit's would come
    // right after ours. So ours stays, an idle client, until the process ends.
    static_cast<void>(Connection);
    return true;
}

bool XServerAnswers(const QByteArray& Name)
{
    const std::optional<TXDisplayName> Display = ParseXDisplayName(Name.toStdString());
    if (!Display)
        return false;
    const TDeadline Deadline = TDeadline::In(AnswerTime);
    const int Fd = ConnectToXDisplay(*Display, Deadline);
    return Fd >= 0 && XServerAccepts(Fd, Display->Number, Deadline);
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
    const TSocket Socket(ConnectUnixSocket(Path.toStdString(), false, TDeadline::In(AnswerTime)));
    return Socket.Fd() >= 0;
}

// Whether the toolkit's platform plugin whose file name matches Pattern
// ("libqwayland*.so") is installed where the toolkit looks for it.
bool PluginInstalled(const QString& Pattern)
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
        if (!QDir(Folder).entryList({Pattern}, QDir::Files).isEmpty())
            return true;
    }
    return false;
}

bool XAnswers()
{
    const QByteArray X = qgetenv("DISPLAY");
    return !X.isEmpty() && XServerAnswers(X);
}

bool WaylandUsable()
{
    return WaylandAnswers() && PluginInstalled(QStringLiteral("libqwayland*.so"));
}

// Whether the toolkit's platform Name (as QT_QPA_PLATFORM names one, without
// its options after ":") would start: xcb needs an X server that takes us,
// whatever WAYLAND_DISPLAY says; Wayland a compositor, whatever DISPLAY says;
// offscreen and minimal need nothing; the others (eglfs, linuxfb, vnc, ...)
// no display server, only their plugin.
bool PlatformAnswers(const QByteArray& Name)
{
    if (Name == "xcb")
        return XAnswers();
    if (Name.startsWith("wayland"))
        return WaylandUsable();
    if (Name == "offscreen" || Name == "minimal")
        return true;
    return !Name.isEmpty() &&
           PluginInstalled(QStringLiteral("libq%1.so").arg(QString::fromLocal8Bit(Name)));
}

bool ProbeDisplay()
{
    // The toolkit tries the platforms QT_QPA_PLATFORM lists, in their order,
    // and aborts the process when none starts.
    const QByteArray Chosen = qgetenv("QT_QPA_PLATFORM").trimmed();
    if (!Chosen.isEmpty()) {
        for (const QByteArray& Entry : Chosen.split(';')) {
            if (PlatformAnswers(Entry.split(':').first().trimmed()))
                return true;
        }
        return false;
    }
    // Without a choice: X where DISPLAY answers, else Wayland (which the
    // toolkit tries first when WAYLAND_DISPLAY is set, and only with its
    // Wayland platform plugin installed).
    return XAnswers() || WaylandUsable();
}

} // namespace

bool HasDisplay()
{
    static const bool Answers = ProbeDisplay();
    return Answers;
}
