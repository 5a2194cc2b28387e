// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/WholeFile.h"

#include "platform/FileDescriptor.h"

#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TFileResult Failure(TFileResult::TStep Step, int Error)
{
    return {Step, Error};
}

// Waits for the lock. A file system without locks is read and written
// without one rather than not at all.
void Lock(const TFileDescriptor& Fd, int Operation)
{
    while (::flock(Fd.Get(), Operation) != 0 && errno == EINTR) {
    }
}

// The file a chain of symbolic links at Path ends at; Path itself when it is
// no link. A link that points nowhere gives the name it points to, so that
// the file is created there. ELOOP for a chain that does not end.
int FollowLinks(QByteArray Path, QByteArray& Target)
{
    for (int Hop = 0; Hop < 40; ++Hop) {
        struct stat Info;
        if (::lstat(Path.constData(), &Info) != 0 || !S_ISLNK(Info.st_mode)) {
            Target = Path;
            return 0;
        }
        QByteArray Link(Info.st_size > 0 ? qsizetype(Info.st_size) + 1 : PATH_MAX,
                        Qt::Uninitialized);
        ssize_t Length;
        while ((Length = ::readlink(Path.constData(), Link.data(), size_t(Link.size()))) >=
               Link.size())
            Link.resize(Link.size() * 2);
        if (Length < 0) {
            Target = Path;
            return 0;
        }
        Link.truncate(Length);
        if (Link.startsWith('/'))
            Path = Link;
        else
            Path = Path.left(Path.lastIndexOf('/') + 1) + Link;
    }
    return ELOOP;
}

QByteArray NameBeside(const QByteArray& Target)
{
    static const char Digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    const qsizetype Slash = Target.lastIndexOf('/');
    // ".name.xxxxxxxx" must stay within the longest file name, 255 bytes.
    QByteArray Name = Target.left(Slash + 1) + '.' + Target.mid(Slash + 1).left(245) + '.';
    for (int I = 0; I < 8; ++I)
        Name += Digits[QRandomGenerator::global()->bounded(36)];
    return Name;
}

// A new file beside the target that is removed again unless it was put in
// place.
class TFileBeside
{
public:
    ~TFileBeside()
    {
        if (!FName.isEmpty())
            ::unlink(FName.constData());
    }

    // 0, or the errno of the last attempt.
    int Create(const QByteArray& Target, unsigned Mode)
    {
        for (int Attempt = 0; Attempt < 100; ++Attempt) {
            const QByteArray Name = NameBeside(Target);
            const int Fd =
                ::open(Name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode_t(Mode));
            if (Fd >= 0) {
                FFd = TFileDescriptor(Fd);
                FName = Name;
                return 0;
            }
            if (errno != EEXIST)
                return errno;
        }
        return EEXIST;
    }

    TFileDescriptor& Fd() { return FFd; }

    int RenameTo(const QByteArray& Target)
    {
        if (::rename(FName.constData(), Target.constData()) != 0)
            return errno;
        FName.clear();
        return 0;
    }

private:
    QByteArray FName;
    TFileDescriptor FFd;
};

// Writes into the existing file itself.
TFileResult WriteInPlace(const QByteArray& Path, bool Regular, QByteArrayView Content,
                         const TReplaceRules& Rules)
{
    int Flags = O_WRONLY | O_CLOEXEC | O_NOCTTY;
    const bool WithoutWaiting = !Regular && Rules.OpenWithoutWaiting;
    if (WithoutWaiting)
        Flags |= O_NONBLOCK;
    TFileDescriptor Fd(::open(Path.constData(), Flags));
    if (!Fd.IsOpen())
        return Failure(TFileResult::Open, errno);
    // Once open, writes wait as usual.
    if (WithoutWaiting)
        ::fcntl(Fd.Get(), F_SETFL, ::fcntl(Fd.Get(), F_GETFL) & ~O_NONBLOCK);
    // Another process writing in place at the same time, or reading, must
    // never meet half of this content.
    if (Regular)
        Lock(Fd, LOCK_EX);
    // Overwriting first and cutting off the rest afterwards needs no new
    // disk space for the part the old file already had.
    int Error = WriteAllBytes(Fd.Get(), Content);
    if (Error == 0 && Regular && ::ftruncate(Fd.Get(), off_t(Content.size())) != 0)
        Error = errno;
    if (Error == 0 && Regular && ::fsync(Fd.Get()) != 0)
        Error = errno;
    const int CloseError = Fd.Close();
    if (Error == 0)
        Error = CloseError;
    return Error == 0 ? TFileResult() : Failure(TFileResult::Write, Error);
}

} // namespace

