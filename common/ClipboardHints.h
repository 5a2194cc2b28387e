// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string_view>

// The marks by which clipboard managers keep no history of a copied password:
// each is one more type of the clipboard's content, with a fixed value. Every
// copy of passwords carries all of them; no manager honours every mark.
struct TClipboardHint
{
    std::string_view Type;
    std::string_view Value;
};

inline constexpr TClipboardHint SecretClipboardHints[] = {
    // The password managers' own convention, honoured by Klipper (KDE).
    {"x-kde-passwordManagerHint", "secret"},
    // CopyQ's: the one that CopyQ 6 honours.
    {"application/x-copyq-hidden", "1"},
};
