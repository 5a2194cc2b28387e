// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/NativeFileName.h"

#include <windows.h>

#include <string>

// Windows names are UTF-16 throughout; they are kept as UTF-8, in which the
// separators and the period of an extension are the bytes they are on Linux.

TNativeFileName TNativeFileName::FromBytes(QByteArray Bytes)
{
    return TNativeFileName(std::move(Bytes));
}

TNativeFileName TNativeFileName::FromText(const QString& Text)
{
    return TNativeFileName(Text.toUtf8());
}

QString TNativeFileName::Text() const
{
    return QString::fromUtf8(FBytes);
}

std::filesystem::path TNativeFileName::FileSystemPath() const
{
    // From UTF-16: a narrow string would be taken in the ANSI code page.
    return std::filesystem::path(Text().toStdWString());
}

TNativeFileName FullFileName(const TNativeFileName& Name)
{
    const std::wstring Given = Name.Text().toStdWString();
    // A NUL inside would cut the name short; the call that gets it refuses it.
    if (Given.empty() || Given.find(L'\0') != std::wstring::npos)
        return Name;
    std::wstring Full(MAX_PATH, L'\0');
    for (int Attempt = 0; Attempt < 3; ++Attempt) {
        const DWORD Length =
            GetFullPathNameW(Given.c_str(), DWORD(Full.size()), Full.data(), nullptr);
        if (Length == 0)
            return Name;
        if (Length < Full.size()) {
            Full.resize(Length);
            return TNativeFileName::FromText(QString::fromStdWString(Full));
        }
        // Too short: Length is the size needed, its terminating NUL included.
        Full.assign(Length, L'\0');
    }
    return Name;
}
