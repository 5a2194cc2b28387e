// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// kestrix-clipboard, the clipboard server that a /clipboard run starts
// (windowsystem/ClipboardServer.h). It links libxcb, libwayland-client and the
// C and C++ libraries only: neither Qt nor the core.

#include "platform/ClipboardServerLink.h"
#include "windowsystem/ClipboardServer.h"

#include <cstdio>

int main(int argc, char** argv)
{
    const std::optional<TClipboardServerLink> Link = TakeClipboardServerLink(argc);
    if (!Link) {
        std::fputs("kestrix-clipboard serves the clipboard for \"kestrix /clipboard\", "
                   "which starts it.\n",
                   stderr);
        return 2;
    }
    return ServeClipboard(*Link, argv[0]);
}
