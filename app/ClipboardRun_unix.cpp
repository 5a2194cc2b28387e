// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/ClipboardRun.h"

#include "app/InstalledFiles.h"
#include "common/KestrixErrors.h"
#include "common/MyConfig.h"
#include "resources/ResourceStrings.h"
#include "windowsystem/ClipboardHandOver.h"

#include <cstdlib>

namespace {

bool IsSet(const char* Name)
{
    const char* Value = std::getenv(Name);
    return Value != nullptr && *Value != '\0';
}

} // namespace

void PublishClipboardTextDetached(const QString& Text, int ClearAfterSeconds)
{
    // The server finds out which display answers; with none named there is
    // nothing to start it for.
    if (!IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY"))
        throw EClipboardException(
            ResourceStrings::SCannotOpenClipboard.arg(ResourceStrings::SNoDisplayForClipboard));
    // Its command line and process name give the executable's own name, the
    // one a user looks for in ps and pgrep.
    HandClipboardTextToServer(Text, InstalledFilePath(KESTRIX_CLIPBOARD_SERVER_PATH),
                              GetExecutableFileName().Bytes(), ClipboardServerTimeOut,
                              ClearAfterSeconds);
}
