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
    UErrorCode error = U_ZERO_ERROR;
    if (CodeSet != "ANSI_X3.4-1968" && !CodeSet.isEmpty()) {
        TConverter converter(ucnv_open(CodeSet.constData(), &error));
        if (U_SUCCESS(error))
            return converter;
    }
    error = U_ZERO_ERROR;
    return TConverter(ucnv_open("US-ASCII", &error));
}

bool IsUtf8Converter(UConverter* Converter)
{
    UErrorCode error = U_ZERO_ERROR;
    return std::strcmp(ucnv_getName(Converter, &error), "UTF-8") == 0;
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
        static TBestFit instance;
        return instance;
    }

    QList<QString> Candidates(char32_t C)
    {
        QList<QString> found;
        const QString original = QString::fromUcs4(&C, 1);
        auto offer = [&](const QString& candidate) {
            if (candidate.isEmpty() || candidate == original || found.contains(candidate))
                return;
            for (const QChar ch : candidate)
                if (ch.isSurrogate() || IsControl(ch.unicode()))
                    return;
            found += candidate;
        };
        {
            const std::lock_guard lock(FMutex);
            if (FLatinAscii) {
                UChar buffer[64];
                int32_t length = int32_t(original.size());
                std::memcpy(buffer, original.utf16(), size_t(length) * sizeof(UChar));
                int32_t limit = length;
                UErrorCode error = U_ZERO_ERROR;
                utrans_transUChars(FLatinAscii, buffer, &length, 64, 0, &limit, &error);
                if (U_SUCCESS(error))
                    offer(QString(reinterpret_cast<const QChar*>(buffer), length));
            }
        }
        if (FNfkd) {
            UChar buffer[64];
            UErrorCode error = U_ZERO_ERROR;
            const int32_t length =
                unorm2_normalize(FNfkd, reinterpret_cast<const UChar*>(original.utf16()),
                                 int32_t(original.size()), buffer, 64, &error);
            if (U_SUCCESS(error)) {
                QString stripped;
                for (int32_t i = 0; i < length; ++i)
                    if ((U_GET_GC_MASK(buffer[i]) & U_GC_M_MASK) == 0)
                        stripped += QChar(buffer[i]);
                offer(stripped);
            }
        }
        return found;
    }

private:
    TBestFit()
    {
        UErrorCode error = U_ZERO_ERROR;
        static const UChar id[] = u"Latin-ASCII";
        FLatinAscii = utrans_openU(id, -1, UTRANS_FORWARD, nullptr, 0, nullptr, &error);
        if (U_FAILURE(error))
            FLatinAscii = nullptr;
        error = U_ZERO_ERROR;
        FNfkd = unorm2_getNFKDInstance(&error);
        if (U_FAILURE(error))
            FNfkd = nullptr;
    }
    ~TBestFit()
    {
        if (FLatinAscii)
            utrans_close(FLatinAscii);
    }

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
        if (!FConverter)
            return;
        UErrorCode error = U_ZERO_ERROR;
        ucnv_setFromUCallBack(FConverter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr,
                              nullptr, &error);
        ucnv_setFallback(FConverter.get(), true);
        FUtf8 = IsUtf8Converter(FConverter.get());
        // The ASCII shortcut is safe only where the 128 ASCII codes stand for themselves.
        char16_t ascii[128];
        for (char16_t c = 0; c < 128; ++c)
            ascii[c] = c;
        QByteArray bytes;
        FAsciiCompatible = Convert(ascii, 128, bytes) && bytes.size() == 128;
        for (int c = 0; FAsciiCompatible && c < 128; ++c)
            FAsciiCompatible = bytes.at(c) == char(c);
        if (!FAsciiCompatible && !Convert(u"?", 1, FQuestionMark))
            FQuestionMark = "?";
    }

    QByteArray Encode(const QString& Text)
    {
        if (FUtf8)
            return EncodeUtf8(WithoutLoneSurrogates(Text));
        // The usual password list is all ASCII: Qt's vectorised test and
        // narrowing do it in two passes.
        if (FAsciiCompatible && QtPrivate::isAscii(QStringView(Text)))
            return Text.toLatin1();
        QByteArray out;
        out.reserve(Text.size());
        const char16_t* units = reinterpret_cast<const char16_t*>(Text.utf16());
        const qsizetype n = Text.size();
        for (qsizetype i = 0; i < n;) {
            if (FAsciiCompatible) {
                i = AppendAsciiRun(out, units, i, n);
                if (i == n)
                    break;
            }
            const char16_t unit = units[i];
            qsizetype width = 1;
            char32_t c = unit;
            if (IsSurrogatePairAt(Text, i)) {
                c = QChar::surrogateToUcs4(unit, Text.at(i + 1).unicode());
                width = 2;
            }
            AppendCodePoint(out, Text.constData() + i, width, c);
            i += width;
        }
        return out;
    }

