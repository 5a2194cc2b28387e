// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "windowsystem/ClipboardServer.h"

#include "platform/Undumpable.h"

#include "windowsystem/ClipboardText.h"
#include "windowsystem/WaylandClipboardOwner.h"
#include "windowsystem/X11ClipboardOwner.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// A user looks for the program's own name in ps and pgrep, not for the
// server's file.
void TakeExecutableName(const char* Name)
{
    const char* Slash = std::strrchr(Name, '/');
    prctl(PR_SET_NAME, Slash != nullptr ? Slash + 1 : Name, 0, 0, 0);
}

// False when the run has given up waiting: it has reported a failure, so the
// text must not be served.
bool Answer(int Ready, TClipboardAnswer Reply)
{
    const char Byte = static_cast<char>(Reply);
    ssize_t Written;
    while ((Written = write(Ready, &Byte, 1)) < 0 && errno == EINTR) {
    }
    return Written == 1;
}

// A display that has not answered in this time counts as none, as it does
// for the display check.
constexpr std::chrono::milliseconds AnswerTime{3000};

template <class TOwner> void TakeAndServe(TOwner& Owner, const TClipboardText& Text, int Ready)
{
    if (!Owner.Take()) {
        Answer(Ready, TClipboardAnswer::NotTaken);
        return;
    }
    if (Answer(Ready, TClipboardAnswer::Owned))
        Owner.Serve(Text.ClearAfterSeconds()); // cleared then if still ours; 0: never
}

void Serve(const TClipboardText& Text, int Ready)
{
    // Wayland first: where the compositor offers data-control, its own
    // clipboard is the one its native programs read, and it hands the text
    // to XWayland's programs itself; the other way round, many compositors
    // do not carry an X selection over to Wayland programs.
    TWaylandClipboardOwner::TConnection Compositor;
    {
        // Closed again before X serves.
        TWaylandClipboardOwner Wayland(Text);
        Compositor = Wayland.Connect(AnswerTime);
        if (Compositor == TWaylandClipboardOwner::TConnection::Ready) {
            TakeAndServe(Wayland, Text, Ready);
            return;
        }
    }
    // Then X where DISPLAY answers: X11 sessions, and XWayland under GNOME
    // and weston, which bridge it to their Wayland programs.
    TX11ClipboardOwner X11(Text);
    if (X11.Connect()) {
        TakeAndServe(X11, Text, Ready);
        return;
    }
    Answer(Ready, Compositor == TWaylandClipboardOwner::TConnection::NoDataControl
                      ? TClipboardAnswer::NoDataControl
                      : TClipboardAnswer::NoDisplay);
}

} // namespace

int ServeClipboard(const TClipboardServerLink& Link, const char* Name)
{
    // Nobody reads the text through ptrace, /proc/PID/mem or a core file.
    MakeProcessUndumpable();
    TakeExecutableName(Name);
    // A reader that closes its end early must not end the server.
    signal(SIGPIPE, SIG_IGN);
    TClipboardText::WipeOnEndingSignals();
    bool Received = false;
    {
        TClipboardText Text;
        Received = Text.Receive(Link.TextFd);
        close(Link.TextFd);
        if (Received)
            Serve(Text, Link.ReadyFd);
    }
    // The text is wiped; nothing of the process is worth a clean-up, and the
    // answer pipe closes with it.
    _exit(Received ? 0 : 1);
}
