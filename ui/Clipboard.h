#pragma once

#include <QString>

// Replaces the clipboard's content with Text, in one attempt, within a running
// application. IsSecret adds the hint that keeps clipboard managers from
// recording it. Raises EClipboardException when the clipboard cannot be taken.
void SetClipboardText(const QString& Text, bool IsSecret);

// For a process that ends right away: hands Text to a detached child that
// serves the clipboard until another program takes it. Returns once the child
// owns the clipboard; raises EClipboardException if it cannot.
void PublishClipboardTextDetached(const QString& Text);
