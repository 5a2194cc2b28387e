// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/ClipboardRun.h"

#include "ui/Clipboard.h"

void PublishClipboardTextDetached(const QString& Text, int)
{
    // The Windows clipboard keeps what it was given after the process ends;
    // no process of the run stays behind that could clear it later.
    SetClipboardText(Text, true);
}
