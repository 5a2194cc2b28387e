// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The version of this build, kept in an ELF note of the executable where
// ReadFileVersion finds it (Linux has no version resource). readelf -n shows
// it as owner "Kestrix", type 1, with the four 16-bit numbers as its data.

#include "KestrixBuildConfig.h"

#include <cstdint>

namespace {

// "+ 0" gives 0 for a part that the project version leaves out.
constexpr std::uint32_t VersionParts[4] = {
    KESTRIX_VERSION_MAJOR + 0,
    KESTRIX_VERSION_MINOR + 0,
    KESTRIX_VERSION_RELEASE + 0,
    KESTRIX_VERSION_BUILD + 0,
};
static_assert(VersionParts[0] <= 0xffff && VersionParts[1] <= 0xffff && VersionParts[2] <= 0xffff &&
                  VersionParts[3] <= 0xffff,
              "each part of the project version must fit 16 bits");

// The layout of an ELF note: name and description sizes, type, the name with
// its terminating zero padded to 4 bytes, then the description.
struct TKestrixVersionNote
{
    std::uint32_t NameSize;
    std::uint32_t DescSize;
    std::uint32_t Type;
    char Name[8];
    std::uint16_t Version[4];
};
static_assert(sizeof(TKestrixVersionNote) == 28);

__attribute__((section(".note.kestrix.version"), used, aligned(4)))
const TKestrixVersionNote KestrixVersionNote = {
    8,
    8,
    1,
    {'K', 'e', 's', 't', 'r', 'i', 'x', '\0'},
    {std::uint16_t(VersionParts[0]), std::uint16_t(VersionParts[1]), std::uint16_t(VersionParts[2]),
     std::uint16_t(VersionParts[3])},
};

} // namespace
