// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The loop that reads a file whole on every system, the system's read call
// given as Read.

#include <QByteArray>
#include <QtGlobal>

enum class TChunksRead
{
    End,     // the whole file is in Content
    TooLong, // the file holds more than MaxSize bytes
    Failed,  // Read failed; it keeps the system's reason
};

// Appends the file's bytes to Content with Read(Buffer, Size), which gives
// the number of bytes read, 0 at the end of the file, or -1 on failure. One
// byte past MaxSize is asked for to tell a file that is too long. Within the
// capacity that Content has reserved (for a file of known size) the reads
// never move Content, so the bytes are not copied on the way.
template <typename TRead>
TChunksRead ReadInChunks(qsizetype MaxSize, QByteArray& Content, TRead&& Read)
{
    constexpr qsizetype Chunk = qsizetype(64) * 1024;
    for (;;) {
        const qsizetype Have = Content.size();
        qsizetype Want = MaxSize - Have < Chunk ? MaxSize - Have + 1 : Chunk;
        if (Content.capacity() > Have)
            Want = qMin(Want, Content.capacity() - Have);
        Content.resize(Have + Want);
        const qsizetype Got = Read(Content.data() + Have, Want);
        Content.resize(Have + qMax<qsizetype>(Got, 0));
        if (Got < 0)
            return TChunksRead::Failed;
        if (Got == 0)
            return TChunksRead::End;
        if (Content.size() > MaxSize)
            return TChunksRead::TooLong;
    }
}
