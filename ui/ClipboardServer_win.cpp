// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/ClipboardServer.h"

// The Windows clipboard keeps its content after the program that filled it has
// ended: a /clipboard run fills it itself and starts no server, and
// TakeClipboardServerLink reports no start as a server start.
int ServeClipboard(const TClipboardServerLink&)
{
    return 1;
}
