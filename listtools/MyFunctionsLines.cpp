// The list tools: case conversions and the duplicate search over a list of lines.

#include "listtools/MyFunctionsLines.h"

#include "common/MyFunctions.h"

#include "common/KestrixErrors.h"
#include "listtools/MyCollation.h"
#include "resources/ResourceStrings.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/uiter.h>
#include <unicode/utf16.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// The C interface, because only it offers sort keys built piece by piece.
icu::LocalUCollatorPointer GCollator;

const UCollator* DefaultCollator()
{
    if (!GCollator.isValid()) {
        UErrorCode Status = U_ZERO_ERROR;
        icu::LocalUCollatorPointer Created(ucol_open(icu::Locale::getDefault().getName(), &Status));
        // Only missing ICU data or memory make this fail; either way nothing can be compared.
        if (U_FAILURE(Status) || !Created.isValid())
            throw EOutOfResources(ResourceStrings::SOutOfResources);
        GCollator.adoptInstead(Created.orphan());
    }
    return GCollator.getAlias();
}

const UChar* IcuUnits(const QString& S)
{
    return reinterpret_cast<const UChar*>(S.constData());
}

// ICU counts in int32_t; a line of the pane never comes near that.
std::int32_t IcuLength(const QString& S)
{
    return static_cast<std::int32_t>(S.size());
}

// Simple case mapping keeps a code point within its plane today; should a
// future Unicode map across, the character stays as it is so the length holds.
char32_t MapKeepingLength(char32_t C, UChar32 (*Map)(UChar32))
{
    const UChar32 Mapped = Map(static_cast<UChar32>(C));
    return U16_LENGTH(Mapped) == U16_LENGTH(static_cast<UChar32>(C)) ? static_cast<char32_t>(Mapped)
                                                                     : C;
}

// Whole-line mapping, one code point at a time and without locale tailoring,
// so a line keeps its length (ß stays ß in upper case).
void MapLines(QStringList& Lines, UChar32 (*Map)(UChar32))
{
    for (QString& Line : Lines) {
        if (Line.isEmpty())
            continue;
        char16_t* Units = reinterpret_cast<char16_t*>(Line.data());
        const std::int32_t Length = IcuLength(Line);
        std::int32_t I = 0;
        while (I < Length) {
            const std::int32_t Start = I;
            UChar32 C;
            U16_NEXT(Units, I, Length, C);
            const char32_t Mapped = MapKeepingLength(static_cast<char32_t>(C), Map);
            std::int32_t Out = Start;
            UBool Error = false;
            U16_APPEND(Units, Out, Length, Mapped, Error);
            Q_UNUSED(Error); // same length as what it replaces, so it always fits
        }
    }
}

// One UTF-16 unit alone: a surrogate maps to itself, and a BMP unit never maps
// outside the BMP (kept as it is if it ever would).
char16_t MapUnit(char16_t Unit, UChar32 (*Map)(UChar32))
{
    return static_cast<char16_t>(MapKeepingLength(Unit, Map));
}

} // namespace

void ResetDefaultCollator()
{
    GCollator.adoptInstead(nullptr);
}

void UpperCaseLines(QStringList& Lines)
{
    MapLines(Lines, u_toupper);
}

void LowerCaseLines(QStringList& Lines)
{
    MapLines(Lines, u_tolower);
}

void RandomCaseLines(QStringList& Lines)
{
    for (QString& Line : Lines) {
        // One coin for every unit, also for digits, symbols and surrogates, so
        // the draws do not depend on what the line holds.
        char16_t* Units = reinterpret_cast<char16_t*>(Line.data());
        const qsizetype Length = Line.size();
        for (qsizetype I = 0; I < Length; ++I)
            Units[I] = MapUnit(Units[I], RandomBoolean() ? u_tolower : u_toupper);
    }
}

bool IsSameString(const QString& A, const QString& B)
{
    return ucol_strcoll(DefaultCollator(), IcuUnits(A), IcuLength(A), IcuUnits(B), IcuLength(B)) ==
           UCOL_EQUAL;
}

namespace {

// The first bytes of a line's sort key. Random passwords differ within a few
// characters, so for almost every line these bytes already settle that no
// other line equals it, at a small fixed cost instead of a key as long as the
// line.
constexpr std::int32_t PrefixCapacity = 16;

struct TKeyPrefix
{
    std::array<char, PrefixCapacity> Bytes;
    std::int32_t Length = 0;

