// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <chrono>
#include <memory>

class TClipboardText;

// The clipboard of the Wayland compositor that WAYLAND_DISPLAY names, set
// without a window through the wlroots data-control protocol
// (zwlr_data_control_manager_v1, offered by wlroots compositors such as sway
// and by KWin) and served from Text's block: the text types and the marks of
// common/ClipboardHints.h. GNOME and weston offer no such protocol; their
// clipboard is reached through XWayland.
class TWaylandClipboardOwner
{
public:
    enum class TConnection
    {
        NoCompositor,  // none named, or none answers in time
        NoDataControl, // the compositor lets only a focused window set the clipboard
        Ready,
    };

    explicit TWaylandClipboardOwner(const TClipboardText& Text);
    ~TWaylandClipboardOwner();
    TWaylandClipboardOwner(const TWaylandClipboardOwner&) = delete;
    TWaylandClipboardOwner& operator=(const TWaylandClipboardOwner&) = delete;

    // A compositor that has not answered within AnswerTime counts as none.
    TConnection Connect(std::chrono::milliseconds AnswerTime);
    // Sets the clipboard. True once the compositor has taken the request and
    // the clipboard is ours.
    bool Take();
    // Serves the clipboard until another program sets it or clears it, or the
    // compositor goes; with ClearAfterSeconds above 0, clears it after that
    // many seconds if it is still ours. Every reader is served side by side
    // with the others: one that keeps reading gets the whole text however
    // slowly it reads, one that takes nothing for a while is dropped, and one
    // that closes its end costs only itself. Readers that started before the
    // clipboard changed hands are still served to their end.
    void Serve(int ClearAfterSeconds);

private:
    struct TState;
    std::unique_ptr<TState> FState;
};
