// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/NativeFileName.h"

#include <QByteArray>
#include <QByteArrayView>

#include <functional>

// Reading a file whole and replacing a file's content as a whole. The
// functions report what failed; the callers turn that into the program's
// errors.

struct TFileResult
{
    enum TStep
    {
        Done,
        Open,  // the file could not be opened, created or put in place
        Write, // the bytes could not all be written and flushed
        // An existing regular file that may be written, but no new file can
        // be made beside it (Error says why): it is left untouched, since
        // writing over it could leave it damaged.
        NoReplace,
    };
    TStep Failed = Done;
    int Error = 0; // errno of the failure

    bool IsDone() const { return Failed == Done; }
};

// Reads the whole named file into Content. Exists is false when there is no
// file at the name (nothing else is then done). A FIFO or device is opened
// without waiting for a writer. A regular file is read under a shared lock,
// so that a writer working in place (which holds the exclusive one) is never
// seen half way. A file longer than MaxSize fails with EFBIG, without being
// read further. Running out of memory throws std::bad_alloc; the file is
// closed on that way out as on every other.
TFileResult ReadWholeFileContent(const TNativeFileName& FileName, qsizetype MaxSize,
                                 QByteArray& Content, bool& Exists);

// How ReplaceWholeFileContent treats an existing file and a new one.
struct TReplaceRules
{
    // The permission bits of a new file, before the umask.
    unsigned NewFileMode = 0666;
    // An existing file of another user: true keeps its owner (where the
    // system lets the writer give a file away) and its mode; false makes the
    // replacement the writer's own, with NewFileMode. The writer's own file
    // always keeps its mode.
    bool KeepOthersOwnership = true;
    // Refuse an existing file whose mode has no write bit at all, even where
    // the writer could write it anyway (root).
    bool RefuseReadOnly = false;
    // Open a FIFO or device without waiting for a reader (ENXIO without one).
    bool OpenWithoutWaiting = false;
};

// Makes Content the whole content of the named file. A regular file is
// replaced the safe way: the content goes to a new file beside it, is flushed
// and renamed over the old one, so that on any failure the old file stays
// whole and nothing is left beside it. On Linux that new file has no name
// until it is complete (O_TMPFILE), so a process killed on the way leaves
// nothing behind; where the file system has no such files, it is a hidden
// file readable by its owner only. A symbolic link is followed: the file it
// names is replaced, in that file's folder, and the link stays. A regular
// file that cannot be replaced (no new file can be made in its folder) is
// never written over: NoReplace. A FIFO or device is written into, never
// renamed over. A name of one of the process's own descriptors (/dev/stdout,
// /dev/fd/N, /proc/self/fd/N) is written through that descriptor as it
// stands: at its offset, appending where it appends, and never closed. An
// existing file the writer may not write is refused.
TFileResult ReplaceWholeFileContent(const TNativeFileName& FileName, QByteArrayView Content,
                                    const TReplaceRules& Rules);

// The content of a file handed out in pieces, so that a large one need not
// lie in memory whole: each call gives the next piece, valid until the next
// call, and an empty piece ends the content. FromStart asks for the first
// piece (again: a replace that fails late on one way writes the content
// once more on another).
using TContentPieces = std::function<QByteArrayView(bool FromStart)>;

// ReplaceWholeFileContent with the content in pieces, written in turn: the
// same steps, the same promises. The pieces are asked for once the new file
// is open, so they must not fail.
TFileResult ReplaceWholeFileContent(const TNativeFileName& FileName,
                                    const TContentPieces& NextPiece, const TReplaceRules& Rules);

// Tests only, on Linux: false makes the new file beside the target a named
// one from the start, as on a file system without O_TMPFILE.
void SetUnnamedTemporaryFilesForTesting(bool Allowed);
