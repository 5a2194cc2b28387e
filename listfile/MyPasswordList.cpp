// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "listfile/MyPasswordList.h"

#include "common/MyFiles.h"

namespace {

// A new list is its owner's alone. A list that replaces someone else's file
// becomes the writer's, with that mode too, so that a file planted in a
// shared folder never hands the passwords to the one who planted it.
const TReplaceRules PasswordListFileRules{
    .NewFileMode = 0600,
    .KeepOthersOwnership = false,
};

} // namespace

void WritePasswordListFile(const TNativeFileName& FileName, const QString& Text,
                           TTextEncoding Encoding)
{
    // Converted before the file is touched, so that nothing is replaced for
    // a text that could not be written anyway. The mark goes first as a
    // piece of its own, without a copy of the text to join them.
    const QByteArray Mark = ByteOrderMark(Encoding);
    const QByteArray Bytes = EncodeText(Text, Encoding);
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

void WritePasswordListFile(const QString& FileName, const QString& Text, TTextEncoding Encoding)
{
    WritePasswordListFile(TNativeFileName::FromText(FileName), Text, Encoding);
}

void WritePasswordListFile(const QString& FileName, const QString& Text,
                           const QString& EncodingName)
{
    WritePasswordListFile(FileName, Text, EncodingFromName(EncodingName));
}
