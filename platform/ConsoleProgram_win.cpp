// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/ConsoleProgram.h"

#include <QString>

#include <windows.h>

// kestrix.exe and kestrix-cli.exe are linked from the same objects; only the
// subsystem in the executable's header tells them apart.
bool IsConsoleProgram()
{
    static const bool Console = [] {
        const auto* Base = reinterpret_cast<const unsigned char*>(GetModuleHandleW(nullptr));
        if (Base == nullptr)
            return false;
        const auto* Dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(Base);
        const auto* Headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(Base + Dos->e_lfanew);
        return Headers->OptionalHeader.Subsystem == IMAGE_SUBSYSTEM_WINDOWS_CUI;
    }();
    return Console;
}

TNativeFileName WindowProgramFileName(const TNativeFileName& Executable)
{
    static const QString Suffix = QStringLiteral("-cli.exe");
    const QString Name = Executable.Text();
    if (!IsConsoleProgram() || !Name.endsWith(Suffix, Qt::CaseInsensitive))
        return Executable;
    return TNativeFileName::FromText(Name.left(Name.size() - Suffix.size()) +
                                     QStringLiteral(".exe"));
}