    // Shorter than asked for: the key ended, these bytes are all of it.
    bool IsWholeKey() const { return Length < PrefixCapacity; }
    std::string_view View() const
    {
        return std::string_view(Bytes.data(), static_cast<std::size_t>(Length));
    }
};

void ReadKeyPrefix(const UCollator* Collator, const QString& Line, TKeyPrefix& Prefix)
{
    UCharIterator Iterator;
    uiter_setString(&Iterator, IcuUnits(Line), IcuLength(Line));
    std::uint32_t State[2] = {0, 0};
    UErrorCode Status = U_ZERO_ERROR;
    Prefix.Length = ucol_nextSortKeyPart(Collator, &Iterator, State,
                                         reinterpret_cast<std::uint8_t*>(Prefix.Bytes.data()),
                                         PrefixCapacity, &Status);
    if (U_FAILURE(Status))
        throw EOutOfResources(ResourceStrings::SOutOfResources);
}

std::string WholeSortKey(const UCollator* Collator, const QString& Line,
                         std::vector<std::uint8_t>& Buffer)
{
    const auto Capacity = [&Buffer] { return static_cast<std::int32_t>(Buffer.size()); };
    std::int32_t Length =
        ucol_getSortKey(Collator, IcuUnits(Line), IcuLength(Line), Buffer.data(), Capacity());
    if (Length > Capacity()) {
        Buffer.resize(static_cast<std::size_t>(Length));
        Length =
            ucol_getSortKey(Collator, IcuUnits(Line), IcuLength(Line), Buffer.data(), Capacity());
    }
    if (Length <= 0)
        throw EOutOfResources(ResourceStrings::SOutOfResources);
    return std::string(reinterpret_cast<const char*>(Buffer.data()),
                       static_cast<std::size_t>(Length));
}

} // namespace

bool LinesAreUnique(const QStringList& Lines, bool IgnoreEmpty, QString* Duplicate)
{
    if (Duplicate)
        Duplicate->clear();

    // Two strings compare UCOL_EQUAL exactly when their sort keys are equal, so
    // counting sort keys finds every line that equals some other line, in time
    // that grows with the total length rather than with every pair of lines.
    // Lines are first grouped by a prefix of their key; only lines that share
    // a prefix which is not yet the whole key need their whole key.
    const UCollator* Collator = DefaultCollator();
    const auto Count = static_cast<std::size_t>(Lines.size());

    // Grouping by prefix in a flat open-addressing table: a long pasted list
    // stays within a few arrays instead of one allocation per line.
    std::vector<TKeyPrefix> Prefixes(Count);
    std::vector<std::size_t> Hashes(Count);
    std::vector<qsizetype> GroupSize(Count, 0);                // indexed by the group's first line
    std::vector<const qsizetype*> SizeOfGroup(Count, nullptr); // null: line not taken
    std::size_t Capacity = 16;
    while (Capacity < 2 * Count)
        Capacity *= 2;
    constexpr std::size_t Free = static_cast<std::size_t>(-1);
    std::vector<std::size_t> Slots(Capacity, Free);

    for (std::size_t I = 0; I < Count; ++I) {
        if (IgnoreEmpty && Lines[static_cast<qsizetype>(I)].isEmpty())
            continue;
        ReadKeyPrefix(Collator, Lines[static_cast<qsizetype>(I)], Prefixes[I]);
        const std::string_view Prefix = Prefixes[I].View();
        Hashes[I] = std::hash<std::string_view>{}(Prefix);
        std::size_t Slot = Hashes[I] & (Capacity - 1);
        while (Slots[Slot] != Free &&
               (Hashes[Slots[Slot]] != Hashes[I] || Prefixes[Slots[Slot]].View() != Prefix))
            Slot = (Slot + 1) & (Capacity - 1);
        if (Slots[Slot] == Free)
            Slots[Slot] = I;
        const std::size_t First = Slots[Slot];
        ++GroupSize[First];
        SizeOfGroup[I] = &GroupSize[First];
    }

    // Node-based map: a count stays where it is while the map grows.
    std::unordered_map<std::string, qsizetype> KeyCounts;
    std::vector<std::uint8_t> Buffer(256);
    for (std::size_t I = 0; I < Count; ++I) {
        if (SizeOfGroup[I] && *SizeOfGroup[I] > 1 && !Prefixes[I].IsWholeKey()) {
            qsizetype& Shared =
                KeyCounts[WholeSortKey(Collator, Lines[static_cast<qsizetype>(I)], Buffer)];
            ++Shared;
            SizeOfGroup[I] = &Shared;
        }
    }

    // The line reported is the last one, in list order, that equals another.
    for (std::size_t I = Count; I-- > 0;) {
        if (SizeOfGroup[I] && *SizeOfGroup[I] > 1) {
            if (Duplicate)
                *Duplicate = Lines[static_cast<qsizetype>(I)];
            return false;
        }
    }
    return true;
}
