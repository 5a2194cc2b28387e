// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/Clipboard.h"

#include "common/KestrixErrors.h"
#include "platform/SystemError.h"
#include "resources/ResourceStrings.h"

#include <windows.h>

#include <cstring>

namespace {

[[noreturn]] void RaiseClipboardError(DWORD Error)
{
    throw EClipboardException(
        ResourceStrings::SCannotOpenClipboard.arg(SystemErrorText(int(Error))));
}

// Closes the clipboard on every way out.
class TOpenClipboard
{
public:
    TOpenClipboard()
    {
        // One attempt: a clipboard another program holds open is an error.
        if (!OpenClipboard(nullptr))
            RaiseClipboardError(GetLastError());
    }
    ~TOpenClipboard() { CloseClipboard(); }
    TOpenClipboard(const TOpenClipboard&) = delete;
    TOpenClipboard& operator=(const TOpenClipboard&) = delete;
};

// Puts Size bytes on the open clipboard under Format; false when it refuses.
bool PutData(UINT Format, const void* Data, std::size_t Size)
{
    if (Format == 0)
        return false;
    HGLOBAL Memory = GlobalAlloc(GMEM_MOVEABLE, Size == 0 ? 1 : Size);
    if (Memory == nullptr)
        return false;
    void* Target = GlobalLock(Memory);
    if (Target == nullptr) {
        GlobalFree(Memory);
        return false;
    }
    std::memcpy(Target, Data, Size);
    GlobalUnlock(Memory);
    // Once taken, the memory belongs to the system.
    if (SetClipboardData(Format, Memory) == nullptr) {
        GlobalFree(Memory);
        return false;
    }
    return true;
}

// The formats by which Windows leaves a secret out of the clipboard history
// and the cloud clipboard, and clipboard monitors leave it alone.
void MarkAsSecret()
{
    const DWORD No = 0;
    PutData(RegisterClipboardFormatW(L"ExcludeClipboardContentFromMonitorProcessing"), &No,
            sizeof No);
    PutData(RegisterClipboardFormatW(L"CanIncludeInClipboardHistory"), &No, sizeof No);
    PutData(RegisterClipboardFormatW(L"CanUploadToCloudClipboard"), &No, sizeof No);
}

} // namespace

void SetClipboardText(const QString& Text, bool IsSecret)
{
    const TOpenClipboard Clipboard;
    if (!EmptyClipboard())
        RaiseClipboardError(GetLastError());
    // The text with its terminating zero.
    if (!PutData(CF_UNICODETEXT, Text.utf16(), (std::size_t(Text.size()) + 1) * sizeof(char16_t)))
        throw EOutOfResources(ResourceStrings::SOutOfResources);
    if (IsSecret)
        MarkAsSecret();
}
