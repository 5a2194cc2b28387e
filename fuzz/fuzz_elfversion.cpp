// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The ELF version reader over arbitrary bytes: any file may be named to
// ReadFileVersion, so no input may crash it, read outside it, or give a
// version together with false.

#include "versioninfo/MyVersionInfo.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    TFileVersion Version{1, 1, 1, 1};
    if (!ReadFileVersionFromBytes(Data, Size, Version) && !(Version == TFileVersion()))
        std::abort();
    return 0;
}
