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

// The name made absolute, as the system itself resolves it, once, before
// anything uses it. On Windows by GetFullPathNameW: against the current
// folder ("out.txt", "..\out.txt"), the current folder of another drive
// ("D:out.txt") or the current drive ("\out.txt"), without the trailing
// periods and spaces the system drops; a device ("NUL", "sub\NUL") comes
// back in the device namespace ("\\.\NUL"). Calls differ in how they take a
// relative name (Wine's ReplaceFileW fails on one with ERROR_DIRECTORY), so
// none is given one. A name the system cannot resolve is returned as it is,
// for the call to fail on. On Linux the name as given: the kernel resolves
// a relative name through the links on its way, which a name made absolute
// as text would not.
TNativeFileName FullFileName(const TNativeFileName& Name);
