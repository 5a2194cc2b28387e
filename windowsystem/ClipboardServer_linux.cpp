// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "windowsystem/ClipboardServer.h"

#include "platform/FileDescriptor.h"
#include "windowsystem/ClipboardText.h"
#include "windowsystem/WaylandClipboardOwner.h"
#include "windowsystem/X11ClipboardOwner.h"

#include <QByteArrayView>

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
bool Answer(const TFileDescriptor& Ready, TClipboardAnswer Reply)
{
    const char Byte = static_cast<char>(Reply);
    return WriteAllBytes(Ready.Get(), QByteArrayView(&Byte, 1)) == 0;
}

template <class TOwner> void TakeAndServe(TOwner& Owner, const TFileDescriptor& Ready)
{
    if (!Owner.Take()) {
        Answer(Ready, TClipboardAnswer::NotTaken);
        return;
    }
    if (Answer(Ready, TClipboardAnswer::Owned))
        Owner.Serve();
}

void Serve(const TClipboardText& Text, const TFileDescriptor& Ready)
{
    // X first: where DISPLAY names a display that answers, XWayland included,
    // the desktop bridges its clipboard to every program.
    TX11ClipboardOwner X11(Text);
    if (X11.Connect()) {
        TakeAndServe(X11, Ready);
        return;
    }
    TWaylandClipboardOwner Wayland(Text);
    switch (Wayland.Connect()) {
    case TWaylandClipboardOwner::TConnection::NoCompositor:
        Answer(Ready, TClipboardAnswer::NoDisplay);
        return;
    case TWaylandClipboardOwner::TConnection::NoDataControl:
        Answer(Ready, TClipboardAnswer::NoDataControl);
        return;
    case TWaylandClipboardOwner::TConnection::Ready:
        TakeAndServe(Wayland, Ready);
        return;
    }
}

} // namespace

int ServeClipboard(const TClipboardServerLink& Link, const char* Name)
{
    // Nobody reads the text through ptrace, /proc/PID/mem or a core file.
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    TakeExecutableName(Name);
    // A reader that closes its end early must not end the server.
    signal(SIGPIPE, SIG_IGN);
    TClipboardText::WipeOnEndingSignals();
    bool Received = false;
    {
        TClipboardText Text;
        Received = Text.Receive(Link.TextFd);
        close(Link.TextFd);
        const TFileDescriptor Ready(Link.ReadyFd);
        if (Received)
            Serve(Text, Ready);
    }
    // The text is wiped; nothing of the process is worth a clean-up.
    _exit(Received ? 0 : 1);
}
