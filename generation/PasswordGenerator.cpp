// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "generation/PasswordGenerator.h"

#include "common/KestrixErrors.h"
#include "common/MyFunctions.h"
#include "common/TextUnits.h"
#include "generation/EveryClassRule.h"
#include "generation/MyPasswordFormat.h"

#include <algorithm>
#include <cstdint>
#include <vector>

void TPasswordTarget::TrimText()
{
    SetText(TrimTrailingLineBreaks(Text()));
}

void TTextTarget::Clear()
{
    // Keeps the memory: the next batch is likely to need as much.
    FText.resize(0);
}

void TTextTarget::Add(const QString& Line)
{
    FText += Line;
    FText += u"\r\n";
}

void TTextTarget::SetText(const QString& Text)
{
    FText = NormaliseLineBreaks(Text);
}

void TTextTarget::TrimText()
{
    // The same as the default, without a copy of a text that may be megabytes long.
    FText.truncate(SizeWithoutTrailingLineBreaks(FText));
    FText = NormaliseLineBreaks(FText);
}

QString NormaliseLineBreaks(const QString& Text)
{
    // The usual text already breaks its lines with CR LF only: hand it back
    // shared instead of copying it. The search for the next CR or LF is Qt's
    // vectorised one, which skips a whole password at a time.
    const QStringView View = Text;
    qsizetype First = View.size(); // the first unit that needs a change
    for (qsizetype I = 0; (I = View.indexOf(u'\r', I)) >= 0; I += 2) {
        if (I + 1 == View.size() || View[I + 1] != u'\n') {
            First = I;
            break;
        }
    }
    for (qsizetype I = 0; (I = View.indexOf(u'\n', I)) >= 0 && I < First; ++I) {
        if (I == 0 || View[I - 1] != u'\r') {
            First = I;
            break;
        }
    }
    if (First == View.size())
        return Text;

    QString Result;
    Result.reserve(Text.size() + (View.size() - First) + 1);
    Result.append(View.first(First));
    for (qsizetype I = First; I < View.size();) {
        if (const qsizetype Break = LineBreakSizeAt(View, I)) {
            Result.append(u"\r\n");
            I += Break;
        } else {
            Result.append(View[I]);
            ++I;
        }
    }
    return Result;
}

namespace {

// One pool entry: a single code unit, or a surrogate pair the user entered,
// which stays one character so that no password holds half of it.
struct TPoolEntry
{
    char16_t Units[2];
    qsizetype Size;
};

// The entries of a pool that holds a surrogate pair; empty when every code
// unit is an entry of its own (the usual pool, drawn from directly).
std::vector<TPoolEntry> PairedPoolEntries(const QString& Pool)
{
    std::vector<TPoolEntry> Entries;
    qsizetype I = 0;
    while (I < Pool.size() && !IsSurrogatePairAt(Pool, I))
        ++I;
    if (I == Pool.size())
        return Entries;
    Entries.reserve(static_cast<std::size_t>(Pool.size()));
    for (I = 0; I < Pool.size();) {
        if (IsSurrogatePairAt(Pool, I)) {
            Entries.push_back({{Pool.at(I).unicode(), Pool.at(I + 1).unicode()}, 2});
            I += 2;
        } else {
            Entries.push_back({{Pool.at(I).unicode(), 0}, 1});
            ++I;
        }
    }
    return Entries;
}

// The code units the whole batch will take, so that the target grows once.
// Zero (no hint) when the estimate is out of all proportion.
qsizetype BatchTextSize(qint32 Count, qint32 Length, const TPwdFormat* Format,
                        qsizetype UnitsPerEntry)
{
    if (Count < 1)
        return 0;
    std::int64_t Drawn = std::max<qint32>(Length, 0);
    std::int64_t Literals = 0;
    if (Format != nullptr) {
        std::int64_t Placed = 0;
        for (const TPwdFmtHolder& Holder : Format->Holders)
            Placed += std::max<qint32>(Holder.Value, 0);
        Drawn = std::min(Drawn, Placed);
        Literals = Format->Format.size();
    }
    const std::int64_t Line = Literals + Drawn * UnitsPerEntry + 2;
    constexpr std::int64_t Ceiling = std::int64_t(1) << 28;
    if (Line > Ceiling / Count)
        return 0;
    return static_cast<qsizetype>(Line) * Count;
}

} // namespace

