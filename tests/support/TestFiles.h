// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Reading, writing and inspecting files and folders in tests, without the
// code under test. The parts with Qt alone, which the tests built for
// Windows use too, are in FileContents.h.

#include "support/FileContents.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

inline bool ChangeMode(const QString& Path, mode_t Mode)
{
    return ::chmod(QFile::encodeName(Path).constData(), Mode) == 0;
}

// The permission bits, or all bits set when there is no such file.
inline mode_t ModeOf(const QString& FileName)
{
    struct stat Info;
    if (::stat(QFile::encodeName(FileName).constData(), &Info) != 0)
        return mode_t(-1);
    return Info.st_mode & 07777;
}

// The names in Folder as the system gives them, bytes that are not valid
// UTF-8 included (QDir shows those as U+FFFD, and cannot remove them).
inline QList<QByteArray> NativeEntries(const QByteArray& Folder)
{
    QList<QByteArray> Names;
    DIR* Dir = ::opendir(Folder.constData());
    if (Dir == nullptr)
        return Names;
    while (const dirent* Entry = ::readdir(Dir)) {
        const QByteArray Name(Entry->d_name);
        if (Name != "." && Name != "..")
            Names << Name;
    }
    ::closedir(Dir);
    std::sort(Names.begin(), Names.end());
    return Names;
}

// ReadAll and WriteAll for a name given as the system's bytes.
inline QByteArray ReadAllNative(const QByteArray& FileName)
{
    QFile File;
    const int Fd = ::open(FileName.constData(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0 || !File.open(Fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (Fd >= 0)
            ::close(Fd);
        return Unreadable;
    }
    return File.readAll();
}

inline bool WriteAllNative(const QByteArray& FileName, const QByteArray& Bytes)
{
    QFile File;
    const int Fd = ::open(FileName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (Fd < 0 || !File.open(Fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        if (Fd >= 0)
            ::close(Fd);
        return false;
    }
    return File.write(Bytes) == Bytes.size();
}

// Runs Action when the scope ends, also when a failed check leaves the test
// early: for files a QTemporaryDir cannot remove by itself.
class TAtScopeExit
{
public:
    explicit TAtScopeExit(std::function<void()> Action) : FAction(std::move(Action)) {}
    ~TAtScopeExit() { FAction(); }
    TAtScopeExit(const TAtScopeExit&) = delete;
    TAtScopeExit& operator=(const TAtScopeExit&) = delete;

private:
    std::function<void()> FAction;
};

// The umask for the life of the object.
class TScopedUmask
{
public:
    explicit TScopedUmask(mode_t Mask) : FOld(::umask(Mask)) {}
    ~TScopedUmask() { ::umask(FOld); }
    TScopedUmask(const TScopedUmask&) = delete;
    TScopedUmask& operator=(const TScopedUmask&) = delete;

private:
    mode_t FOld;
};
