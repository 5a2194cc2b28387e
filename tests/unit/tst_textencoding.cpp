// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "encoding/MyTextEncoding.h"
#include "support/ScopedEnvironment.h"

#include <QTest>

#include <optional>
#include <vector>

// Runs encode and decode functions against tables of literal text and bytes. A slot ending in
// _data fills a table, and the slot named without that ending then runs once per row, fetching
// columns by the names and types the table declared. The two metatype declarations let the
// encoding enum and the optional text travel as columns. Encoding rows end in EncodeText; decoding
// rows end in DecodeAnsiText or, through DecodeStrictFrom, in DecodeUtf8Strict. Where the Windows
// converters give other results than the ones used elsewhere, the tables split on Q_OS_WIN. Rows
// share no state, so a row can be added or moved freely within its table.
Q_DECLARE_METATYPE(TTextEncoding)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// The length comes from the terminating zero unit, so Text must be a NUL-terminated literal
// without U+0000 inside. A character such as U+1F600 arrives as two units, D83D and DE00.
QString U(const char16_t* Text)
{
    return QString::fromUtf16(Text);
}

QString LoneHighSurrogate()
{
    return QString(QChar(char16_t(0xD83D)));
}

// DecodeUtf8Strict over the first Size bytes of Buffer, held in an allocation
// of exactly Buffer's size: a QByteArray has a NUL after its bytes, which
// hides a read past the end, while here the sanitizer build reports one.
std::optional<QString> DecodeStrictFrom(const QByteArray& Buffer, qsizetype Size)
{
    // The copy runs from begin() to end() and so leaves the terminating NUL behind. With an empty
    // Buffer, data() may be null, and the decoder is then called with Size 0.
    const std::vector<char> Exact(Buffer.begin(), Buffer.end());
    // Size is passed apart from the length of the allocation and must not exceed it. A smaller
    // Size is how the cut-sequence rows are made.
    return DecodeUtf8Strict(Exact.data(), Size);
}

} // namespace

// Qt Test runs these slots in the order they are declared. There is no shared setup or cleanup, so
// a slot can also be run alone by name.
class TestTextEncoding : public QObject
{
    Q_OBJECT

private slots:
    void names();
    void fromName_data();
    void fromName();
    void byteOrderMark_data();
    void byteOrderMark();
    void exactBytes_data();
    void exactBytes();
    void utf7_data();
    void utf7();
    void substitutes_data();
    void substitutes();
    void substitutesNeverControlCodes();
    void localeCodeSet_data();
    void localeCodeSet();
    void decodeAnsi_data();
    void decodeAnsi();
    void strictUtf8_data();
    void strictUtf8();
    void strictUtf8StopsAtSize_data();
    void strictUtf8StopsAtSize();
};

void TestTextEncoding::names()
{
    // The order is part of the check: the loop below uses the position in this list as the numeric
    // value of the enumerator.
    const QStringList Expected = {QStringLiteral("ANSI"),    QStringLiteral("ASCII"),
                                  QStringLiteral("Unicode"), QStringLiteral("Big Endian Unicode"),
                                  QStringLiteral("UTF-8"),   QStringLiteral("UTF-7")};
    QCOMPARE(EncodingNames(), Expected);
    // The cast ties positions to enumerators, so 0 must be the one named ANSI and 4 the one named
    // UTF-8. A new encoding inserted in the middle shifts the later numbers and needs the same
    // change in Expected.
    for (int I = 0; I < Expected.size(); ++I)
        QCOMPARE(EncodingName(TTextEncoding(I)), Expected.at(I));
}

