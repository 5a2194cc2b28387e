// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>

// The text a clipboard server serves, in UTF-8, in one block of memory of its
// own: locked out of swap where the limits allow, left out of core files, and
// wiped however the server ends (at the end of serving, and on the signals
// that end a session or a failing program). Every answer to a program that
// reads the clipboard is written from this block, so no other copy of the
// text is made. One at a time per process.
class TClipboardText
{
public:
    TClipboardText() = default;
    ~TClipboardText();
    TClipboardText(const TClipboardText&) = delete;
    TClipboardText& operator=(const TClipboardText&) = delete;

    // Reads the text from the link's text pipe (platform/ClipboardServerLink.h);
    // false when the pipe does not carry a whole text.
    bool Receive(int Fd);

    const char* Data() const { return FData; }
    // The seconds after which the clipboard is cleared if it still holds the
    // text; 0: never.
    int ClearAfterSeconds() const { return FClearAfterSeconds; }
    std::size_t Size() const { return FSize; }
    // Whether the text is ASCII, and so also valid as the X11 STRING type.
    bool IsAscii() const { return FIsAscii; }

    // Wipes the text of the process's block; safe in a signal handler.
    static void Wipe();
    // From here on Wipe runs on every signal that ends the process.
    static void WipeOnEndingSignals();

private:
    char* FData = nullptr;
    std::size_t FSize = 0;
    std::size_t FMapped = 0;
    bool FIsAscii = true;
    int FClearAfterSeconds = 0;
};
