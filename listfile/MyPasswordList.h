// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "encoding/MyTextEncoding.h"
#include "platform/KestrixCoreExport.h"
#include "platform/NativeFileName.h"

#include <QByteArrayView>
#include <QString>

// ASCII, UTF-8 and the two UTF-16 forms encode each character on its own and
// cannot fail: a list in one of them is encoded as it is written, this many
// code units at a time (one fewer where a surrogate pair would be split).
constexpr qsizetype PasswordListPieceUnits = qsizetype(64) * 1024;

// Writes a password list file: the encoding's byte-order mark, then Text in
// that encoding, nothing after it. A regular file is replaced whole through
// a new file beside it, so that a failed or killed write leaves the old file
// as it was, and one that cannot be replaced (its folder may not be written)
// is refused, never written over; a FIFO or device is written into, and a
// name of one of the process's own descriptors (/dev/stdout) is written
// through that descriptor. A new file is readable
// and writable by its owner only; a replaced file of the writer's own keeps
// its mode, one of another user's becomes the writer's, for the owner only.
// EFCreateError when the file cannot be created, may not be written or cannot
// be replaced, EWriteError (naming the file and the reason) when the bytes
// cannot all be written.
KESTRIX_CORE_EXPORT void WritePasswordListFile(const TNativeFileName& FileName, const QString& Text,
                                               TTextEncoding Encoding);
void WritePasswordListFile(const QString& FileName, const QString& Text, TTextEncoding Encoding);
// The same with the text as ASCII bytes (none of them above 0x7F), as a batch
// that is all ASCII is held: in ASCII and UTF-8, where such a text is encoded
// as these very bytes, they are written as they lie after the mark, without
// a copy; any other encoding encodes the text they stand for.
KESTRIX_CORE_EXPORT void WriteAsciiPasswordListFile(const TNativeFileName& FileName,
                                                    QByteArrayView AsciiText,
                                                    TTextEncoding Encoding);
// The same with the encoding given by its display name (see EncodingFromName).
KESTRIX_CORE_EXPORT void WritePasswordListFile(const QString& FileName, const QString& Text,
                                               const QString& EncodingName);
