// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/ConsoleOutput.h"

#include <QByteArray>

#include <windows.h>

namespace {

bool LeadsSomewhere(HANDLE Handle)
{
    return Handle != nullptr && Handle != INVALID_HANDLE_VALUE &&
           GetFileType(Handle) != FILE_TYPE_UNKNOWN;
}

bool IsConsole(HANDLE Handle)
{
    DWORD Mode = 0;
    return GetConsoleMode(Handle, &Mode) != 0;
}

// The console of the process that started this one, attached at the first
// call; null where there is none (a start from Explorer, a service).
HANDLE ParentConsole()
{
    static const HANDLE Console = []() -> HANDLE {
        if (!AttachConsole(ATTACH_PARENT_PROCESS))
            return nullptr;
        // Its output buffer by name: the standard handles of a program of the
        // GUI subsystem may stay empty after the attach.
        const HANDLE Output =
            CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        return Output == INVALID_HANDLE_VALUE ? nullptr : Output;
    }();
    return Console;
}

void WriteTo(DWORD Which, const QString& Text)
{
    // Line ends as Windows programs write them, in a console and in a file.
    QString Lines = Text;
    Lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Lines.replace(u'\n', QStringLiteral("\r\n"));

    HANDLE Handle = GetStdHandle(Which);
    if (!LeadsSomewhere(Handle))
        Handle = ParentConsole();
    if (Handle == nullptr)
        return;

    if (IsConsole(Handle)) {
        // The text as the console shows it, whatever its code page.
        const auto* Units = reinterpret_cast<const wchar_t*>(Lines.utf16());
        DWORD Left = DWORD(Lines.size());
        while (Left > 0) {
            DWORD Written = 0;
            if (!WriteConsoleW(Handle, Units, Left, &Written, nullptr) || Written == 0)
                return;
            Units += Written;
            Left -= Written;
        }
        return;
    }
    // A file or a pipe: unbuffered already (and a flush of a pipe would wait
    // for its reader).
    const QByteArray Bytes = Lines.toUtf8();
    const char* Data = Bytes.constData();
    DWORD Left = DWORD(Bytes.size());
    while (Left > 0) {
        DWORD Written = 0;
        if (!WriteFile(Handle, Data, Left, &Written, nullptr) || Written == 0)
            return;
        Data += Written;
        Left -= Written;
    }
}

} // namespace

void WriteStandardOutput(const QString& Text)
{
    WriteTo(STD_OUTPUT_HANDLE, Text);
}

void WriteStandardError(const QString& Text)
{
    WriteTo(STD_ERROR_HANDLE, Text);
}