TGenerateResult GeneratePasswords(const TPasswordOptions& Options, TPasswordTarget& Target,
                                  bool& IsPasswordAscii)
{
    Target.Clear();
    const TCharacterClasses Classes = BuildCharacterClasses(Options);
    const QString Pool = Classes.Pool();
    if (Pool.isEmpty())
        return TGenerateResult::EmptyPool;
    // Refused before anything is drawn or set: no batch can meet it.
    const TEveryClassRule Rule = EveryClassRuleFor(Options, Classes);
    if (!Rule.Problem.isEmpty())
        throw EOptionsError(Rule.Problem);
    IsPasswordAscii = IsAsciiText(Pool);

    const qint32 Count = Options.NumberOfPasswords;
    const qint32 Length = Options.PasswordLength;
    const bool UseFormat = Options.UseCustomFormat;
    TPwdFormat Format;
    if (UseFormat) {
        if (IsPasswordAscii)
            IsPasswordAscii = IsAsciiText(Options.CustomFormat);
        ParsePwdFormat(Options.CustomFormat, Length, Format);
    }

    const std::vector<TPoolEntry> Entries = PairedPoolEntries(Pool);
    const bool ByUnit = Entries.empty();
    const qint32 EntryCount =
        static_cast<qint32>(ByUnit ? Pool.size() : static_cast<qsizetype>(Entries.size()));
    const char16_t* const PoolUnits = reinterpret_cast<const char16_t*>(Pool.constData());
    const qsizetype Drawn = std::max<qint32>(Length, 0);

    // Under the rule, the classes of every pool entry, and the drawn
    // characters it looks at: those the password shows.
    const std::vector<unsigned> EntryClasses =
        Rule.Required != 0 ? PoolEntryClasses(Classes) : std::vector<unsigned>();
    std::vector<std::uint8_t> UnitClasses; // by code unit, where every unit is an entry
    if (Rule.Required != 0 && ByUnit) {
        UnitClasses.assign(0x10000, 0);
        for (qsizetype I = 0; I < Pool.size(); ++I)
            UnitClasses[PoolUnits[I]] =
                static_cast<std::uint8_t>(EntryClasses[static_cast<std::size_t>(I)]);
    }
    const qsizetype Shown = static_cast<qsizetype>(Rule.Shown);

    if (const qsizetype Hint =
            BatchTextSize(Count, Length, UseFormat ? &Format : nullptr, ByUnit ? 1 : 2))
        Target.Reserve(Hint);

    // Reused for every password; only the target's own copy of each line is new.
    QString Password;
    QString Line;
    std::vector<qsizetype> CharStarts; // with pairs in the pool and a format only

    // Every character is one draw of RandomBetween(1, EntryCount), made through
    // a range worked out once and a reader that keeps the read position in a
    // register: the same bytes and values, at a fraction of the cost per draw.
    // Returns the classes that the shown characters hold, when Rule asks.
    const TRandomRange Draw(1, EntryCount);
    const auto DrawPassword = [&]<bool WithClasses>() {
        unsigned Held = 0;
        const auto Note = [&](qsizetype I, std::int32_t Index) {
            if constexpr (WithClasses) {
                if (I < Shown)
                    Held |= EntryClasses[static_cast<std::size_t>(Index - 1)];
            }
        };
        if (ByUnit) {
            Password.resize(Drawn);
            char16_t* const Out = reinterpret_cast<char16_t*>(Password.data());
            TRandomBlockReader Reader;
            Draw.DrawEach(Reader, Drawn,
                          [&](qsizetype I, std::int32_t Index) { Out[I] = PoolUnits[Index - 1]; });
            if constexpr (WithClasses) {
                // Every unit is a character here: its classes by its value,
                // looked at only until each class has shown.
                for (qsizetype I = 0; I < Shown && Held != Rule.Required; ++I)
                    Held |= UnitClasses[Out[I]];
            }
        } else {
            Password.resize(2 * Drawn);
            char16_t* const Out = reinterpret_cast<char16_t*>(Password.data());
            CharStarts.clear();
            qsizetype Used = 0;
            TRandomBlockReader Reader;
            Draw.DrawEach(Reader, Drawn, [&](qsizetype I, std::int32_t Index) {
                const TPoolEntry& Entry = Entries[static_cast<std::size_t>(Index - 1)];
                if (UseFormat)
                    CharStarts.push_back(Used);
                Out[Used++] = Entry.Units[0];
                if (Entry.Size == 2)
                    Out[Used++] = Entry.Units[1];
                Note(I, Index);
            });
            CharStarts.push_back(Used);
            Password.truncate(Used);
        }
        return Held;
    };

    for (qint32 Left = Count; Left > 0; --Left) {
        if (Rule.Required == 0) {
            DrawPassword.operator()<false>();
        } else {
            // Whole passwords are drawn again until one holds every class, so
            // each password that does keeps the chance it has in a free draw:
            // the batch is spread over them exactly as the weights say.
            while (DrawPassword.operator()<true>() != Rule.Required) {
            }
        }

        if (UseFormat) {
            Line.resize(0);
            AppendPwdFormat(Line, Format, Password,
                            ByUnit ? std::span<const qsizetype>() : std::span(CharStarts));
            Target.Add(Line);
        } else {
            Target.Add(Password);
        }
    }

    Target.TrimText();
    return TGenerateResult::Generated;
}
