// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "encoding/CodePages.h"
#include "encoding/MyTextEncoding.h"

#include "common/TextUnits.h"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/unorm2.h>
#include <unicode/utrans.h>

#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <memory>
#include <mutex>

namespace {

struct TConverterCloser
{
    void operator()(UConverter* Converter) const { ucnv_close(Converter); }
};
using TConverter = std::unique_ptr<UConverter, TConverterCloser>;

// A converter for a character set named as glibc names it. A name ICU does not
// know falls back to US-ASCII, the part every locale's character set shares.
TConverter OpenCodeSet(const QByteArray& CodeSet)
{
    UErrorCode Error = U_ZERO_ERROR;
    if (CodeSet != "ANSI_X3.4-1968" && !CodeSet.isEmpty()) {
        TConverter Converter(ucnv_open(CodeSet.constData(), &Error));
        // Warnings count as success here, so a name that ICU finds ambiguous still gives its
        // converter.
        if (U_SUCCESS(Error))
            return Converter;
    }
    // The failed open leaves its error behind, and ICU functions do nothing when they are handed a
    // failure code.
    Error = U_ZERO_ERROR;
    return TConverter(ucnv_open("US-ASCII", &Error));
}

bool IsUtf8Converter(UConverter* Converter)
{
    UErrorCode Error = U_ZERO_ERROR;
    // ICU returns its canonical name, so an alias such as "utf8" is recognised as well.
    return std::strcmp(ucnv_getName(Converter, &Error), "UTF-8") == 0;
}

bool IsControl(char32_t C)
{
    return C < 0x20 || (C >= 0x7F && C <= 0x9F);
}

// Looks for a stand-in for one character: Latin-ASCII transliteration
// (ß -> ss, – -> -), then the compatibility decomposition without its marks
// (é -> e, ™ -> TM). Only texts of printable characters are offered.
class TBestFit
{
public:
    static TBestFit& Instance()
    {
        // Built on first use and shared by all encoders, so the transliterator is opened only once
        // per process.
        static TBestFit Instance;
        return Instance;
    }

    QList<QString> Candidates(char32_t C)
    {
        QList<QString> Found;
        const QString Original = QString::fromUcs4(&C, 1);
        auto Offer = [&](const QString& Candidate) {
            // Both steps turn é into "e"; the second offer is dropped so that the caller does not
            // try it twice.
            if (Candidate.isEmpty() || Candidate == Original || Found.contains(Candidate))
                return;
            for (const QChar Ch : Candidate)
                if (Ch.isSurrogate() || IsControl(Ch.unicode()))
                    return;
            Found += Candidate;
        };
        {
            // The transliterator is shared and must not be used by two threads at once. The
            // normalizer further down is immutable, so it stays outside the lock.
            const std::lock_guard Lock(FMutex);
            if (FLatinAscii) {
                UChar Buffer[64];
                int32_t Length = int32_t(Original.size());
                std::memcpy(Buffer, Original.utf16(), size_t(Length) * sizeof(UChar));
                int32_t Limit = Length;
                UErrorCode Error = U_ZERO_ERROR;
                // Works in place: Length goes in as one or two units and comes out as the new
                // length. A result beyond the 64 units of the buffer is an error, and then nothing
                // is offered.
                utrans_transUChars(FLatinAscii, Buffer, &Length, 64, 0, &Limit, &Error);
                if (U_SUCCESS(Error))
                    Offer(QString(reinterpret_cast<const QChar*>(Buffer), Length));
            }
        }
        if (FNfkd) {
            UChar Buffer[64];
            UErrorCode Error = U_ZERO_ERROR;
            const int32_t Length =
                unorm2_normalize(FNfkd, reinterpret_cast<const UChar*>(Original.utf16()),
                                 int32_t(Original.size()), Buffer, 64, &Error);
            if (U_SUCCESS(Error)) {
                QString Stripped;
                // é decomposes into e and U+0301; the second is a combining mark and is dropped,
                // leaving "e". Half of a surrogate pair is no mark, so it stays and Offer refuses
                // the text.
                for (int32_t I = 0; I < Length; ++I)
                    if ((U_GET_GC_MASK(Buffer[I]) & U_GC_M_MASK) == 0)
                        Stripped += QChar(Buffer[I]);
                Offer(Stripped);
            }
        }
        return Found;
    }

private:
    TBestFit()
    {
        UErrorCode Error = U_ZERO_ERROR;
        static const UChar Id[] = u"Latin-ASCII";
        // If this fails, the pointer stays null and Candidates works with the decomposition alone.
        FLatinAscii = utrans_openU(Id, -1, UTRANS_FORWARD, nullptr, 0, nullptr, &Error);
        if (U_FAILURE(Error))
            FLatinAscii = nullptr;
        Error = U_ZERO_ERROR;
        FNfkd = unorm2_getNFKDInstance(&Error);
        if (U_FAILURE(Error))
            FNfkd = nullptr;
    }
    ~TBestFit()
    {
        if (FLatinAscii)
            utrans_close(FLatinAscii);
    }