// The first six rows are the names that names() expects, so both directions of the mapping are
// held to the same spelling.
void TestTextEncoding::fromName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<TTextEncoding>("expected");
    QTest::newRow("ANSI") << QStringLiteral("ANSI") << TTextEncoding::Ansi;
    QTest::newRow("ASCII") << QStringLiteral("ASCII") << TTextEncoding::Ascii;
    QTest::newRow("Unicode") << QStringLiteral("Unicode") << TTextEncoding::Unicode;
    QTest::newRow("Big Endian Unicode")
        << QStringLiteral("Big Endian Unicode") << TTextEncoding::BigEndianUnicode;
    QTest::newRow("UTF-8") << QStringLiteral("UTF-8") << TTextEncoding::Utf8;
    QTest::newRow("UTF-7") << QStringLiteral("UTF-7") << TTextEncoding::Utf7;
    // From here on no name matches exactly. Case, the hyphen and a trailing space all count, and
    // an unmatched name gives Ansi rather than an error.
    QTest::newRow("lower case utf-8") << QStringLiteral("utf-8") << TTextEncoding::Ansi;
    QTest::newRow("upper case UNICODE") << QStringLiteral("UNICODE") << TTextEncoding::Ansi;
    QTest::newRow("UTF8 without hyphen") << QStringLiteral("UTF8") << TTextEncoding::Ansi;
    QTest::newRow("trailing space") << QStringLiteral("UTF-8 ") << TTextEncoding::Ansi;
    QTest::newRow("empty") << QString() << TTextEncoding::Ansi;
}

void TestTextEncoding::fromName()
{
    QFETCH(QString, name);
    QFETCH(TTextEncoding, expected);
    QCOMPARE(EncodingFromName(name), expected);
}

// Only three encodings have a mark. The others expect an empty array, which a caller can write in
// front of the text without a special case.
void TestTextEncoding::byteOrderMark_data()
{
    QTest::addColumn<TTextEncoding>("encoding");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("ANSI") << TTextEncoding::Ansi << QByteArray();
    QTest::newRow("ASCII") << TTextEncoding::Ascii << QByteArray();
    // The mark is U+FEFF in the byte order of the encoding: low byte first gives FF FE, high byte
    // first gives FE FF, and UTF-8 gives EF BB BF.
    QTest::newRow("Unicode") << TTextEncoding::Unicode << QByteArray("\xFF\xFE");
    QTest::newRow("Big Endian Unicode")
        << TTextEncoding::BigEndianUnicode << QByteArray("\xFE\xFF");
    QTest::newRow("UTF-8") << TTextEncoding::Utf8 << QByteArray("\xEF\xBB\xBF");
    QTest::newRow("UTF-7") << TTextEncoding::Utf7 << QByteArray();
}

void TestTextEncoding::byteOrderMark()
{
    QFETCH(TTextEncoding, encoding);
    QFETCH(QByteArray, expected);
    QCOMPARE(ByteOrderMark(encoding), expected);
}

