// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <memory>

class TClipboardText;

// The CLIPBOARD selection of the X display that DISPLAY names, owned and
// served through libxcb alone, as the ICCCM asks of a selection owner: the
// text as UTF8_STRING and the text/plain types (and STRING and TEXT when it is
// ASCII), the marks of common/ClipboardHints.h, TARGETS and TIMESTAMP, and large
// texts in INCR steps. Every answer is written from Text's block.
class TX11ClipboardOwner
{
public:
    explicit TX11ClipboardOwner(const TClipboardText& Text);
    ~TX11ClipboardOwner();
    TX11ClipboardOwner(const TX11ClipboardOwner&) = delete;
    TX11ClipboardOwner& operator=(const TX11ClipboardOwner&) = delete;

    // False when no X display answers (none named, none there, or one that
    // refuses us).
    bool Connect();
    // Takes the clipboard. True once the display has confirmed that the
    // clipboard was ours, even if another program has taken it since.
    bool Take();
    // Serves the clipboard until another program owns it, it is cleared, or
    // the display goes.
    void Serve();

private:
    struct TState;
    std::unique_ptr<TState> FState;
};
