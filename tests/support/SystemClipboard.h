// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The system clipboard as another program sees it. On Linux that is Qt's
// clipboard; on Windows the Win32 clipboard itself, which the program writes
// directly and which the offscreen platform of the window tests never sees.

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

#ifdef Q_OS_WIN
#include <windows.h>

#include <cstring>
#endif

namespace SystemClipboard {

inline QString Text()
{
#ifdef Q_OS_WIN
    QString Result;
    if (!OpenClipboard(nullptr))
        return Result;
    if (HANDLE Data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* Units = static_cast<const char16_t*>(GlobalLock(Data))) {
            Result = QString::fromUtf16(Units);
            GlobalUnlock(Data);
        }
    }
    CloseClipboard();
    return Result;
#else
    return QGuiApplication::clipboard()->text();
#endif
}

inline void SetText(const QString& Text)
{
#ifdef Q_OS_WIN
    if (!OpenClipboard(nullptr))
        return;
    EmptyClipboard();
    const std::size_t Size = (std::size_t(Text.size()) + 1) * sizeof(char16_t);
    if (HGLOBAL Memory = GlobalAlloc(GMEM_MOVEABLE, Size)) {
        std::memcpy(GlobalLock(Memory), Text.utf16(), Size);
        GlobalUnlock(Memory);
        if (!SetClipboardData(CF_UNICODETEXT, Memory))
            GlobalFree(Memory);
    }
    CloseClipboard();
#else
    QGuiApplication::clipboard()->setText(Text);
#endif
}

} // namespace SystemClipboard
