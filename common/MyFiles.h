// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/NativeFileName.h"
#include "platform/WholeFile.h"

#include <QByteArray>
#include <QByteArrayView>

// The whole-file operations of platform/WholeFile with the program's errors.
// The name is made absolute first (FullFileName), and the file operations
// and the messages both get that name.

// Reads the named file whole into Content; false when there is no file at
// the name. A file that is there but cannot be read, or is longer than
// MaxSize, raises EFOpenError.
bool ReadWholeFile(const TNativeFileName& FileName, qsizetype MaxSize, QByteArray& Content);

// Makes Content the whole content of the named file (ReplaceWholeFileContent).
// EFCreateError when the file cannot be created, opened or put in place, or
// could be written but not replaced safely (SCannotReplaceFile); EWriteError,
// naming the file and the system's reason, when the bytes cannot all be
// written. Whichever it is, an existing regular file is left as it was.
void WriteWholeFile(const TNativeFileName& FileName, QByteArrayView Content,
                    const TReplaceRules& Rules);
// The same with the content in pieces (TContentPieces).
void WriteWholeFile(const TNativeFileName& FileName, const TContentPieces& NextPiece,
                    const TReplaceRules& Rules);
