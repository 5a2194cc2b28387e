// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/ExecutablePath.h"

#include <QString>

#include <windows.h>

#include <vector>

TNativeFileName ReadExecutablePath(int& Error)
{
    Error = 0;
    // GetModuleFileNameW cuts a path that does not fit and says so only by
    // filling the buffer; grow it until the path fits, up to the 32767
    // characters of a long path.
    std::vector<wchar_t> Buffer(MAX_PATH);
    for (;;) {
        const DWORD Length = GetModuleFileNameW(nullptr, Buffer.data(), DWORD(Buffer.size()));
        if (Length == 0) {
            Error = int(GetLastError());
            return TNativeFileName();
        }
        if (Length < Buffer.size())
            return TNativeFileName::FromText(
                QString::fromWCharArray(Buffer.data(), qsizetype(Length)));
        if (Buffer.size() > 32768) {
            Error = ERROR_INSUFFICIENT_BUFFER;
            return TNativeFileName();
        }
        Buffer.resize(Buffer.size() * 2);
    }
}
