// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/KestrixCoreExport.h"

#include <QByteArray>
#include <QString>

#include <filesystem>

// A file name in the form the system takes it: on Linux the bytes, exactly
// as they came from the command line or /proc/self/exe; on Windows, whose
// names are text, the name in UTF-8. A name whose bytes are not valid in the
// locale's encoding still names its file; only Text(), for messages, shows
// such bytes as U+FFFD.
class TNativeFileName
{
public:
    TNativeFileName() = default;
    // The bytes as the system gave them.
    static TNativeFileName FromBytes(QByteArray Bytes);
    // A name that exists as text only (a dialog's choice, a test's path).
    static TNativeFileName FromText(const QString& Text);

    const QByteArray& Bytes() const { return FBytes; }
    KESTRIX_CORE_EXPORT QString Text() const;
    bool IsEmpty() const { return FBytes.isEmpty(); }
    // The name for std::filesystem: the bytes on Linux, the UTF-16 text on Windows.
    std::filesystem::path FileSystemPath() const;

    bool operator==(const TNativeFileName& Other) const = default;

private:
    explicit TNativeFileName(QByteArray Bytes) : FBytes(std::move(Bytes)) {}

    QByteArray FBytes;
};
