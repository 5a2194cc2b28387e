// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <memory>

class TClipboardText;

// The CLIPBOARD selection of the X display that DISPLAY names, owned and
// served through libxcb alone, as the ICCCM asks of a selection owner: the
// text as UTF8_STRING and the text/plain types (and STRING and TEXT when it is
// ASCII), the marks of common/ClipboardHints.h, TARGETS, TIMESTAMP and MULTIPLE,
// and large texts in INCR steps. Every answer is written from Text's block.
//
// Any number of readers are served side by side, memory allowing; a request
// that cannot be served is refused, never left waiting. An INCR transfer
// belongs to its requestor's window and property, and ends when that window
// goes or takes no piece for 30 seconds.
class TX11ClipboardOwner
{
public:
    explicit TX11ClipboardOwner(const TClipboardText& Text);
    ~TX11ClipboardOwner();
    TX11ClipboardOwner(const TX11ClipboardOwner&) = delete;
    TX11ClipboardOwner& operator=(const TX11ClipboardOwner&) = delete;

    // False when no X display answers (none named, none there, one that
    // refuses us, or one that does not answer within 3 seconds).
    bool Connect();
    // Takes the clipboard. True once the display has confirmed that the
    // clipboard was ours, even if another program has taken it since.
    bool Take();
    // Serves the clipboard until another program owns it, it is cleared, or
    // the display goes; the INCR transfers under way are finished first.
    // With ClearAfterSeconds above 0, gives the clipboard up after that many
    // seconds if it is still ours, so that it holds nothing; 0 keeps it.
    void Serve(int ClearAfterSeconds);

private:
    struct TState;
    std::unique_ptr<TState> FState;
};
