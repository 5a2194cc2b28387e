// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

class QMimeData;

// Replaces the clipboard's content with Text, in one attempt, within a running
// application. IsSecret adds the hint that keeps clipboard managers from
// recording it. Raises EClipboardException when the clipboard cannot be taken.
void SetClipboardText(const QString& Text, bool IsSecret);

// For a process that ends right away. On Linux hands Text to a clipboard
// server, a fresh detached copy of the program that serves the clipboard
// until another program takes it (see ui/ClipboardServer.h), and returns once
// the server owns the clipboard; Windows keeps the clipboard after the process
// ends, so there it is SetClipboardText. Raises EClipboardException if it
// cannot, saying why.
void PublishClipboardTextDetached(const QString& Text);

// The clipboard or drag content for Text; for a secret with the marks of
// ui/ClipboardHints.h. The caller hands it to Qt, which takes it over.
QMimeData* ClipboardMimeData(const QString& Text, bool IsSecret);
