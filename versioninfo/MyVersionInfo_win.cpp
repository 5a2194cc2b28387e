// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The version of a Windows executable: the fixed file-information block of
// its version resource.

#include "versioninfo/MyVersionInfo.h"

#include <windows.h>

#include <vector>

bool ReadFileVersion(const TNativeFileName& FileName, TFileVersion& Version)
{
    Version = TFileVersion();
    const QString Text = FileName.Text();
    if (Text.isEmpty() || Text.contains(QChar(u'\0')))
        return false;
    const std::wstring Name = Text.toStdWString();
    DWORD Handle = 0;
    const DWORD Size = GetFileVersionInfoSizeW(Name.c_str(), &Handle);
    if (Size == 0)
        return false;
    // The buffer goes on every way out, an exception included.
    std::vector<unsigned char> Buffer(Size);
    if (!GetFileVersionInfoW(Name.c_str(), 0, Size, Buffer.data()))
        return false;
    void* Block = nullptr;
    UINT Length = 0;
    if (!VerQueryValueW(Buffer.data(), L"\\", &Block, &Length) || Block == nullptr)
        return false;
    // The length the query gives is not examined.
    const auto* Info = static_cast<const VS_FIXEDFILEINFO*>(Block);
    Version.Major = HIWORD(Info->dwFileVersionMS);
    Version.Minor = LOWORD(Info->dwFileVersionMS);
    Version.Release = HIWORD(Info->dwFileVersionLS);
    Version.Build = LOWORD(Info->dwFileVersionLS);
    return true;
}
