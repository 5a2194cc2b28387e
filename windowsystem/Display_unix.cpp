// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "windowsystem/Display.h"

#include "platform/Deadline.h"
#include "windowsystem/XAuthority.h"
#include "windowsystem/XConnectionSetUp.h"
#include "windowsystem/XDisplaySocket.h"

#include <QByteArray>
#include <QDir>
#include <QLibraryInfo>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>

// The GUI toolkit aborts the process when it cannot open the display it is
// given, so before any window or box is made, the display that the toolkit
// will use is asked whether it would take us: an X server must accept the
// connection set-up with the credentials the X client library would present
// (windowsystem/XAuthority.h finds them as it does), a Wayland compositor
// must accept a connection on its socket.

namespace {

// A local server answers at once, a forwarded one within a round trip; a
// host that does not answer in this time counts as none.
constexpr std::chrono::milliseconds AnswerTime{3000};

// The X connection set-up on a connected socket, with the credentials the X
// client library would present: true when the server accepts us within the
// deadline.
bool XServerAccepts(int Fd, int DisplayNumber, const TDeadline& Deadline)
{
    std::uint16_t Family = 0;
    std::string Address;
    std::optional<TXAuthority> Entry;
    if (XAuthorityKey(Fd, Family, Address))
        Entry =
            BestXAuthority(XAuthorityFileName(), Family, Address, std::to_string(DisplayNumber));
    // Computed from the time by the X client library alone, which will
    // present it: the server is taken at its word.
    if (Entry && Entry->Name == XdmAuthorization)
        return true;
    return XServerAcceptsSetUp(Fd, Entry ? Entry->Name : std::string_view(),
                               Entry ? Entry->Data : std::string_view(), Deadline);
}

bool XServerAnswers(const QByteArray& Name)
{
    const std::optional<TXDisplayName> Display = ParseXDisplayName(Name.toStdString());
    if (!Display)
        return false;
    const TDeadline Deadline = TDeadline::In(AnswerTime);
    const int Fd = ConnectToXDisplay(*Display, Deadline);
    if (Fd < 0)
        return false;
    if (!XServerAccepts(Fd, Display->Number, Deadline)) {
        close(Fd);
        return false;
    }
    // A server without other clients resets when its last one leaves, and a
    // connection made during the reset can fail: the toolkit's would come
    // right after ours. So ours stays, an idle client, until the process ends.
    static const TSocket Kept(Fd);
    return true;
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