// The ansiCodeSet column matters to the Ansi rows, which name the character set to encode for.
// Rows for the other encodings leave it empty.
void TestTextEncoding::exactBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<TTextEncoding>("encoding");
    QTest::addColumn<QByteArray>("ansiCodeSet");
    QTest::addColumn<QByteArray>("expected");

    // One character for each UTF-8 length from one to four bytes, then a line break. In UTF-16
    // that is 1+1+1+2+2 = 7 units, hence the 14 bytes in the next two rows.
    const QString Mixed = U(u"a\u00E9\u20AC\U0001F600\r\n");
    // The explicit length 14 is needed because the bytes contain zeros; without it the array would
    // end after the first "a". U+1F600 is the pair D83D DE00, written 3D D8 00 DE.
    QTest::newRow("Unicode, low byte first")
        << Mixed << TTextEncoding::Unicode << QByteArray()
        << QByteArray("a\0\xE9\0\xAC\x20\x3D\xD8\x00\xDE\r\0\n\0", 14);
    // Bytes swap within each unit, but the units keep their order: the high surrogate D8 3D still
    // comes before DE 00.
    QTest::newRow("Big Endian Unicode, high byte first")
        << Mixed << TTextEncoding::BigEndianUnicode << QByteArray()
        << QByteArray("\0a\0\xE9\x20\xAC\xD8\x3D\xDE\x00\0\r\0\n", 14);
    // Units are written as they are, without a check for pairs, so D83D becomes 3D D8 and nothing
    // is replaced.
    QTest::newRow("Unicode keeps a lone surrogate")
        << LoneHighSurrogate() << TTextEncoding::Unicode << QByteArray() << QByteArray("\x3D\xD8");
    QTest::newRow("UTF-8") << Mixed << TTextEncoding::Utf8 << QByteArray()
                           << QByteArray("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\r\n");
    // EF BF BD is U+FFFD in UTF-8. The letters around it show that the unit after the surrogate is
    // not swallowed as its missing partner.
    QTest::newRow("UTF-8 writes a lone surrogate as U+FFFD")
        << (QStringLiteral("x") + LoneHighSurrogate() + QStringLiteral("y")) << TTextEncoding::Utf8
        << QByteArray() << QByteArray("x\xEF\xBF\xBDy");
    // A low surrogate first and a high one last have no partner either.
    QTest::newRow("UTF-8 writes lone surrogates at both ends as U+FFFD")
        << (QString(QChar(0xDC00)) + QStringLiteral("x") + LoneHighSurrogate())
        << TTextEncoding::Utf8 << QByteArray() << QByteArray("\xEF\xBF\xBDx\xEF\xBF\xBD");
    // The last character of one length is followed by the first of the next: U+007F takes one byte
    // and U+0080 two, U+07FF two and U+0800 three, U+FFFF three and U+10000 four. U+10FFFF is the
    // end of the range.
    QTest::newRow("UTF-8 at the edges of each length")
        << U(u"\u007F\u0080\u07FF\u0800\uFFFF\U00010000\U0010FFFF") << TTextEncoding::Utf8
        << QByteArray()
        << QByteArray("\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80"
                      "\xF4\x8F\xBF\xBF");
    QTest::newRow("ASCII keeps line breaks and tabs")
        << QStringLiteral("ab\r\ncd\te") << TTextEncoding::Ascii << QByteArray()
        << QByteArray("ab\r\ncd\te");
    QTest::newRow("empty text") << QString() << TTextEncoding::Utf8 << QByteArray() << QByteArray();

    QTest::newRow("ANSI as UTF-8") << Mixed << TTextEncoding::Ansi << QByteArray("UTF-8")
                                   << QByteArray("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\r\n");
#ifdef Q_OS_WIN
    // WideCharToMultiByte writes a lone surrogate as U+FFFD in UTF-8.
    QTest::newRow("ANSI as UTF-8, lone surrogate")
        << (LoneHighSurrogate() + QStringLiteral("z")) << TTextEncoding::Ansi << QByteArray("UTF-8")
        << QByteArray("\xEF\xBF\xBDz");
#else
    // The same text gives "?" here but U+FFFD under TTextEncoding::Utf8: the ANSI route treats the
    // surrogate as a character that cannot be encoded, even when the character set is UTF-8.
    QTest::newRow("ANSI as UTF-8, lone surrogate")
        << (LoneHighSurrogate() + QStringLiteral("z")) << TTextEncoding::Ansi << QByteArray("UTF-8")
        << QByteArray("?z");
#endif
#ifdef Q_OS_WIN
    // Code page 20127 gives each unit of a surrogate pair its own "?".
    QTest::newRow("ANSI as US-ASCII")
        << Mixed << TTextEncoding::Ansi << QByteArray("ANSI_X3.4-1968") << QByteArray("ae???\r\n");
#else
    QTest::newRow("ANSI in the C locale")
        << Mixed << TTextEncoding::Ansi << QByteArray("ANSI_X3.4-1968") << QByteArray("ae??\r\n");