    // Guards the use of FLatinAscii only.
    std::mutex FMutex;
    UTransliterator* FLatinAscii = nullptr;
    const UNormalizer2* FNfkd = nullptr; // owned by ICU
};

// One character set that may not hold every character: each code point it
// cannot hold becomes a best-fit stand-in or "?".
class TSubstitutingEncoder
{
public:
    // Without a converter the target is US-ASCII itself.
    explicit TSubstitutingEncoder(TConverter Converter) : FConverter(std::move(Converter))
    {
        // The initial values of the fields already describe US-ASCII: ASCII compatible, not UTF-8,
        // and "?" as the question mark.
        if (!FConverter)
            return;
        UErrorCode Error = U_ZERO_ERROR;
        ucnv_setFromUCallBack(FConverter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr,
                              nullptr, &Error);
        ucnv_setFallback(FConverter.get(), true);
        FUtf8 = IsUtf8Converter(FConverter.get());
        // The ASCII shortcut is safe only where the 128 ASCII codes stand for themselves.
        char16_t Ascii[128];
        for (char16_t C = 0; C < 128; ++C)
            Ascii[C] = C;
        QByteArray Bytes;
        // An EBCDIC set gives 128 bytes but with other values, and UTF-16 gives more than 128
        // bytes; both turn the shortcut off.
        FAsciiCompatible = Convert(Ascii, 128, Bytes) && Bytes.size() == 128;
        for (int C = 0; FAsciiCompatible && C < 128; ++C)
            FAsciiCompatible = Bytes.at(C) == char(C);
        // Where ASCII codes differ, the question mark has to be converted too: in EBCDIC it is
        // 0x6F. The plain "?" is the last resort if even that fails.
        if (!FAsciiCompatible && !Convert(u"?", 1, FQuestionMark))
            FQuestionMark = "?";
    }

    QByteArray Encode(const QString& Text)
    {
        // Lone surrogates become "?" first, because EncodeUtf8 would write them as U+FFFD.
        if (FUtf8)
            return EncodeUtf8(WithoutLoneSurrogates(Text));
        // The usual password list is all ASCII: Qt's vectorised test and
        // narrowing do it in two passes.
        if (FAsciiCompatible && QtPrivate::isAscii(QStringView(Text)))
            return Text.toLatin1();
        QByteArray Out;
        Out.reserve(Text.size());
        const char16_t* Units = reinterpret_cast<const char16_t*>(Text.utf16());
        const qsizetype N = Text.size();
        for (qsizetype I = 0; I < N;) {
            // Without ASCII compatibility every unit, even a plain letter, has to go through
            // AppendCodePoint.
            if (FAsciiCompatible) {
                I = AppendAsciiRun(Out, Units, I, N);
                if (I == N)
                    break;
            }
            const char16_t Unit = Units[I];
            qsizetype Width = 1;
            char32_t C = Unit;
            if (IsSurrogatePairAt(Text, I)) {
                C = QChar::surrogateToUcs4(Unit, Text.at(I + 1).unicode());
                Width = 2;
            }
            AppendCodePoint(Out, Text.constData() + I, Width, C);
            I += Width;
        }
        return Out;
    }

private:
    // A UTF-8 character set holds every character; a lone surrogate has
    // nothing to stand in for it.
    static QString WithoutLoneSurrogates(const QString& Text)
    {
        // The copy shares its data with Text until the first write, so a text without lone
        // surrogates is not duplicated. One unit replaces one unit, so the indexes stay valid.
        QString Result = Text;
        for (qsizetype I = 0; I < Result.size(); ++I) {
            const QChar C = Result.at(I);
            if (IsSurrogatePairAt(Result, I))
                ++I;
            else if (C.isSurrogate())
                Result[I] = u'?';
        }
        return Result;
    }

