// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// The batch of a /clipboard run, put on the clipboard for after the run has
// ended. On Linux the clipboard lives only as long as its owner: Text goes to
// the clipboard server, a program of its own beside the window module
// (windowsystem/ClipboardServer.h), and the call returns once the server owns
// the clipboard; the windows are not loaded. Windows keeps the clipboard after
// the process ends, so there the run sets it itself. With ClearAfterSeconds
// above 0 the server takes the text off the clipboard after that many seconds
// if the clipboard still holds it; on Windows nothing of the run stays to do
// that. Raises EClipboardException if it cannot, saying why.
void PublishClipboardTextDetached(const QString& Text, int ClearAfterSeconds);
