// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/MyFiles.h"

#include "common/KestrixErrors.h"
#include "resources/ResourceStrings.h"

// Turns the results of the platform's whole-file calls into exceptions. Reading treats a missing
// file as an ordinary false, separate from a failure. Writing picks the exception by the stage
// that failed; each branch throws, so a normal return means none of the three stages failed.
bool ReadWholeFile(const TNativeFileName& FileName, qsizetype MaxSize, QByteArray& Content)
{
    bool Exists = false;
    const TFileResult Result = ReadWholeFileContent(FileName, MaxSize, Content, Exists);
    if (!Result.IsDone())
        RaiseOpenError(FileName.Text(), Result.Error);
    return Exists;
}

void WriteWholeFile(const TNativeFileName& FileName, QByteArrayView Content,
                    const TReplaceRules& Rules)
{
    const TFileResult Result = ReplaceWholeFileContent(FileName, Content, Rules);
    // A failed open counts as a creation error here, unlike in ReadWholeFile.
    if (Result.Failed == TFileResult::Open)
        RaiseCreateError(FileName.Text(), Result.Error);
    if (Result.Failed == TFileResult::NoReplace)
        throw EFCreateError(ResourceStrings::SCannotReplaceFile.arg(
            AbsoluteFileName(FileName.Text()), SystemErrorText(Result.Error)));
    if (Result.Failed == TFileResult::Write)
        throw EWriteError(ResourceStrings::SStreamWriteErrorInFile.arg(
            AbsoluteFileName(FileName.Text()), SystemErrorText(Result.Error)));
}