TFileResult ReadWholeFileContent(const TNativeFileName& FileName, qsizetype MaxSize,
                                 QByteArray& Content, bool& Exists)
{
    Exists = false;
    Content.clear();
    const QByteArray& Path = FileName.Bytes();
    // A name with a NUL in it would name another file (the part before it).
    if (Path.contains('\0'))
        return Failure(TFileResult::Open, EINVAL);
    // O_NONBLOCK: a FIFO at the name must not hang the caller.
    TFileDescriptor Fd(::open(Path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!Fd.IsOpen()) {
        if (errno == ENOENT || errno == ENOTDIR)
            return {};
        return Failure(TFileResult::Open, errno);
    }
    Exists = true;
    struct stat Info;
    if (::fstat(Fd.Get(), &Info) == 0 && S_ISREG(Info.st_mode)) {
        Lock(Fd, LOCK_SH);
        // The size as it is under the lock.
        if (::fstat(Fd.Get(), &Info) == 0) {
            if (Info.st_size > MaxSize)
                return Failure(TFileResult::Open, EFBIG);
            Content.reserve(qsizetype(Info.st_size) + 1);
        }
    }
    constexpr qsizetype Chunk = 64 * 1024;
    for (;;) {
        const qsizetype Have = Content.size();
        // One byte past the limit tells a file that is too long; reading
        // within the capacity reserved for a regular file never copies it.
        qsizetype Want = MaxSize - Have < Chunk ? MaxSize - Have + 1 : Chunk;
        if (Content.capacity() > Have)
            Want = qMin(Want, Content.capacity() - Have);
        Content.resize(Have + Want);
        const ssize_t Got = ::read(Fd.Get(), Content.data() + Have, size_t(Want));
        Content.resize(Have + qMax<ssize_t>(Got, 0));
        if (Got > 0) {
            if (Content.size() > MaxSize)
                return Failure(TFileResult::Open, EFBIG);
            continue;
        }
        if (Got == 0)
            return {};
        if (errno != EINTR)
            return Failure(TFileResult::Open, errno);
    }
}

TFileResult ReplaceWholeFileContent(const TNativeFileName& FileName, QByteArrayView Content,
                                    const TReplaceRules& Rules)
{
    const QByteArray& Named = FileName.Bytes();
    if (Named.isEmpty())
        return Failure(TFileResult::Open, ENOENT);
    if (Named.contains('\0'))
        return Failure(TFileResult::Open, EINVAL);

    struct stat Old;
    const bool Exists = ::stat(Named.constData(), &Old) == 0;
    if (!Exists && errno != ENOENT)
        return Failure(TFileResult::Open, errno);
    if (Exists) {
        if (S_ISDIR(Old.st_mode))
            return Failure(TFileResult::Open, EISDIR);
        // A rename would replace a file that may not be written as well.
        if (::faccessat(AT_FDCWD, Named.constData(), W_OK, AT_EACCESS) != 0)
            return Failure(TFileResult::Open, errno);
        if (Rules.RefuseReadOnly && (Old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            return Failure(TFileResult::Open, EACCES);
        if (!S_ISREG(Old.st_mode))
            return WriteInPlace(Named, false, Content, Rules);
    }

    QByteArray Target;
    if (const int Error = FollowLinks(Named, Target))
        return Failure(TFileResult::Open, Error);
    if (Exists && Target != Named) {
        // A link that is no path to the file (/proc/self/fd/N of a file
        // deleted since) leaves no folder to replace it in.
        struct stat Found;
        if (::stat(Target.constData(), &Found) != 0 || Found.st_dev != Old.st_dev ||
            Found.st_ino != Old.st_ino)
            return WriteInPlace(Named, true, Content, Rules);
    }

    TFileBeside New;
    if (const int Error = New.Create(Target, Rules.NewFileMode)) {
        if (Exists && (Error == EACCES || Error == EPERM)) {
            // Written into, a file of another user would hand that user the
            // content; root, who can read every file anyway, is no such user.
            if (!Rules.KeepOthersOwnership && Old.st_uid != ::geteuid() && Old.st_uid != 0)
                return Failure(TFileResult::Open, Error);
            return WriteInPlace(Named, true, Content, Rules);
        }
        return Failure(TFileResult::Open, Error);
    }
    const int Fd = New.Fd().Get();
    if (Exists) {
        const bool Own = Old.st_uid == ::geteuid();
        if (Own || Rules.KeepOthersOwnership) {
            // The owner first: changing it clears the set-user-ID bits.
            if ((!Own || Old.st_gid != ::getegid()) && ::fchown(Fd, Old.st_uid, Old.st_gid) != 0) {
                // Only root may give a file away; it then stays the writer's.
            }
            ::fchmod(Fd, Old.st_mode & 07777);
        }
    }
    int Error = WriteAllBytes(Fd, Content);
    if (Error == 0 && ::fsync(Fd) != 0)
        Error = errno;
    const int CloseError = New.Fd().Close();
    if (Error == 0)
        Error = CloseError;
    if (Error != 0)
        return Failure(TFileResult::Write, Error);
    if (const int RenameError = New.RenameTo(Target))
        return Failure(TFileResult::Open, RenameError);
    return {};
}
