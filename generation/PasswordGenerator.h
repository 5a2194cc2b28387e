// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "generation/PasswordOptions.h"
#include "platform/KestrixCoreExport.h"

#include <QString>

// The list a batch is written to. It behaves like the lines of the password
// pane: Add appends the line and CR LF to the text; SetText replaces the whole
// text, every line break normalised to CR LF.
class KESTRIX_CORE_EXPORT TPasswordTarget
{
public:
    virtual ~TPasswordTarget() = default;
    virtual void Clear() = 0;
    virtual void Add(const QString& Line) = 0;
    virtual QString Text() const = 0;
    virtual void SetText(const QString& Text) = 0;
    // A hint of the size the text will reach (code units); a target may ignore it.
    virtual void Reserve(qsizetype Size) { (void)Size; }
    // SetText(TrimTrailingLineBreaks(Text())): the last step of a batch. A
    // target that holds its text may do the same in place.
    virtual void TrimText();
};

// A target that only holds the text (the command-line mode, tests, and the
// window's buffer before the text goes into the pane in one piece).
class KESTRIX_CORE_EXPORT TTextTarget : public TPasswordTarget
{
public:
    void Clear() override;
    void Add(const QString& Line) override;
    QString Text() const override { return FText; }
    void SetText(const QString& Text) override;
    void Reserve(qsizetype Size) override { FText.reserve(Size); }
    void TrimText() override;

private:
    QString FText;
};

// Every line break of Text (CR LF, lone CR, lone LF) as CR LF.
QString NormaliseLineBreaks(const QString& Text);

enum class TGenerateResult
{
    Generated,
    EmptyPool, // nothing generated; the caller shows the empty-pool warning
};

// One batch: clears the target, fills it with Options.NumberOfPasswords
// passwords and trims the line break after the last. IsPasswordAscii is set
// only when the pool is not empty. With EveryClassAtLeastOnce, options that
// no password can meet (too few shown characters for the classes, or too few
// passwords drawn that hold them all) raise EOptionsError before anything is
// drawn. Errors pass to the caller.
KESTRIX_CORE_EXPORT TGenerateResult GeneratePasswords(const TPasswordOptions& Options,
                                                      TPasswordTarget& Target,
                                                      bool& IsPasswordAscii);