#endif
    // Three outcomes in one row: U+00E9 exists in the set and stays E9, U+0151 does not and loses
    // its accent, and the euro sign becomes "?".
    QTest::newRow("ANSI as ISO-8859-1") << U(u"\u00E9\u0151\u20AC") << TTextEncoding::Ansi
                                        << QByteArray("ISO-8859-1") << QByteArray("\xE9o?");
    QTest::newRow("ANSI as CP1252 holds the euro sign")
        << U(u"\u00E9\u20AC") << TTextEncoding::Ansi << QByteArray("CP1252")
        << QByteArray("\xE9\x80");
    // The literal is split because "a" is a hexadecimal digit: written together, the compiler
    // would read \xFCa as one escape.
    QTest::newRow("ANSI as EUC-JP") << U(u"\u65E5a") << TTextEncoding::Ansi << QByteArray("EUC-JP")
                                    << QByteArray("\xC6\xFC"
                                                  "a");
    // CP1252 would skip a default-ignorable character rather than refuse it.
    QTest::newRow("ANSI as CP1252, a variation selector is no character dropped")
        << U(u"a\uFE00b") << TTextEncoding::Ansi << QByteArray("CP1252") << QByteArray("a?b");
    // An unknown name is no error. The text is encoded by the ASCII rules instead, so e acute
    // becomes "e" as in substitutes_data().
    QTest::newRow("ANSI with an unknown character set is ASCII")
        << U(u"a\u00E9") << TTextEncoding::Ansi << QByteArray("NO-SUCH-CODESET")
        << QByteArray("ae");
    // Control characters already in the text pass through unchanged; the "?" for a C1 control in
    // substitutes_data() concerns a character ASCII cannot hold.
    QTest::newRow("ANSI keeps the text's own control characters")
        << QStringLiteral("a\x01\tb") << TTextEncoding::Ansi << QByteArray("ISO-8859-1")
        << QByteArray("a\x01\tb");
}

void TestTextEncoding::exactBytes()
{
    QFETCH(QString, text);
    QFETCH(TTextEncoding, encoding);
    QFETCH(QByteArray, ansiCodeSet);
    QFETCH(QByteArray, expected);
    // The comparison covers the length as well. No Unicode or UTF-8 row expects a leading mark, so
    // EncodeText must not add one; ByteOrderMark supplies it separately.
    QCOMPARE(EncodeText(text, encoding, ansiCodeSet), expected);
}

void TestTextEncoding::utf7_data()
{
    // The examples of RFC 2152.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");
#ifdef Q_OS_WIN
    // The system encoder ends every base64 run with "-" and encodes the optional direct characters
    // ("!") too.
    QTest::newRow("A not identical to Alpha") << U(u"A\u2262\u0391.") << QByteArray("A+ImIDkQ-.");
    QTest::newRow("Hi Mom smiley") << U(u"Hi Mom -\u263A-!") << QByteArray("Hi Mom -+Jjo--+ACE-");
#else
    // U+2262 and U+0391 share one run: 22 62 03 91 is 32 bits, which fill six base64 digits with
    // four zero bits at the end. The "." is no base64 digit, so it ends the run without a "-".
    QTest::newRow("A not identical to Alpha") << U(u"A\u2262\u0391.") << QByteArray("A+ImIDkQ.");
    // The two hyphens are different things: the first closes the run +Jjo, the second is the
    // hyphen of the text. With one alone, a decoder would take it as the end of the run and lose
    // the text's hyphen.
    QTest::newRow("Hi Mom smiley") << U(u"Hi Mom -\u263A-!") << QByteArray("Hi Mom -+Jjo--!");
#endif
    // A run that reaches the end of the text is closed with "-" too.
    QTest::newRow("Japanese") << U(u"\u65E5\u672C\u8A9E") << QByteArray("+ZeVnLIqe-");
    // Here the closing "-" is required, since the "1" that follows is itself a base64 digit and
    // would be read as part of the run.
    QTest::newRow("pound sign") << U(u"Item 3 is \u00A31.") << QByteArray("Item 3 is +AKM-1.");
    // A bare "+" would open a run, so the sign itself is written as "+-".
    QTest::newRow("plus sign") << QStringLiteral("a+b") << QByteArray("a+-b");
    // UTF-7 encodes UTF-16 units, so D83D DE00 goes into one run as 32 bits, giving six digits.
    QTest::newRow("outside the BMP") << U(u"\U0001F600") << QByteArray("+2D3eAA-");
    QTest::newRow("plain ASCII with line break")
        << QStringLiteral("ab\r\ncd") << QByteArray("ab\r\ncd");
}

