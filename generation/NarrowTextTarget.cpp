// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "generation/NarrowTextTarget.h"

#include "common/MyFunctions.h"
#include "common/TextUnits.h"

#include <QLatin1StringView>

#include <algorithm>
#include <cstring>

namespace {

// Where the bytes first need a change: the first lone CR or lone LF, or
// Size when every break is CR LF already. Two runs of memchr, which skip a
// whole password at a time.
qsizetype FirstLoneBreak(const char* Begin, qsizetype Size)
{
    const char* const End = Begin + Size;
    const char* First = End;
    for (const char* P = Begin;
         (P = static_cast<const char*>(std::memchr(P, '\r', std::size_t(End - P)))) != nullptr;
         P += 2) {
        if (P + 1 == End || P[1] != '\n') {
            First = P;
            break;
        }
    }
    for (const char* P = Begin;
         P < First &&
         (P = static_cast<const char*>(std::memchr(P, '\n', std::size_t(First - P)))) != nullptr;
         ++P) {
        if (P == Begin || P[-1] != '\r') {
            First = P;
            break;
        }
    }
    return First - Begin;
}

} // namespace

void NormaliseLineBreaksInPlace(QByteArray& Bytes)
{
    const char* const Begin = Bytes.constData();
    const qsizetype Size = Bytes.size();
    const qsizetype First = FirstLoneBreak(Begin, Size);
    if (First == Size)
        return;

    QByteArray Result;
    Result.reserve(Size + (Size - First) + 1);
    Result.append(Begin, First);
    for (qsizetype I = First; I < Size;) {
        const char C = Begin[I];
        if (C == '\r' || C == '\n') {
            Result.append("\r\n", 2);
            I += C == '\r' && I + 1 < Size && Begin[I + 1] == '\n' ? 2 : 1;
        } else {
            Result.append(C);
            ++I;
        }
    }
    Bytes = std::move(Result);
}

void TNarrowTextTarget::Clear()
{
    // Keeps the memory of the bytes: the next batch is likely to need as much.
    FBytes.resize(0);
    FWide = QString();
    FNarrow = true;
    FReserved = 0;
}

void TNarrowTextTarget::Add(const QString& Line)
{
    if (FNarrow) {
        // Narrowed and checked in one pass: the units OR-ed together tell
        // whether any was beyond ASCII, and then the line is undone.
        const qsizetype Old = FBytes.size();
        const qsizetype Size = Line.size();
        if (FBytes.capacity() < FReserved)
            FBytes.reserve(FReserved);
        FBytes.resize(Old + Size + 2);
        char* const Out = FBytes.data() + Old;
        const char16_t* const In = reinterpret_cast<const char16_t*>(Line.constData());
        char16_t Seen = 0;
        for (qsizetype I = 0; I < Size; ++I) {
            Seen |= In[I];
            Out[I] = char(In[I]);
        }
        if (Seen < 0x80) {
            Out[Size] = '\r';
            Out[Size + 1] = '\n';
            return;
        }
        FBytes.truncate(Old);
        Widen(Size + 2);
    }
    FWide += Line;
    FWide += u"\r\n";
}

QString TNarrowTextTarget::Text() const
{
    return FNarrow ? QString(QLatin1StringView(FBytes)) : FWide;
}

void TNarrowTextTarget::SetText(const QString& Text)
{
    if (IsAsciiText(Text)) {
        FBytes = Text.toLatin1();
        NormaliseLineBreaksInPlace(FBytes);
        FWide = QString();
        FNarrow = true;
    } else {
        FWide = NormaliseLineBreaks(Text);
        FBytes = QByteArray();
        FNarrow = false;
    }
}

void TNarrowTextTarget::Reserve(qsizetype Size)
{
    // While narrow, taken when the first line comes: a batch whose first line
    // is beyond ASCII never needs the bytes.
    FReserved = Size;
    if (!FNarrow)
        FWide.reserve(Size);
}

void TNarrowTextTarget::TrimText()
{
    if (!FNarrow) {
        FWide.truncate(SizeWithoutTrailingLineBreaks(FWide));
        FWide = NormaliseLineBreaks(FWide);
        return;
    }
    const char* const Begin = FBytes.constData();
    qsizetype Size = FBytes.size();
    while (Size > 0 && (Begin[Size - 1] == '\r' || Begin[Size - 1] == '\n'))
        --Size;
    FBytes.truncate(Size);
    NormaliseLineBreaksInPlace(FBytes);
}

void TNarrowTextTarget::Widen(qsizetype Extra)
{
    QString Wide;
    Wide.reserve(std::max(FReserved, FBytes.size() + Extra));
    Wide.append(QLatin1StringView(FBytes));
    FWide = std::move(Wide);
    FBytes = QByteArray();
    FNarrow = false;
}
