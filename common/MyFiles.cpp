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

void WriteWholeFile(const TNativeFileName& GivenName, QByteArrayView Content,
                    const TReplaceRules& Rules)
{
    const TNativeFileName FileName = FullFileName(GivenName);
    const TFileResult Result = ReplaceWholeFileContent(FileName, Content, Rules);
    if (Result.Failed == TFileResult::Open)
        RaiseCreateError(FileName.Text(), Result.Error);
    if (Result.Failed == TFileResult::NoReplace)
        throw EFCreateError(ResourceStrings::SCannotReplaceFile.arg(
            AbsoluteFileName(FileName.Text()), SystemErrorText(Result.Error)));
    if (Result.Failed == TFileResult::Write)
        throw EWriteError(ResourceStrings::SStreamWriteErrorInFile.arg(
            AbsoluteFileName(FileName.Text()), SystemErrorText(Result.Error)));
}