void TestTextEncoding::utf7()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(EncodeText(text, TTextEncoding::Utf7), expected);
}

// Each row is checked on two routes to ASCII, so an expected value must hold for both. A character
// is replaced by its closest ASCII form if it has one and by "?" otherwise.
void TestTextEncoding::substitutes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("e acute") << U(u"\u00E9") << QByteArray("e");
    QTest::newRow("accented word") << U(u"\u00DCn\u00EFc\u00F6d\u00E9") << QByteArray("Unicode");
#ifdef Q_OS_WIN
    // Best fit is the system's table: one byte for one unit.
#else
    QTest::newRow("sharp s") << U(u"stra\u00DFe") << QByteArray("strasse");
#endif
    QTest::newRow("en dash") << U(u"a\u2013b") << QByteArray("a-b");
    QTest::newRow("fullwidth letter") << U(u"\uFF21") << QByteArray("A");
#ifdef Q_OS_WIN
#else
    QTest::newRow("trade mark") << U(u"\u2122") << QByteArray("TM");
#endif
    QTest::newRow("no stand-in: euro") << U(u"\u20AC") << QByteArray("?");
    QTest::newRow("no stand-in: CJK, one each") << U(u"\u65E5\u672C") << QByteArray("??");
#ifdef Q_OS_WIN
    QTest::newRow("pair outside the BMP, a ? for each unit")
        << U(u"a\U0001F600b") << QByteArray("a??b");
#else
    QTest::newRow("pair outside the BMP is one character")
        << U(u"a\U0001F600b") << QByteArray("a?b");
#endif
    QTest::newRow("lone surrogate")
        << (QStringLiteral("a") + LoneHighSurrogate()) << QByteArray("a?");
    // Removing accents must not leave nothing behind: a mark without a base letter becomes "?"
    // instead of vanishing.
    QTest::newRow("lone combining mark") << U(u"\u0301") << QByteArray("?");
    QTest::newRow("C1 control") << U(u"\u0085") << QByteArray("?");
    // 7F is within ASCII, so it is kept although it is a control character, unlike U+0085 in the
    // row above.
    QTest::newRow("DEL stays") << QStringLiteral("\x7F") << QByteArray("\x7F");
}

void TestTextEncoding::substitutes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(EncodeText(text, TTextEncoding::Ascii), expected);
    // ANSI_X3.4-1968 is the name glibc gives the character set of the C locale. With it, Ansi must
    // give the same bytes as Ascii.
    QCOMPARE(EncodeText(text, TTextEncoding::Ansi, "ANSI_X3.4-1968"), expected);
}

void TestTextEncoding::substitutesNeverControlCodes()
{
    // Every BMP character that is neither a control nor a surrogate: the
    // ASCII form is printable and never empty.
    for (char32_t C = 0xA0; C < 0x10000; ++C) {
        if (QChar::isSurrogate(C))
            continue;
        const QString Text = QStringLiteral("<") + QChar(char16_t(C)) + QStringLiteral(">");
        const QByteArray Bytes = EncodeText(Text, TTextEncoding::Ascii);
        // Three bytes are the two brackets and at least one between them, so a character that
        // vanishes fails here. The message is the code point in hexadecimal, as the loop has no
        // row name to show.
        QVERIFY2(Bytes.size() >= 3 && Bytes.startsWith('<') && Bytes.endsWith('>'),
                 qPrintable(QString::number(uint(C), 16)));
        // The cast matters where char is signed: there E9 would be negative and compare wrongly
        // with the upper bound.
        for (const char B : Bytes)
            QVERIFY2(uchar(B) >= 0x20 && uchar(B) < 0x7F, qPrintable(QString::number(uint(C), 16)));
    }
}

