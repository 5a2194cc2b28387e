// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Reads the Windows clipboard as another program would and writes what it
// finds to the file named by its argument: the Unicode text in UTF-8, then
// one line per mark of a secret ("CanIncludeInClipboardHistory=0", ...).
// Exit status 0, or 1 when the clipboard or the file cannot be opened.

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const wchar_t* Text)
{
    const int Size = WideCharToMultiByte(CP_UTF8, 0, Text, -1, nullptr, 0, nullptr, nullptr);
    std::string Bytes(Size > 0 ? std::size_t(Size) : 0, '\0');
    if (Size > 0)
        WideCharToMultiByte(CP_UTF8, 0, Text, -1, Bytes.data(), Size, nullptr, nullptr);
    if (!Bytes.empty())
        Bytes.pop_back(); // the terminating zero
    return Bytes;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2)
        return 2;
    if (!OpenClipboard(nullptr))
        return 1;
    std::string Report;
    if (HANDLE Data = GetClipboardData(CF_UNICODETEXT)) {
        Report += Utf8(static_cast<const wchar_t*>(GlobalLock(Data)));
        GlobalUnlock(Data);
    }
    Report += "\n--\n";
    for (const wchar_t* Name : {L"ExcludeClipboardContentFromMonitorProcessing",
                                L"CanIncludeInClipboardHistory", L"CanUploadToCloudClipboard"}) {
        HANDLE Data = GetClipboardData(RegisterClipboardFormatW(Name));
        if (Data == nullptr)
            continue;
        unsigned long Value = 0;
        if (GlobalSize(Data) >= sizeof(DWORD)) {
            Value = *static_cast<const DWORD*>(GlobalLock(Data));
            GlobalUnlock(Data);
        }
        Report += Utf8(Name) + "=" + std::to_string(Value) + "\n";
    }
    CloseClipboard();
    FILE* File = _wfopen(argv[1], L"wb");
    if (File == nullptr)
        return 1;
    const bool Written = std::fwrite(Report.data(), 1, Report.size(), File) == Report.size();
    return std::fclose(File) == 0 && Written ? 0 : 1;
}
