// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Reading and writing whole files, and listing a folder, in tests, without
// the code under test, with Qt alone: the tests built for Windows use these
// too (TestFiles.h adds the POSIX ones).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

// What ReadAll gives for a file that cannot be read: no file a test writes.
inline const QByteArray Unreadable("<cannot read>");

inline QByteArray ReadAll(const QString& FileName)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        return Unreadable;
    return File.readAll();
}

inline bool WriteAll(const QString& FileName, const QByteArray& Bytes)
{
    QFile File(FileName);
    return File.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           File.write(Bytes) == Bytes.size();
}

// Every entry of Folder, hidden ones too, by name.
inline QStringList Entries(const QString& Folder)
{
    return QDir(Folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}
