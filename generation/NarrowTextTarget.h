// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "generation/PasswordGenerator.h"
#include "platform/KestrixCoreExport.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// A target that holds its text as bytes, one for each character, while every
// character of it is ASCII, and as UTF-16 (as TTextTarget does) from the
// first line that is not. A large ASCII batch then takes half the memory,
// and a list file in ASCII or UTF-8 is written from those bytes as they lie.
// The text it gives and its line breaks are TTextTarget's in every case; a
// narrow target builds its UTF-16 text only when Text() asks for it.
class KESTRIX_CORE_EXPORT TNarrowTextTarget : public TPasswordTarget
{
public:
    // Empties the text; the target is narrow again.
    void Clear() override;
    void Add(const QString& Line) override;
    QString Text() const override;
    // Narrow when Text is ASCII, else UTF-16.
    void SetText(const QString& Text) override;
    void Reserve(qsizetype Size) override;
    void TrimText() override;

    bool IsNarrow() const { return FNarrow; }
    // The text's bytes (ASCII) while IsNarrow(), else empty; valid until the
    // next change.
    QByteArrayView NarrowText() const
    {
        return FNarrow ? QByteArrayView(FBytes) : QByteArrayView();
    }

private:
    // Over to UTF-16, the text so far kept; room for Extra more units.
    void Widen(qsizetype Extra);

    bool FNarrow = true;
    QByteArray FBytes;       // while narrow
    QString FWide;           // once it is not
    qsizetype FReserved = 0; // the last hint of Reserve, in code units
};

// Every line break of Bytes (CR LF, lone CR, lone LF) as CR LF, in place: the
// bytes form of NormaliseLineBreaks. Bytes that need no change are left alone.
void NormaliseLineBreaksInPlace(QByteArray& Bytes);
