#pragma once

// Reading, writing and inspecting files and folders in tests, without the
// code under test.

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <sys/stat.h>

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

// Every entry of Folder, hidden ones too, by name.
inline QStringList Entries(const QString& Folder)
{
    return QDir(Folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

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