    // Appends something for every code point. With US-ASCII as the target, ß fails as it is, being
    // 0x80 or above; its candidate "ss" passes, and two bytes are written.
    void AppendCodePoint(QByteArray& Out, const QChar* Units, qsizetype Count, char32_t C)
    {
        if (QChar::isSurrogate(C)) {
            // A lone surrogate has no character to stand in for.
            Out += FQuestionMark;
            return;
        }
        QByteArray Bytes;
        // A control character in the text may come out as a control byte; a printable one may not.
        if (TryConvert(reinterpret_cast<const char16_t*>(Units), Count, !IsControl(C), Bytes)) {
            Out += Bytes;
            return;
        }
        for (const QString& Candidate : TBestFit::Instance().Candidates(C)) {
            if (TryConvert(reinterpret_cast<const char16_t*>(Candidate.utf16()), Candidate.size(),
                           true, Bytes)) {
                Out += Bytes;
                return;
            }
        }
        Out += FQuestionMark;
    }

    // Printable: the result must not hold a control code, which some
    // conversion tables use as their fallback.
    bool TryConvert(const char16_t* Source, qsizetype Count, bool Printable, QByteArray& Bytes)
    {
        // Bytes may hold a partial result when this returns false, so callers use it only on
        // success.
        if (!FConverter) {
            Bytes.clear();
            for (qsizetype I = 0; I < Count; ++I) {
                if (Source[I] >= 0x80)
                    return false;
                Bytes += char(Source[I]);
            }
            return true;
        }
        // Some character sets skip what Unicode calls default-ignorable
        // (a variation selector, say) instead of refusing it: nothing is no
        // stand-in either.
        if (!Convert(Source, Count, Bytes) || (Count > 0 && Bytes.isEmpty()))
            return false;
        // Limited to ASCII-compatible sets, because elsewhere a low byte can belong to an ordinary
        // character, as the zero byte of "A" in UTF-16 does.
        if (Printable && FAsciiCompatible)
            for (const char B : Bytes)
                if (uchar(B) < 0x20 || B == 0x7F)
                    return false;
        return true;
    }

    bool Convert(const char16_t* Source, qsizetype Count, QByteArray& Bytes)
    {
        // Each conversion starts from the initial state, so nothing from an earlier failed attempt
        // carries over.
        ucnv_resetFromUnicode(FConverter.get());
        UErrorCode Error = U_ZERO_ERROR;
        // The macro gives (1 + 10) times the largest character size, so one unit in a two-byte set
        // gets 22 bytes. Multiplied by Count, this is never less than the macro would give for the
        // whole string.
        Bytes.resize(Count *
                     UCNV_GET_MAX_BYTES_FOR_STRING(1, ucnv_getMaxCharSize(FConverter.get())));
        const int32_t N =
            ucnv_fromUChars(FConverter.get(), Bytes.data(), int32_t(Bytes.size()),
                            reinterpret_cast<const UChar*>(Source), int32_t(Count), &Error);
        if (U_FAILURE(Error)) {
            Bytes.clear();
            return false;
        }
        Bytes.resize(N);
        return true;
    }

    // Null stands for US-ASCII, which TryConvert then checks by itself.
    TConverter FConverter;
    bool FUtf8 = false;
    // True when codes 0 to 127 map to the same single bytes; allows the bulk copy and the check
    // for control bytes.
    bool FAsciiCompatible = true;
    // The question mark as bytes of the target set.
    QByteArray FQuestionMark = "?";
};

} // namespace

