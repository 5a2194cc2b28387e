// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/KestrixCoreExport.h"
#include "platform/NativeFileName.h"

#include <QString>

#include <cstddef>
#include <cstdint>

// The executable's fixed file version: four 16-bit numbers, most significant first.
struct TFileVersion
{
    quint16 Major = 0;
    quint16 Minor = 0;
    quint16 Release = 0;
    quint16 Build = 0;

    friend bool operator==(const TFileVersion&, const TFileVersion&) = default;
};

// Reads the fixed file version of the named executable. On any failure returns
// false and leaves Version all zero. The platform file behind it knows the
// executable format (an ELF note here, the version resource on Windows).
bool ReadFileVersion(const TNativeFileName& FileName, TFileVersion& Version);
bool ReadFileVersion(const QString& FileName, TFileVersion& Version);

// The version of the running executable, read on the first call and cached for
// the rest of the process, a failed read (0.0.0.0) included.
TFileVersion GetApplicationVersion();

// The application version as display text: "1.3", "1.3.2", "1.3.0.7 Beta".
KESTRIX_CORE_EXPORT QString GetVersionString();

// Tests only: fills the cache as if the running executable held Version, so
// that GetApplicationVersion never reads the file.
void SetApplicationVersionForTesting(const TFileVersion& Version);

// The ELF parser itself, over the bytes of a whole file; used by
// ReadFileVersion and by the fuzz target. Same contract as ReadFileVersion.
// Linux only: a Windows executable carries a version resource instead.
bool ReadFileVersionFromBytes(const unsigned char* Data, std::size_t Size, TFileVersion& Version);
