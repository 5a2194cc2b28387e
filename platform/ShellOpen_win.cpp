// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/ShellOpen.h"

#include <windows.h>

#include <shellapi.h>

int ShellOpen(const QString& Target, std::chrono::milliseconds Wait, TShellChild* StillRunning)
{
    Q_UNUSED(Wait);
    Q_UNUSED(StillRunning);
    // No owner window, the default verb, no parameters, no working directory:
    // a relative name is taken against the current directory.
    const std::wstring Name = Target.toStdWString();
    const HINSTANCE Result =
        ShellExecuteW(nullptr, nullptr, Name.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    const auto Number = reinterpret_cast<INT_PTR>(Result);
    if (Number > 32)
        return 0;
    // 0 is the shell's "out of memory or resources", which the error number
    // of the same meaning names.
    return Number == 0 ? ERROR_NOT_ENOUGH_MEMORY : int(Number);
}

bool IsNoProgramToOpen(int ErrorNumber)
{
    return ErrorNumber == SE_ERR_NOASSOC || ErrorNumber == SE_ERR_ASSOCINCOMPLETE;
}

QString ShellOpenerName()
{
    return QStringLiteral("ShellExecuteW");
}

bool ReapShellChild(TShellChild& Child)
{
    Child = TShellChild{};
    return true;
}
