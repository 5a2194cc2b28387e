#include "encoding/MyTextEncoding.h"

#include "common/TextUnits.h"

#include <QStringDecoder>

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

void AppendUtf16(QByteArray& Out, const QString& Text, bool BigEndian)
{
    const qsizetype start = Out.size();
    Out.resize(start + Text.size() * 2);
    char* p = Out.data() + start;
    for (const QChar c : Text) {
        const char16_t u = c.unicode();
        const char hi = char(u >> 8);
        const char lo = char(u & 0xFF);
        *p++ = BigEndian ? hi : lo;
        *p++ = BigEndian ? lo : hi;
    }
}

// UTF-8 with a lone surrogate written as U+FFFD, so that what we write is
// always valid UTF-8 and reads back.
// Appends the run of ASCII units that starts at Units[From] to Out in one piece
// and returns where the run ends. Password lists are mostly such runs.
qsizetype AppendAsciiRun(QByteArray& Out, const char16_t* Units, qsizetype From, qsizetype Size)
{
    qsizetype end = From;
    while (end < Size && Units[end] < 0x80)
        ++end;
    if (end > From) {
        const qsizetype old = Out.size();
        Out.resize(old + (end - From));
        char* target = Out.data() + old;
        for (qsizetype i = From; i < end; ++i)
            *target++ = char(Units[i]);
    }
    return end;
}

QByteArray EncodeUtf8(const QString& Text)
{
    QByteArray out;
    out.reserve(Text.size() * 3);
    const char16_t* units = reinterpret_cast<const char16_t*>(Text.utf16());
    const qsizetype n = Text.size();
    for (qsizetype i = 0; i < n; ++i) {
        i = AppendAsciiRun(out, units, i, n);
        if (i == n)
            break;
        char32_t c = units[i];
        if (IsSurrogatePairAt(Text, i))
            c = QChar::surrogateToUcs4(char16_t(c), units[++i]);
        else if (QChar::isSurrogate(c))
            c = 0xFFFD;
        if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
        }
        out += char(0x80 | (c & 0x3F));
    }
    return out;
}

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
        if (!Convert(Source, Count, Bytes))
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

const QStringList& EncodingNames()
{
    static const QStringList names = {
        QStringLiteral("ANSI"),    QStringLiteral("ASCII"),
        QStringLiteral("Unicode"), QStringLiteral("Big Endian Unicode"),
        QStringLiteral("UTF-8"),   QStringLiteral("UTF-7")};
    return names;
}

QString EncodingName(TTextEncoding Encoding)
{
    return EncodingNames().at(int(Encoding));
}

TTextEncoding EncodingFromName(const QString& Name)
{
    const qsizetype index = EncodingNames().indexOf(Name, 0);
    return index < 0 ? TTextEncoding::Ansi : TTextEncoding(index);
}

QByteArray ByteOrderMark(TTextEncoding Encoding)
{
    switch (Encoding) {
    case TTextEncoding::Unicode:
        return QByteArrayLiteral("\xFF\xFE");
    case TTextEncoding::BigEndianUnicode:
        return QByteArrayLiteral("\xFE\xFF");
    case TTextEncoding::Utf8:
        return QByteArrayLiteral("\xEF\xBB\xBF");
    case TTextEncoding::Ansi:
    case TTextEncoding::Ascii:
    case TTextEncoding::Utf7:
        break;
    }
    return QByteArray();
}

QByteArray AnsiCodeSetName()
{
    static const QByteArray name = LocaleCodeSetName();
    return name;
}

QByteArray EncodeText(const QString& Text, TTextEncoding Encoding)
{
    if (Encoding == TTextEncoding::Ansi)
        return EncodeText(Text, Encoding, AnsiCodeSetName());
    return EncodeText(Text, Encoding, QByteArray());
}

QByteArray EncodeText(const QString& Text, TTextEncoding Encoding, const QByteArray& AnsiCodeSet)
{
    switch (Encoding) {
    case TTextEncoding::Ansi:
        return TSubstitutingEncoder(OpenCodeSet(AnsiCodeSet)).Encode(Text);
    case TTextEncoding::Ascii:
        return TSubstitutingEncoder(nullptr).Encode(Text);
    case TTextEncoding::Unicode:
    case TTextEncoding::BigEndianUnicode: {
        QByteArray out;
        AppendUtf16(out, Text, Encoding == TTextEncoding::BigEndianUnicode);
        return out;
    }
    case TTextEncoding::Utf8:
        return EncodeUtf8(Text);
    case TTextEncoding::Utf7:
        return EncodeUtf7(Text);
    }
    return QByteArray();
}

QString DecodeAnsiText(const QByteArray& Bytes)
{
    return DecodeAnsiText(Bytes, AnsiCodeSetName());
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

std::optional<QString> DecodeUtf8Strict(const char* Data, qsizetype Size)
{
    const auto* p = reinterpret_cast<const unsigned char*>(Data);
    const auto* end = p + Size;
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            ++p;
            continue;
        }
        int trail;
        unsigned char low = 0x80, high = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            trail = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            trail = 2;
            if (b == 0xE0)
                low = 0xA0; // no overlong forms
            else if (b == 0xED)
                high = 0x9F; // no surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            trail = 3;
            if (b == 0xF0)
                low = 0x90;
            else if (b == 0xF4)
                high = 0x8F; // nothing above U+10FFFF
        } else {
            return std::nullopt;
        }
        if (end - p <= trail)
            return std::nullopt;
        if (p[1] < low || p[1] > high)
            return std::nullopt;
        for (int k = 2; k <= trail; ++k)
            if ((p[k] & 0xC0) != 0x80)
                return std::nullopt;
        p += trail + 1;
    }
    // QString::fromUtf8 would drop a mark at the start; the caller has taken
    // off the one that chose the encoding, and a second one is text.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(Data, Size));
}