QByteArray LocaleCodeSetName()
{
    // The environment's locale, as setlocale(LC_ALL, "") would pick it, read
    // without changing the process's own locale.
    QByteArray Name;
    // Null when the environment names a locale that is not installed; Name then stays empty and
    // the result is US-ASCII.
    if (locale_t Locale = newlocale(LC_CTYPE_MASK, "", locale_t(nullptr))) {
        // The returned string belongs to the locale object, so it is copied into Name before
        // freelocale.
        Name = nl_langinfo_l(CODESET, Locale);
        freelocale(Locale);
    }
    if (Name.isEmpty() || Name == "ANSI_X3.4-1968")
        return QByteArrayLiteral("US-ASCII");
    return Name;
}

namespace {

void ToUnicodeReplacement(const void*, UConverterToUnicodeArgs* Args, const char*, int32_t,
                          UConverterCallbackReason Reason, UErrorCode* Error)
{
    // The later reasons are reset, close and clone notices, not bad input, and must write no text.
    // For the others, clearing the error lets the conversion go on after the replacement.
    if (Reason > UCNV_IRREGULAR)
        return;
    *Error = U_ZERO_ERROR;
    static const UChar Replacement = 0xFFFD;
    ucnv_cbToUWriteUChars(Args, &Replacement, 1, 0, Error);
}

} // namespace

QByteArray EncodeUtf7(const QString& Text)
{
    UErrorCode Error = U_ZERO_ERROR;
    TConverter Converter(ucnv_open("UTF-7", &Error));
    if (U_FAILURE(Error))
        return QByteArray();
    const auto* Source = reinterpret_cast<const UChar*>(Text.utf16());
    QByteArray Out(int(Text.size()) * 3 + 8, Qt::Uninitialized);
    int32_t N = ucnv_fromUChars(Converter.get(), Out.data(), int32_t(Out.size()), Source,
                                int32_t(Text.size()), &Error);
    // On overflow N is the full length needed, so the second pass, which starts again from the
    // beginning, fits exactly. The missing room for a terminating zero is only a warning, and
    // U_SUCCESS accepts it.
    if (Error == U_BUFFER_OVERFLOW_ERROR) {
        Error = U_ZERO_ERROR;
        Out.resize(N);
        N = ucnv_fromUChars(Converter.get(), Out.data(), int32_t(Out.size()), Source,
                            int32_t(Text.size()), &Error);
    }
    // A failed conversion gives an empty array, not a partial one.
    Out.resize(U_SUCCESS(Error) ? N : 0);
    return Out;
}

QByteArray EncodeAnsiText(const QString& Text, const QByteArray& AnsiCodeSet)
{
    // The encoder and its converter live for this call only, so concurrent calls share nothing but
    // TBestFit.
    return TSubstitutingEncoder(OpenCodeSet(AnsiCodeSet)).Encode(Text);
}

QByteArray EncodeAsciiText(const QString& Text)
{
    // The null converter selects the built-in US-ASCII path.
    return TSubstitutingEncoder(nullptr).Encode(Text);
}

QString DecodeAnsiText(const QByteArray& Bytes, const QByteArray& AnsiCodeSet)
{
    const TConverter Converter = OpenCodeSet(AnsiCodeSet);
    if (!Converter)
        return QString();
    if (IsUtf8Converter(Converter.get()))
        return QString::fromUtf8(Bytes);
    UErrorCode Error = U_ZERO_ERROR;
    ucnv_setToUCallBack(Converter.get(), ToUnicodeReplacement, nullptr, nullptr, nullptr, &Error);
    // Starts with one unit per byte and some spare room; a longer result is converted again below
    // at its exact size.
    QString Text(Bytes.size() + 16, Qt::Uninitialized);
    int32_t N =
        ucnv_toUChars(Converter.get(), reinterpret_cast<UChar*>(Text.data()), int32_t(Text.size()),
                      Bytes.constData(), int32_t(Bytes.size()), &Error);
    if (Error == U_BUFFER_OVERFLOW_ERROR) {
        Error = U_ZERO_ERROR;
        Text.resize(N);
        N = ucnv_toUChars(Converter.get(), reinterpret_cast<UChar*>(Text.data()),
                          int32_t(Text.size()), Bytes.constData(), int32_t(Bytes.size()), &Error);
    }
    // Cuts off the unused, uninitialised tail; after a failure the text is empty.
    Text.resize(U_SUCCESS(Error) ? N : 0);
    return Text;
}
