// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/WholeFile.h"

#include "platform/ChunkedRead.h"
#include "platform/FileDescriptor.h"

#include <QRandomGenerator>

#include <algorithm>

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

// The folder part of a path: "." for a bare name, "/" for a name in the root.
QByteArray FolderOf(const QByteArray& Path)
{
    const qsizetype Slash = Path.lastIndexOf('/');
    if (Slash < 0)
        return QByteArrayLiteral(".");
    return Slash == 0 ? QByteArrayLiteral("/") : Path.left(Slash);
}

QByteArray RealPath(const QByteArray& Path)
{
    char Real[PATH_MAX];
    return ::realpath(Path.constData(), Real) != nullptr ? QByteArray(Real) : QByteArray();
}

// A descriptor number as /proc lists it: decimal, no leading zero.
bool IsDescriptorNumber(const QByteArray& Name)
{
    if (Name.isEmpty() || Name.size() > 9 || (Name.size() > 1 && Name.startsWith('0')))
        return false;
    return std::all_of(Name.begin(), Name.end(), [](char C) { return C >= '0' && C <= '9'; });
}

// The descriptor of this process that Named denotes, directly or through
// links: /dev/stdout, /dev/fd/N, /proc/self/fd/N, /proc/thread-self/fd/N. The
// link behind such a name leads to the file the descriptor has open, but
// opening that anew would start at its beginning, not append where the
// descriptor appends, and renaming over it would replace the file a shell
// opened for us. -1 for any other name.
int OwnDescriptorOf(const QByteArray& Named)
{
    QByteArray Path = Named;
    QByteArray Folders[2]; // computed on the first number met
    bool HaveFolders = false;
    for (int Hop = 0; Hop < 40; ++Hop) {
        const QByteArray Folder = FolderOf(Path);
        const QByteArray Name = Path.mid(Path.lastIndexOf('/') + 1);
        if (IsDescriptorNumber(Name)) {
            if (!HaveFolders) {
                // Through /proc itself, so that a /proc of another PID
                // namespace still matches itself.
                Folders[0] = RealPath(QByteArrayLiteral("/proc/self/fd"));
                Folders[1] = RealPath(QByteArrayLiteral("/proc/thread-self/fd"));
                HaveFolders = true;
            }
            const QByteArray Real = RealPath(Folder);
            if (!Real.isEmpty() && (Real == Folders[0] || Real == Folders[1]))
                return Name.toInt();
        }
        char Link[PATH_MAX];
        const ssize_t Length = ::readlink(Path.constData(), Link, sizeof Link);
        if (Length <= 0 || Length >= qsizetype(sizeof Link))
            return -1;
        const QByteArray Text(Link, Length);
        Path = Text.startsWith('/') ? Text : Folder + '/' + Text;
    }
    return -1;
}

bool GUnnamedAllowed = true;

QByteArray NameBeside(const QByteArray& Target)
{
    static const char Digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    const qsizetype Slash = Target.lastIndexOf('/');
    // ".name.xxxxxxxx" must stay within the longest file name, 255 bytes.
    QByteArray Name = Target.left(Slash + 1) + '.' + Target.mid(Slash + 1).left(245) + '.';
    // From the system generator itself: the global one would first seed its
    // whole state from it (2.5 KB, through the CPU's slow RDSEED), for 8
    // letters once a run.
    for (int I = 0; I < 8; ++I)
        Name += Digits[QRandomGenerator::system()->bounded(36)];
    return Name;
}

// Writes every piece in turn: 0, or the errno of the first failure.
int WriteAllPieces(int Fd, const TContentPieces& NextPiece)
{
    for (QByteArrayView Piece = NextPiece(true); !Piece.isEmpty(); Piece = NextPiece(false)) {
        if (const int Error = WriteAllBytes(Fd, Piece))
            return Error;
    }
    return 0;
}

// The new file that takes the target's place: unnamed until it is complete
// where the file system allows it, else a hidden file beside the target.
// Whatever name it got is removed again unless it was put in place.
class TFileBeside
{
public:
    ~TFileBeside()
    {
        if (!FName.isEmpty())
            ::unlink(FName.constData());
    }