void TestTextEncoding::localeCodeSet_data()
{
#ifdef Q_OS_WIN
    // The ANSI code page of the user's locale, en-US under scripts/wine-run.sh.
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("ANSI code page") << QByteArray("CP1252");
#else
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("C") << QByteArray("C") << QByteArray("US-ASCII");
    QTest::newRow("POSIX") << QByteArray("POSIX") << QByteArray("US-ASCII");
    QTest::newRow("C.UTF-8") << QByteArray("C.UTF-8") << QByteArray("UTF-8");
    // The name ends in UTF-8, yet US-ASCII is expected: the answer depends on whether the locale
    // can be loaded, not on the text of its name.
    QTest::newRow("not installed") << QByteArray("xx_NOWHERE.UTF-8") << QByteArray("US-ASCII");
#endif
}

void TestTextEncoding::localeCodeSet()
{
#ifdef Q_OS_WIN
    QFETCH(QByteArray, expected);
    QCOMPARE(LocaleCodeSetName(), expected);
    QCOMPARE(AnsiCodeSetName(), expected);
#else
    QFETCH(QByteArray, locale);
    QFETCH(QByteArray, expected);
    // LC_ALL overrides LANG and the other LC_ variables, so the row does not depend on the
    // caller's environment. The object needs a name, since a temporary would be gone before the
    // next line. Rows expect different answers in one process, so LocaleCodeSetName must not keep
    // the first.
    const TScopedEnvironment All("LC_ALL", locale);
    QCOMPARE(LocaleCodeSetName(), expected);
#endif
}

void TestTextEncoding::decodeAnsi_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("ansiCodeSet");
    QTest::addColumn<QString>("expected");
    QTest::newRow("UTF-8") << QByteArray("a\xC3\xA9") << QByteArray("UTF-8") << U(u"a\u00E9");
    // An invalid byte becomes one U+FFFD and decoding goes on after it, unlike DecodeUtf8Strict,
    // which refuses the input. The literal is split because "b" would otherwise join the escape.
    QTest::newRow("UTF-8, invalid byte") << QByteArray("a\xFF"
                                                       "b")
                                         << QByteArray("UTF-8") << U(u"a\uFFFDb");
#ifdef Q_OS_WIN
    // Code page 20127 reads a byte above 127 without its high bit.
    QTest::newRow("US-ASCII, byte above 127")
        << QByteArray("a\xE9"
                      "b")
        << QByteArray("ANSI_X3.4-1968") << QStringLiteral("aib");
#else
    QTest::newRow("C locale, byte above 127") << QByteArray("a\xE9"
                                                            "b")
                                              << QByteArray("ANSI_X3.4-1968") << U(u"a\uFFFDb");
#endif
    QTest::newRow("ISO-8859-1") << QByteArray("\xE9t\xE9") << QByteArray("ISO-8859-1")
                                << U(u"\u00E9t\u00E9");
    QTest::newRow("CP1252 euro sign") << QByteArray("\x80") << QByteArray("CP1252") << U(u"\u20AC");
    QTest::newRow("EUC-JP") << QByteArray("\xC6\xFC") << QByteArray("EUC-JP") << U(u"\u65E5");
}

void TestTextEncoding::decodeAnsi()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, ansiCodeSet);
    QFETCH(QString, expected);
    QCOMPARE(DecodeAnsiText(bytes, ansiCodeSet), expected);
}

