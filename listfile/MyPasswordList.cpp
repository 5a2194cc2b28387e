// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "listfile/MyPasswordList.h"

#include "common/MyFiles.h"

#include <algorithm>

namespace {

// A new list is its owner's alone. A list that replaces someone else's file
// becomes the writer's, with that mode too, so that a file planted in a
// shared folder never hands the passwords to the one who planted it.
const TReplaceRules PasswordListFileRules{
    .NewFileMode = 0600,
    .KeepOthersOwnership = false,
};

bool EncodedInPieces(TTextEncoding Encoding)
{
    switch (Encoding) {
    case TTextEncoding::Ascii:
    case TTextEncoding::Utf8:
    case TTextEncoding::Unicode:
    case TTextEncoding::BigEndianUnicode:
        return true;
    case TTextEncoding::Ansi: // a character set with shift states, or one that can refuse
    case TTextEncoding::Utf7: // shift states
        break;
    }
    return false;
}

// The mark and then the bytes, each a piece of its own: no copy joins them.
// The bytes must stay as they are until the write is done, for a replace
// that fails late one way starts again from the first piece on another.
void WriteMarkAndBytes(const TNativeFileName& FileName, const QByteArray& Mark,
                       QByteArrayView Bytes)
{
    int Next = 0;
    WriteWholeFile(
        FileName,
        [&](bool FromStart) -> QByteArrayView {
            if (FromStart)
                Next = Mark.isEmpty() ? 1 : 0;
            switch (Next++) {
            case 0:
                return Mark;
            case 1:
                return Bytes;
            default:
                return {};
            }
        },
        PasswordListFileRules);
}

} // namespace

void WritePasswordListFile(const TNativeFileName& FileName, const QString& Text,
                           TTextEncoding Encoding)
{
    // The mark goes first as a piece of its own, without a copy of the text
    // to join them.
    const QByteArray Mark = ByteOrderMark(Encoding);
    if (!EncodedInPieces(Encoding)) {
        // Converted before the file is touched, so that nothing is replaced
        // for a text that could not be written anyway.
        WriteMarkAndBytes(FileName, Mark, EncodeText(Text, Encoding));
        return;
    }

    // The encoded copy of a large batch never lies in memory whole: each
    // piece of the text is encoded into the one buffer as it is written.
    qsizetype From = 0;
    QByteArray Piece;
    WriteWholeFile(
        FileName,
        [&](bool FromStart) -> QByteArrayView {
            if (FromStart) {
                From = 0;
                if (!Mark.isEmpty())
                    return Mark;
            }
            // A piece may encode to nothing (a character whose only
            // stand-in is none): the next one, then.
            while (From < Text.size()) {
                qsizetype Size = std::min(PasswordListPieceUnits, Text.size() - From);
                if (From + Size < Text.size() && Text.at(From + Size - 1).isHighSurrogate())
                    --Size;
                Piece = EncodeText(QString::fromRawData(Text.constData() + From, Size), Encoding);
                From += Size;
                if (!Piece.isEmpty())
                    return Piece;
            }
            return {};
        },
        PasswordListFileRules);
}

void WriteAsciiPasswordListFile(const TNativeFileName& FileName, QByteArrayView AsciiText,
                                TTextEncoding Encoding)
{
    if (Encoding == TTextEncoding::Ascii || Encoding == TTextEncoding::Utf8) {
        WriteMarkAndBytes(FileName, ByteOrderMark(Encoding), AsciiText);
        return;
    }
    WritePasswordListFile(FileName, QString::fromLatin1(AsciiText), Encoding);
}

void WritePasswordListFile(const QString& FileName, const QString& Text, TTextEncoding Encoding)
{
    WritePasswordListFile(TNativeFileName::FromText(FileName), Text, Encoding);
}

void WritePasswordListFile(const QString& FileName, const QString& Text,
                           const QString& EncodingName)
{
    WritePasswordListFile(FileName, Text, EncodingFromName(EncodingName));
}
