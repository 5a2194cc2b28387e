// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/ClipboardServerLink.h"

#include <charconv>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>

namespace {

bool IsPipeOpenFor(int Fd, int AccessMode)
{
    struct stat Info;
    // Descriptors 0 to 2 are refused: they are the standard streams, which a shell may well have
    // connected to pipes.
    if (Fd < 3 || fstat(Fd, &Info) != 0 || !S_ISFIFO(Info.st_mode))
        return false;
    const int Flags = fcntl(Fd, F_GETFL);
    return Flags >= 0 && (Flags & O_ACCMODE) == AccessMode;
}

std::optional<int> ParseDescriptor(std::string_view Text)
{
    int Value = -1;
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    // Parsing stops at the first non-digit, so "5x" is caught by the end check.
    if (Error != std::errc() || End != Text.data() + Text.size())
        return std::nullopt;
    return Value;
}

} // namespace

std::optional<TClipboardServerLink> TakeClipboardServerLink(int ArgumentCount)
{
    const char* Value = std::getenv(ClipboardServerVariableName);
    if (Value == nullptr)
        return std::nullopt;
    const std::string_view Text(Value);
    const std::size_t Comma = Text.find(',');
    std::optional<int> TextFd;
    std::optional<int> ReadyFd;
    if (Comma != std::string_view::npos) {
        TextFd = ParseDescriptor(Text.substr(0, Comma));
        ReadyFd = ParseDescriptor(Text.substr(Comma + 1));
    }
    unsetenv(ClipboardServerVariableName);
    if (ArgumentCount != 1 || !TextFd || !ReadyFd || *TextFd == *ReadyFd ||
        !IsPipeOpenFor(*TextFd, O_RDONLY) || !IsPipeOpenFor(*ReadyFd, O_WRONLY))
        return std::nullopt;
    return TClipboardServerLink{*TextFd, *ReadyFd};
}
