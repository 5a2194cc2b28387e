#pragma once

#include "encoding/MyTextEncoding.h"

#include <QString>

// Writes a password list file: the encoding's byte-order mark, then Text in
// that encoding, nothing after it. An existing file is truncated and keeps its
// permissions; a new one is readable and writable by its owner only.
// EFCreateError when the file cannot be created, EWriteError when the bytes
// cannot all be written.
void WritePasswordListFile(const QString& FileName, const QString& Text, TTextEncoding Encoding);
// The same with the encoding given by its display name (see EncodingFromName).
void WritePasswordListFile(const QString& FileName, const QString& Text,
                           const QString& EncodingName);