    // An unnamed file in Folder: 0, or the errno (EOPNOTSUPP and the like
    // where the file system has none).
    int CreateUnnamed(const QByteArray& Folder, unsigned Mode)
    {
        const int Fd = ::open(Folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode_t(Mode));
        if (Fd < 0)
            return errno;
        FFd = TFileDescriptor(Fd);
        FUnnamed = true;
        return 0;
    }

    // A hidden file beside Target, for its owner alone until the content is
    // complete: 0, or the errno of the last attempt.
    int CreateNamed(const QByteArray& Target)
    {
        for (int Attempt = 0; Attempt < 100; ++Attempt) {
            const QByteArray Name = NameBeside(Target);
            const int Fd = ::open(Name.constData(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (Fd >= 0) {
                FFd = TFileDescriptor(Fd);
                FName = Name;
                FUnnamed = false;
                return 0;
            }
            if (errno != EEXIST)
                return errno;
        }
        return EEXIST;
    }

    bool IsUnnamed() const { return FUnnamed; }
    TFileDescriptor& Fd() { return FFd; }

    // Gives the complete unnamed file the name Name: 0, or an errno
    // (EEXIST when Name is taken).
    int Link(const QByteArray& Name)
    {
        // AT_EMPTY_PATH needs a capability on older kernels; the /proc link
        // works for everyone where /proc is mounted.
        if (::linkat(FFd.Get(), "", AT_FDCWD, Name.constData(), AT_EMPTY_PATH) != 0) {
            if (errno == EEXIST)
                return EEXIST;
            const QByteArray Proc = "/proc/self/fd/" + QByteArray::number(FFd.Get());
            if (::linkat(AT_FDCWD, Proc.constData(), AT_FDCWD, Name.constData(),
                         AT_SYMLINK_FOLLOW) != 0)
                return errno;
        }
        FName = Name;
        return 0;
    }

    // Links the unnamed file to a fresh hidden name beside Target.
    int LinkBeside(const QByteArray& Target)
    {
        for (int Attempt = 0; Attempt < 100; ++Attempt) {
            const int Error = Link(NameBeside(Target));
            if (Error != EEXIST)
                return Error;
        }
        return EEXIST;
    }

    // The name is now the target's: nothing to remove any more.
    void Keep() { FName.clear(); }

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
    bool FUnnamed = false;
};

// Writes into an existing FIFO or device (never a regular file).
TFileResult WriteIntoDevice(const QByteArray& Path, const TContentPieces& NextPiece,
                            const TReplaceRules& Rules)
{
    int Flags = O_WRONLY | O_CLOEXEC | O_NOCTTY;
    if (Rules.OpenWithoutWaiting)
        Flags |= O_NONBLOCK;
    TFileDescriptor Fd(::open(Path.constData(), Flags));
    if (!Fd.IsOpen())
        return Failure(TFileResult::Open, errno);
    // Once open, writes wait as usual.
    if (Rules.OpenWithoutWaiting)
        ::fcntl(Fd.Get(), F_SETFL, ::fcntl(Fd.Get(), F_GETFL) & ~O_NONBLOCK);
    int Error = WriteAllPieces(Fd.Get(), NextPiece);
    const int CloseError = Fd.Close();
    if (Error == 0)
        Error = CloseError;
    return Error == 0 ? TFileResult() : Failure(TFileResult::Write, Error);
}

// Writes through one of the process's own descriptors, as it stands: at its
// offset (appending where it was opened to append), not truncated, not
// closed.
TFileResult WriteThroughDescriptor(int Fd, const TContentPieces& NextPiece)
{
    const int Flags = ::fcntl(Fd, F_GETFL);
    if (Flags < 0)
        return Failure(TFileResult::Open, errno);
    if ((Flags & O_ACCMODE) == O_RDONLY)
        return Failure(TFileResult::Open, EBADF);
    const int Error = WriteAllPieces(Fd, NextPiece);
    return Error == 0 ? TFileResult() : Failure(TFileResult::Write, Error);
}

// The new file's owner and mode before it takes the place of Old (when
// there is an old file): see TReplaceRules.
void TakeOverOwnership(int Fd, const struct stat* Old, const TReplaceRules& Rules, mode_t NewMode)
{
    if (Old == nullptr) {
        ::fchmod(Fd, NewMode);
        return;
    }
    const bool Own = Old->st_uid == ::geteuid();
    if (Own || Rules.KeepOthersOwnership) {
        // The owner first: changing it clears the set-user-ID bits.
        if ((!Own || Old->st_gid != ::getegid()) && ::fchown(Fd, Old->st_uid, Old->st_gid) != 0) {
            // Only root may give a file away; it then stays the writer's.
        }
        ::fchmod(Fd, Old->st_mode & 07777);
    } else {
        ::fchmod(Fd, NewMode);
    }
}

// The mode a new file gets: Mode under the process's umask.
mode_t UnderUmask(unsigned Mode)
{
    // The program writes files from one thread only; the mask is put back at once.
    const mode_t Mask = ::umask(077);
    ::umask(Mask);
    return mode_t(Mode) & ~Mask & 07777;
}

// The checks on an existing target before it is replaced: 0, or the errno
// that refuses it.
int RefusalOfExisting(const QByteArray& Named, const struct stat& Old, const TReplaceRules& Rules)
{
    if (S_ISDIR(Old.st_mode))
        return EISDIR;
    // A rename would replace a file that may not be written as well.
    if (::faccessat(AT_FDCWD, Named.constData(), W_OK, AT_EACCESS) != 0)
        return errno;
    if (Rules.RefuseReadOnly && (Old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return EACCES;
    return 0;
}

// The existing regular file itself, wherever links lead; empty where the name
// is no path to it (a /proc link to a file deleted since), which leaves no
// folder to replace it in.
QByteArray ExistingFileItself(const QByteArray& Named, const struct stat& Old)
{
    QByteArray Target = RealPath(Named);
    struct stat Found;
    if (Target.isEmpty() || ::stat(Target.constData(), &Found) != 0 || Found.st_dev != Old.st_dev ||
        Found.st_ino != Old.st_ino)
        return {};
    return Target;
}

// Opens the new file beside Target, unnamed where Unnamed allows it and the
// file system has such files: 0, or the errno.
int OpenFileBeside(TFileBeside& New, const QByteArray& Target, bool Unnamed, mode_t NewMode)
{
    const int Error = Unnamed ? New.CreateUnnamed(FolderOf(Target), NewMode) : EOPNOTSUPP;
    // A file system without unnamed files says so in one of these ways.
    if (Error == EOPNOTSUPP || Error == EISDIR || Error == EINVAL)
        return New.CreateNamed(Target);
    return Error;
}

// The written file takes over the old one's mode and owner and reaches the
// disk: 0, or the errno of the flush.
int TakeOverAndFlush(int Fd, const struct stat* Previous, const TReplaceRules& Rules,
                     mode_t NewMode)
{
    TakeOverOwnership(Fd, Previous, Rules, NewMode);
    return ::fsync(Fd) != 0 ? errno : 0;
}

// Gives the complete unnamed file a name: a new target's own at once
// (AtTarget), an existing one's a hidden name beside it, for the rename over
// it. 0, or the errno.
int LinkUnnamed(TFileBeside& New, const QByteArray& Target, bool Exists, bool& AtTarget)
{
    const int LinkError = Exists ? EEXIST : New.Link(Target);
    if (LinkError == 0) {
        New.Keep();
        AtTarget = true;
        return 0;
    }
    return LinkError == EEXIST ? New.LinkBeside(Target) : LinkError;
}

// A link failure that leaves a named file to try: neither a capability nor
// /proc to name the unnamed one by.
bool CanRetryNamed(int LinkError)
{
    return LinkError == ENOENT || LinkError == EPERM || LinkError == EACCES ||
           LinkError == EOPNOTSUPP;
}

// Closes the complete new file and renames it over Target unless it is there
// already.
TFileResult CloseAndRename(TFileBeside& New, const QByteArray& Target, bool AtTarget)
{
    if (const int CloseError = New.Fd().Close())
        return Failure(TFileResult::Write, CloseError);
    if (!AtTarget) {
        if (const int RenameError = New.RenameTo(Target))
            return Failure(TFileResult::Open, RenameError);
    }
    return {};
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
    int Error = 0;
    const TChunksRead Outcome = ReadInChunks(MaxSize, Content, [&](char* Buffer, qsizetype Want) {
        for (;;) {
            const ssize_t Got = ::read(Fd.Get(), Buffer, size_t(Want));
            if (Got >= 0 || errno != EINTR) {
                Error = Got < 0 ? errno : 0;
                return qsizetype(Got);
            }
        }
    });
    switch (Outcome) {
    case TChunksRead::End:
        return {};
    case TChunksRead::TooLong:
        return Failure(TFileResult::Open, EFBIG);
    case TChunksRead::Failed:
        break;
    }
    return Failure(TFileResult::Open, Error);
}

TFileResult ReplaceWholeFileContent(const TNativeFileName& FileName, QByteArrayView Content,
                                    const TReplaceRules& Rules)
{
    return ReplaceWholeFileContent(
        FileName, [&](bool FromStart) { return FromStart ? Content : QByteArrayView(); }, Rules);
}

TFileResult ReplaceWholeFileContent(const TNativeFileName& FileName,
                                    const TContentPieces& NextPiece, const TReplaceRules& Rules)
{
    const QByteArray& Named = FileName.Bytes();
    if (Named.isEmpty())
        return Failure(TFileResult::Open, ENOENT);
    if (Named.contains('\0'))
        return Failure(TFileResult::Open, EINVAL);

    if (const int Own = OwnDescriptorOf(Named); Own >= 0)
        return WriteThroughDescriptor(Own, NextPiece);

    struct stat Old;
    const bool Exists = ::stat(Named.constData(), &Old) == 0;
    if (!Exists && errno != ENOENT)
        return Failure(TFileResult::Open, errno);
    QByteArray Target;
    if (Exists) {
        if (const int Refusal = RefusalOfExisting(Named, Old, Rules))
            return Failure(TFileResult::Open, Refusal);
        if (!S_ISREG(Old.st_mode))
            return WriteIntoDevice(Named, NextPiece, Rules);
        Target = ExistingFileItself(Named, Old);
        if (Target.isEmpty())
            return Failure(TFileResult::NoReplace, ENOENT);
    } else if (const int Error = FollowLinks(Named, Target)) {
        return Failure(TFileResult::Open, Error);
    }

    const mode_t NewMode = UnderUmask(Rules.NewFileMode);
    const struct stat* Previous = Exists ? &Old : nullptr;
    for (bool Unnamed = GUnnamedAllowed;; Unnamed = false) {
        TFileBeside New;
        int Error = OpenFileBeside(New, Target, Unnamed, NewMode);
        if (Error != 0) {
            // The file could be written, but not replaced: writing over it
            // would leave it damaged on a full disk or a kill.
            if (Exists && (Error == EACCES || Error == EPERM))
                return Failure(TFileResult::NoReplace, Error);
            return Failure(TFileResult::Open, Error);
        }
        const int Fd = New.Fd().Get();
        bool AtTarget = false;
        Error = WriteAllPieces(Fd, NextPiece);
        if (Error == 0)
            Error = TakeOverAndFlush(Fd, Previous, Rules, NewMode);
        if (Error != 0)
            return Failure(TFileResult::Write, Error);

        if (New.IsUnnamed()) {
            if (const int LinkError = LinkUnnamed(New, Target, Exists, AtTarget)) {
                // Once more through a named file, where that may work.
                if (CanRetryNamed(LinkError))
                    continue;
                return Failure(TFileResult::Open, LinkError);
            }
        }
        return CloseAndRename(New, Target, AtTarget);
    }
}

#ifdef KESTRIX_TESTING
void SetUnnamedTemporaryFilesForTesting(bool Allowed)
{
    GUnnamedAllowed = Allowed;
}
#endif
