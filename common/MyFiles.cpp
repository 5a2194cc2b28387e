// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/MyFiles.h"

#include "common/KestrixErrors.h"
#include "resources/ResourceStrings.h"

bool ReadWholeFile(const TNativeFileName& GivenName, qsizetype MaxSize, QByteArray& Content)
{
    const TNativeFileName FileName = FullFileName(GivenName);
    bool Exists = false;
    const TFileResult Result = ReadWholeFileContent(FileName, MaxSize, Content, Exists);
    if (!Result.IsDone())
        RaiseOpenError(FileName.Text(), Result.Error);
    return Exists;
}

namespace {

void RaiseWriteFailure(const TNativeFileName& FileName, const TFileResult& Result)
{
    if (Result.Failed == TFileResult::Open)
        RaiseCreateError(FileName.Text(), Result.Error);
    if (Result.Failed == TFileResult::NoReplace)
        throw EFCreateError(ResourceStrings::SCannotReplaceFile.arg(
            AbsoluteFileName(FileName.Text()), SystemErrorText(Result.Error)));
    if (Result.Failed == TFileResult::Write)
        throw EWriteError(ResourceStrings::SStreamWriteErrorInFile.arg(
            AbsoluteFileName(FileName.Text()), SystemErrorText(Result.Error)));
}

} // namespace

void WriteWholeFile(const TNativeFileName& GivenName, QByteArrayView Content,
                    const TReplaceRules& Rules)
{
    const TNativeFileName FileName = FullFileName(GivenName);
    RaiseWriteFailure(FileName, ReplaceWholeFileContent(FileName, Content, Rules));
}

void WriteWholeFile(const TNativeFileName& GivenName, const TContentPieces& NextPiece,
                    const TReplaceRules& Rules)
{
    const TNativeFileName FileName = FullFileName(GivenName);
    RaiseWriteFailure(FileName, ReplaceWholeFileContent(FileName, NextPiece, Rules));
}
