// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/ClipboardServerLink.h"

// The Windows clipboard outlives the program that filled it: a /clipboard run
// starts no server, so no start is a server start.
std::optional<TClipboardServerLink> TakeClipboardServerLink(int)
{
    return std::nullopt;
}