private:
    // A UTF-8 character set holds every character; a lone surrogate has
    // nothing to stand in for it.
    static QString WithoutLoneSurrogates(const QString& Text)
    {
        QString result = Text;
        for (qsizetype i = 0; i < result.size(); ++i) {
            const QChar c = result.at(i);
            if (IsSurrogatePairAt(result, i))
                ++i;
            else if (c.isSurrogate())
                result[i] = u'?';
        }
        return result;
    }

    void AppendCodePoint(QByteArray& Out, const QChar* Units, qsizetype Count, char32_t C)
    {
        if (QChar::isSurrogate(C)) {
            // A lone surrogate has no character to stand in for.
            Out += FQuestionMark;
            return;
        }
        QByteArray bytes;
        if (TryConvert(reinterpret_cast<const char16_t*>(Units), Count, !IsControl(C), bytes)) {
            Out += bytes;
            return;
        }
        for (const QString& candidate : TBestFit::Instance().Candidates(C)) {
            if (TryConvert(reinterpret_cast<const char16_t*>(candidate.utf16()), candidate.size(),
                           true, bytes)) {
                Out += bytes;
                return;
            }
        }
        Out += FQuestionMark;
    }

    // Printable: the result must not hold a control code, which some
    // conversion tables use as their fallback.
    bool TryConvert(const char16_t* Source, qsizetype Count, bool Printable, QByteArray& Bytes)
    {
        if (!FConverter) {
            Bytes.clear();
            for (qsizetype i = 0; i < Count; ++i) {
                if (Source[i] >= 0x80)
                    return false;
                Bytes += char(Source[i]);
            }
            return true;
        }
        // Some character sets skip what Unicode calls default-ignorable
        // (a variation selector, say) instead of refusing it: nothing is no
        // stand-in either.
        if (!Convert(Source, Count, Bytes) || (Count > 0 && Bytes.isEmpty()))
            return false;
        if (Printable && FAsciiCompatible)
            for (const char b : Bytes)
                if (uchar(b) < 0x20 || b == 0x7F)
                    return false;
        return true;
    }

    bool Convert(const char16_t* Source, qsizetype Count, QByteArray& Bytes)
    {
        ucnv_resetFromUnicode(FConverter.get());
        UErrorCode error = U_ZERO_ERROR;
        Bytes.resize(Count *
                     UCNV_GET_MAX_BYTES_FOR_STRING(1, ucnv_getMaxCharSize(FConverter.get())));
        const int32_t n =
            ucnv_fromUChars(FConverter.get(), Bytes.data(), int32_t(Bytes.size()),
                            reinterpret_cast<const UChar*>(Source), int32_t(Count), &error);
        if (U_FAILURE(error)) {
            Bytes.clear();
            return false;
        }
        Bytes.resize(n);
        return true;
    }

    TConverter FConverter;
    bool FUtf8 = false;
    bool FAsciiCompatible = true;
    QByteArray FQuestionMark = "?";
};

} // namespace

QByteArray LocaleCodeSetName()
{
    // The environment's locale, as setlocale(LC_ALL, "") would pick it, read
    // without changing the process's own locale.
    QByteArray name;
    if (locale_t locale = newlocale(LC_CTYPE_MASK, "", locale_t(nullptr))) {
        name = nl_langinfo_l(CODESET, locale);
        freelocale(locale);
    }
    if (name.isEmpty() || name == "ANSI_X3.4-1968")
        return QByteArrayLiteral("US-ASCII");
    return name;
}

namespace {

void ToUnicodeReplacement(const void*, UConverterToUnicodeArgs* Args, const char*, int32_t,
                          UConverterCallbackReason Reason, UErrorCode* Error)
{
    if (Reason > UCNV_IRREGULAR)
        return;
    *Error = U_ZERO_ERROR;
    static const UChar replacement = 0xFFFD;
    ucnv_cbToUWriteUChars(Args, &replacement, 1, 0, Error);
}

} // namespace

QByteArray EncodeUtf7(const QString& Text)
{
    UErrorCode error = U_ZERO_ERROR;
    TConverter converter(ucnv_open("UTF-7", &error));
    if (U_FAILURE(error))
        return QByteArray();
    const auto* source = reinterpret_cast<const UChar*>(Text.utf16());
    QByteArray out(int(Text.size()) * 3 + 8, Qt::Uninitialized);
    int32_t n = ucnv_fromUChars(converter.get(), out.data(), int32_t(out.size()), source,
                                int32_t(Text.size()), &error);
    if (error == U_BUFFER_OVERFLOW_ERROR) {
        error = U_ZERO_ERROR;
        out.resize(n);
        n = ucnv_fromUChars(converter.get(), out.data(), int32_t(out.size()), source,
                            int32_t(Text.size()), &error);
    }
    out.resize(U_SUCCESS(error) ? n : 0);
    return out;
}

QByteArray EncodeAnsiText(const QString& Text, const QByteArray& AnsiCodeSet)
{
    return TSubstitutingEncoder(OpenCodeSet(AnsiCodeSet)).Encode(Text);
}

QByteArray EncodeAsciiText(const QString& Text)
{
    return TSubstitutingEncoder(nullptr).Encode(Text);
}

QString DecodeAnsiText(const QByteArray& Bytes, const QByteArray& AnsiCodeSet)
{
    const TConverter converter = OpenCodeSet(AnsiCodeSet);
    if (!converter)
        return QString();
    if (IsUtf8Converter(converter.get()))
        return QString::fromUtf8(Bytes);
    UErrorCode error = U_ZERO_ERROR;
    ucnv_setToUCallBack(converter.get(), ToUnicodeReplacement, nullptr, nullptr, nullptr, &error);
    QString text(Bytes.size() + 16, Qt::Uninitialized);
    int32_t n =
        ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(text.data()), int32_t(text.size()),
                      Bytes.constData(), int32_t(Bytes.size()), &error);
    if (error == U_BUFFER_OVERFLOW_ERROR) {
        error = U_ZERO_ERROR;
        text.resize(n);
        n = ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(text.data()),
                          int32_t(text.size()), Bytes.constData(), int32_t(Bytes.size()), &error);
    }
    text.resize(U_SUCCESS(error) ? n : 0);
    return text;
}
