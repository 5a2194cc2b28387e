// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/SystemError.h"

#include <windows.h>

QString SystemErrorText(int ErrorNumber)
{
    wchar_t* Buffer = nullptr;
    const DWORD Length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, DWORD(ErrorNumber), 0, reinterpret_cast<LPWSTR>(&Buffer), 0, nullptr);
    QString Text = Length > 0 ? QString::fromWCharArray(Buffer, qsizetype(Length)) : QString();
    LocalFree(Buffer);
    qsizetype N = Text.size();
    while (N > 0 && (Text.at(N - 1).unicode() <= 32 || Text.at(N - 1) == u'.'))
        --N;
    Text.truncate(N);
    return Text;
}