void TestTextEncoding::strictUtf8_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<std::optional<QString>>("expected");
    // Empty input is valid: the result holds an empty text, which is not the same as holding none.
    QTest::newRow("empty") << QByteArray() << std::optional<QString>(QString());
    QTest::newRow("valid, every length") << QByteArray("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80")
                                         << std::optional<QString>(U(u"a\u00E9\u20AC\U0001F600"));
    QTest::newRow("highest code point")
        << QByteArray("\xF4\x8F\xBF\xBF") << std::optional<QString>(U(u"\U0010FFFF"));
    // A mark at the start is text like any other (U+FEFF); QString::fromUtf8
    // (and fromUtf16) would drop it.
    QTest::newRow("byte-order mark at the start is kept")
        << QByteArray("\xEF\xBB\xBF[x]")
        << std::optional<QString>(QChar(0xFEFF) + QStringLiteral("[x]"));
    // None means the whole input is refused. The rows below expect neither the valid text before
    // the fault nor a U+FFFD in its place.
    const std::optional<QString> None;
    // Overlong forms spell a character in more bytes than it needs. C0 80 would be U+0000, and
    // both E0 80 AF and F0 80 80 AF would be the slash, U+002F.
    QTest::newRow("overlong two bytes") << QByteArray("\xC0\x80") << None;
    QTest::newRow("overlong three bytes") << QByteArray("\xE0\x80\xAF") << None;
    QTest::newRow("overlong four bytes") << QByteArray("\xF0\x80\x80\xAF") << None;
    // By its bit pattern this is U+D800, a surrogate, which UTF-8 may not contain.
    QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << None;
    // F4 is a valid lead byte, as the highest-code-point row shows, but with 90 after it the value
    // is 110000, one past the end. The second byte has to be checked together with the lead.
    QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << None;
    QTest::newRow("F5 lead byte") << QByteArray("\xF5\x80\x80\x80") << None;
    QTest::newRow("lone continuation byte") << QByteArray("a\x80") << None;
    QTest::newRow("truncated at the end") << QByteArray("a\xE2\x82") << None;
    QTest::newRow("truncated before ASCII") << QByteArray("\xE2\x82"
                                                          "a")
                                            << None;
    QTest::newRow("FF byte") << QByteArray("\xFF") << None;
}

void TestTextEncoding::strictUtf8()
{
    QFETCH(QByteArray, bytes);
    QFETCH(std::optional<QString>, expected);
    QCOMPARE(DecodeStrictFrom(bytes, bytes.size()), expected);
}

void TestTextEncoding::strictUtf8StopsAtSize_data()
{
    // The bytes handed over are the first size bytes of a longer buffer (the
    // settings reader hands over what follows the byte-order mark), and the
    // bytes after them would complete or change a sequence if read.
    QTest::addColumn<QByteArray>("buffer");
    // The column is int so that the plain numbers in the rows match its type; the value widens to
    // qsizetype in the call to DecodeStrictFrom.
    QTest::addColumn<int>("size");
    QTest::addColumn<std::optional<QString>>("expected");
    const std::optional<QString> None;
    QTest::newRow("two bytes, cut after the lead") << QByteArray("\xC3\xA9") << 1 << None;
    QTest::newRow("three bytes, cut after the lead") << QByteArray("\xE2\x82\xAC") << 1 << None;
    QTest::newRow("three bytes, cut after two") << QByteArray("\xE2\x82\xAC") << 2 << None;
    QTest::newRow("four bytes, cut after two") << QByteArray("\xF0\x9F\x98\x80") << 2 << None;
    QTest::newRow("four bytes, cut after three") << QByteArray("\xF0\x9F\x98\x80") << 3 << None;
    // Size 3 covers "a", "b" and the lead byte C3. The two good letters are not returned on their
    // own.
    QTest::newRow("text, then a cut sequence") << QByteArray("ab\xC3\xA9") << 3 << None;
    QTest::newRow("cut before a sequence")
        << QByteArray("ab\xC3\xA9") << 2 << std::optional<QString>(U(u"ab"));
    QTest::newRow("whole sequence, a lead byte after it")
        << QByteArray("\xC3\xA9\xE2") << 2 << std::optional<QString>(U(u"\u00E9"));
    // Size 3 ends exactly after the euro sign. Reading on would meet 80, a lone continuation byte,
    // and wrongly refuse the text.
    QTest::newRow("whole sequence, a continuation byte after it")
        << QByteArray("\xE2\x82\xAC\x80") << 3 << std::optional<QString>(U(u"\u20AC"));
    QTest::newRow("nothing of a sequence")
        << QByteArray("\xC3\xA9") << 0 << std::optional<QString>(QString());
}

void TestTextEncoding::strictUtf8StopsAtSize()
{
    QFETCH(QByteArray, buffer);
    QFETCH(int, size);
    QFETCH(std::optional<QString>, expected);
    QCOMPARE(DecodeStrictFrom(buffer, size), expected);
}

QTEST_APPLESS_MAIN(TestTextEncoding)
#include "tst_textencoding.moc"
