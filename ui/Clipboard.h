// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

class QClipboard;
class QMimeData;

// Replaces the clipboard's content with Text, in one attempt, within a running
// application. IsSecret adds the hint that keeps clipboard managers from
// recording it. Raises EClipboardException when the clipboard cannot be taken.
void SetClipboardText(const QString& Text, bool IsSecret);

// The clipboard or drag content for Text; for a secret with the marks of
// ui/ClipboardHints.h. The caller hands it to Qt, which takes it over.
QMimeData* ClipboardMimeData(const QString& Text, bool IsSecret);

// Whether Data carries every mark of a secret that ClipboardMimeData gives.
bool HasSecretMarks(const QMimeData& Data);

// Whether the clipboard is this process's own: X11 and Wayland tell whether
// the selection is ours; the other platforms (offscreen, minimal, Windows)
// keep no other owner that would say so, and count as ours.
bool OwnsClipboard(QClipboard& Clipboard);
