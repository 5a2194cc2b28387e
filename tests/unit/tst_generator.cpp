// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/MyFunctions.h"
#include "common/TextUnits.h"
#include "generation/PasswordGenerator.h"
#include "platform/RandomSource.h"
#include "support/ScriptedRandom.h"
#include "support/TestOptions.h"

#include <QTest>

#include <vector>

// Generates password batches from scripted random bytes, where the text and the bytes used can be
// compared exactly, and from the system source, where lengths, characters and frequencies are
// checked. Many cases go through Generate(), which collects a batch in a TTextTarget. Others call
// GeneratePasswords() themselves, to see what it does to the target and to the ASCII flag. The
// line break helpers and TTextTarget have their own cases at the end. The declaration below lets
// whole option sets be a data column.
Q_DECLARE_METATYPE(TPasswordOptions)

namespace {

const QString DefaultPool =
    QStringLiteral("abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ2345678923456789");
// Outside the BMP, so a QString holds each of these two characters as a surrogate pair: one
// character, but size() 2.
const QString Smile = QStringLiteral("\U0001F600");
const QString Rocket = QStringLiteral("\U0001F680");

// An empty pool gives a marker text, which a comparison cannot mistake for a batch that is rightly
// empty. IsPasswordAscii is then left as it was.
QString Generate(const TPasswordOptions& Options, bool* IsPasswordAscii = nullptr)
{
    TTextTarget Target;
    bool Ascii = false;
    const TGenerateResult Result = GeneratePasswords(Options, Target, Ascii);
    if (Result != TGenerateResult::Generated)
        return QStringLiteral("<empty pool>");
    if (IsPasswordAscii != nullptr)
        *IsPasswordAscii = Ascii;
    return Target.Text();
}

// A half counts as alone if it is not part of a pair at its place. In a high half followed by a
// whole pair, the first unit is alone and the pair is not.
bool HasLoneSurrogate(const QString& Text)
{
    for (qsizetype I = 0; I < Text.size(); ++I) {
        // Together with the loop's own step this passes both halves, so the low half is not looked
        // at by itself.
        if (IsSurrogatePairAt(Text, I))
            ++I;
        else if (Text.at(I).isSurrogate())
            return true;
    }
    return false;
}

// A target that only has the four basic operations, as the window's pane
// has, and records how the batch uses them.
class TRecordingTarget : public TPasswordTarget
{
public:
    void Clear() override
    {
        Calls << QStringLiteral("Clear");
        FText.clear();
    }
    // Ends each line with CR LF, the last one too, which leaves the batch a trailing break to
    // remove.
    void Add(const QString& Line) override
    {
        Calls << QStringLiteral("Add");
        FText += Line + QStringLiteral("\r\n");
    }
    // Reading is not recorded, so Calls lists just the calls that change the text.
    QString Text() const override { return FText; }
    void SetText(const QString& Text) override
    {
        Calls << QStringLiteral("SetText");
        // Converts lone CR and LF to CR LF, as TTextTarget does in textTarget().
        FText = NormaliseLineBreaks(Text);
    }

    QStringList Calls;

private:
    QString FText;
};

} // namespace

class TestGenerator : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void defaultOptions();
    void lengthOneCountThousand();
    void singleCharacterPool();
    void drawsFollowTheBytes();
    void largePoolDrawsAsRandomBetween();
    void largestBatch();

    void emptyPool_data();
    void emptyPool();

    void isPasswordAscii_data();
    void isPasswordAscii();

    void batchText_data();
    void batchText();

    void charactersOutsideTheBmp_data();
    void charactersOutsideTheBmp();
    void outsideTheBmpNeverSplit();

    void targetSteps();

    void trimTrailingLineBreaks_data();
    void trimTrailingLineBreaks();

    void normaliseLineBreaks_data();
    void normaliseLineBreaks();

    void textTarget();
};

// Puts the default source back after each test function and data row, so that cases drawing from
// the system source, such as largestBatch(), are not fed scripted bytes.
void TestGenerator::cleanup()
{
    SetRandomByteSourceForTesting(nullptr);
}

void TestGenerator::defaultOptions()
{
    // Starts as the opposite of the expected value, so true can only come from the batch.
    bool Ascii = false;
    const QString Text = Generate(TPasswordOptions(), &Ascii);
    QVERIFY(Ascii);
    // A break at the end would make the split below give a sixth, empty line.
    QVERIFY(!Text.endsWith(u'\n') && !Text.endsWith(u'\r'));
    const QStringList Lines = Text.split(QStringLiteral("\r\n"));
    QCOMPARE(Lines.size(), 5);
    for (const QString& Line : Lines) {
        QCOMPARE(Line.size(), 10);
        for (QChar C : Line)
            QVERIFY2(DefaultPool.contains(C), qPrintable(Line));
    }
}

void TestGenerator::lengthOneCountThousand()
{
    TPasswordOptions Options;
    Options.PasswordLength = 1;
    Options.NumberOfPasswords = 1000;
    const QStringList Lines = Generate(Options).split(QStringLiteral("\r\n"));
    QCOMPARE(Lines.size(), 1000);
    for (const QString& Line : Lines) {
        QCOMPARE(Line.size(), 1);
        QVERIFY(DefaultPool.contains(Line.at(0)));
    }
}

void TestGenerator::singleCharacterPool()
{
    // One entry: every draw is RandomBetween(1, 1), which takes no byte at all.
    TScriptedRandom Random({});
    // The script is empty: a single byte asked for would show in Used().
    QCOMPARE(Generate(CustomOnly(QStringLiteral("#"), 7, 3)),
             QStringLiteral("#######\r\n#######\r\n#######"));
    QCOMPARE(Random.Source.Used(), std::size_t(0));
}

void TestGenerator::drawsFollowTheBytes()
{
    // Pool "abc": one byte per draw, 255 and up rejected, the byte modulo 3
    // picks the entry. Passwords are drawn first to last, character by character.
    TScriptedRandom Random({0, 1, 2, 255, 3, 4, 5, 6, 7});
    // The bytes 0, 1, 2 give a, b, c. 255 is skipped, as 255 = 85 x 3 is where whole rounds of
    // three end, and 3 gives the fourth character, a. The second password comes from 4, 5, 6, 7,
    // which are 1, 2, 0, 1 modulo 3.
    QCOMPARE(Generate(CustomOnly(QStringLiteral("abc"), 4, 2)), QStringLiteral("abca\r\nbcab"));
    // Nine bytes for eight characters: the rejected one counts as used.
    QCOMPARE(Random.Source.Used(), std::size_t(9));
    QVERIFY(!Random.Source.Overrun);
}

void TestGenerator::largePoolDrawsAsRandomBetween()
{
    // 300 entries take two bytes a draw, 65400 and up drawn again: the batch
    // gives what RandomBetween(1, 300) gives from the same bytes, entry by entry.
    QString Pool;
    // U+0100 to U+022B holds no surrogates, so each unit is one entry and entry n stands at index
    // n - 1.
    for (char16_t Unit = 0x100; Unit < 0x100 + 300; ++Unit)
        Pool.append(QChar(Unit));
    TBytes Bytes;
    // One pair in four is rejected, and the other values stay below the limit of 65400. The 400
    // pairs thus allow 300 draws, more than the 2 x 120 needed.
    for (int I = 0; I < 400; ++I) {
        if (I % 4 == 3) // 65535: rejected
            Bytes.insert(Bytes.end(), {0xFF, 0xFF});
        else
            Bytes.insert(Bytes.end(),
                         {static_cast<unsigned char>(I * 37), static_cast<unsigned char>(I)});
    }

    QString Expected;
    {
        // The block ends this script before the second is set up, so both runs read the same bytes
        // from the first one on.
        TScriptedRandom Random(Bytes);
        for (int Line = 0; Line < 2; ++Line) {
            if (Line > 0)
                Expected += QStringLiteral("\r\n");
            // Drawn line by line, in the order of the batch. RandomBetween() counts from 1 here,
            // hence the - 1.
            for (int I = 0; I < 120; ++I)
                Expected += Pool.at(RandomBetween(1, 300) - 1);
        }
        QVERIFY(!Random.Source.Overrun);
    }
    TScriptedRandom Random(Bytes);
    QCOMPARE(Generate(CustomOnly(Pool, 120, 2)), Expected);
    QVERIFY(!Random.Source.Overrun);
}

void TestGenerator::largestBatch()
{
    // 1000 x 1000 from the system source, through several refills of its block.
    TPasswordOptions Options;
    Options.PasswordLength = 1000;
    Options.NumberOfPasswords = 1000;
    // The counter runs on across batches, so only the difference belongs to this one.
    const std::uint64_t Before = RandomBytesUsedForTesting();
    const QString Text = Generate(Options);
    // One byte per draw, and 4 of every 256 drawn again.
    const std::uint64_t Used = RandomBytesUsedForTesting() - Before;
    // 252 of the 256 byte values are usable for 63 entries, so a million draws take about
    // 1,000,000 x 256 / 252 = 1,015,873 bytes. The upper bound leaves ample room for chance.
    QVERIFY2(Used >= 1000000 && Used < 1030000, qPrintable(QString::number(Used)));
    // 1000 characters and CR LF per password, less the break trimmed from the end: 1,001,998.
    QCOMPARE(Text.size(), 1000 * 1002 - 2);
    const QStringList Lines = Text.split(QStringLiteral("\r\n"));
    QCOMPARE(Lines.size(), 1000);
    int Counts[128] = {};
    for (const QString& Line : Lines) {
        QCOMPARE(Line.size(), 1000);
        // The mask keeps the index inside the array even if a character that is not ASCII should
        // turn up.
        for (QChar C : Line)
            ++Counts[C.unicode() & 127];
    }
    // Far-out bounds (a million draws; expected 15873 per letter, 31746 per
    // digit): only a stuck or lopsided draw fails.
    for (QChar C : DefaultPool) {
        // 1,000,000 / 63 is 15873, and digits are in the pool twice. The standard deviation is
        // about 125 for a letter and 175 for a digit, so a sound draw practically cannot miss by
        // 2000.
        const int Expected = C.isDigit() ? 31746 : 15873;
        QVERIFY2(qAbs(Counts[C.unicode()] - Expected) < 2000, qPrintable(QString(C)));
    }
}

// The flag is tried with both start values because an empty pool must leave it alone. One value
// could not tell "unchanged" from "set to that value".
void TestGenerator::emptyPool_data()
{
    QTest::addColumn<bool>("UseCustomChars");
    QTest::addColumn<bool>("AsciiBefore");

    QTest::newRow("custom off, flag was false") << false << false;
    QTest::newRow("custom off, flag was true") << false << true;
    QTest::newRow("custom on but empty, flag was true") << true << true;
}

void TestGenerator::emptyPool()
{
    QFETCH(bool, UseCustomChars);
    QFETCH(bool, AsciiBefore);

    TPasswordOptions Options = CustomOnly(QString(), 10, 5);
    Options.UseCustomChars = UseCustomChars;
    Options.NoSimilarChars = true;
    TTextTarget Target;
    // Old text in the target shows that the batch is emptied even when nothing can be generated,
    // so the last passwords do not pass for new ones.
    Target.SetText(QStringLiteral("the last batch"));
    bool Ascii = AsciiBefore;
    QCOMPARE(GeneratePasswords(Options, Target, Ascii), TGenerateResult::EmptyPool);
    QCOMPARE(Target.Text(), QString());
    QCOMPARE(Ascii, AsciiBefore);
}

// An empty CustomChars column stands for no custom characters, which leaves the default pool.
void TestGenerator::isPasswordAscii_data()
{
    QTest::addColumn<QString>("CustomChars");
    QTest::addColumn<bool>("UseCustomFormat");
    QTest::addColumn<QString>("CustomFormat");
    QTest::addColumn<bool>("Ascii");

    QTest::newRow("ASCII pool, no format") << QString() << false << QString() << true;
    QTest::newRow("non-ASCII custom character")
        << QStringLiteral("\u00e9") << false << QString() << false;
    QTest::newRow("character outside the BMP") << Smile << false << QString() << false;
    QTest::newRow("ASCII template") << QString() << true << QStringLiteral("4-*-4") << true;
    // The same template as in the row after it, where the format is off and its character must not
    // count.
    QTest::newRow("non-ASCII template, format on")
        << QString() << true << QStringLiteral("4\u00a7*") << false;
    QTest::newRow("non-ASCII template, format off")
        << QString() << false << QStringLiteral("4\u00a7*") << true;
    // The template is tested as entered: a non-ASCII character there counts
    // even where no password shows it.
    QTest::newRow("non-ASCII template without placeholders")
        << QString() << true << QStringLiteral("\u00e9") << false;
    QTest::newRow("non-ASCII pool, ASCII template")
        << QStringLiteral("\u00e9") << true << QStringLiteral("*") << false;
}

void TestGenerator::isPasswordAscii()
{
    QFETCH(QString, CustomChars);
    QFETCH(bool, UseCustomFormat);
    QFETCH(QString, CustomFormat);
    QFETCH(bool, Ascii);

    TPasswordOptions Options;
    // Derived from the column, so that rows without custom characters run with the option off.
    Options.UseCustomChars = !CustomChars.isEmpty();
    Options.CustomChars = CustomChars;
    Options.UseCustomFormat = UseCustomFormat;
    Options.CustomFormat = CustomFormat;
    // No character is drawn at all: the flag follows the pool, not the passwords.
    Options.PasswordLength = 0;
    // Run from both start values: a batch that left the flag untouched would fail one of the two
    // rounds.
    for (bool Before : {false, true}) {
        TTextTarget Target;
        bool IsPasswordAscii = Before;
        QCOMPARE(GeneratePasswords(Options, Target, IsPasswordAscii), TGenerateResult::Generated);
        QCOMPARE(IsPasswordAscii, Ascii);
    }
}

void TestGenerator::batchText_data()
{
    QTest::addColumn<TPasswordOptions>("Options");
    QTest::addColumn<TBytes>("Bytes");
    QTest::addColumn<QString>("Text");

    // With 26 entries, a byte below 26 picks the letter at that index, so the bytes 0 to 9 spell
    // abcdefghij.
    const TPasswordOptions Letters = [] {
        TPasswordOptions Options = CustomOnly(QStringLiteral("abcdefghijklmnopqrstuvwxyz"), 10, 2);
        return Options;
    }();
    // One run of ten bytes for each of the two passwords, which therefore come out the same.
    const TBytes TenTwice = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

    // No password is made, so no byte may be drawn. A negative count must behave like 0.
    QTest::newRow("count 0") << CustomOnly(QStringLiteral("ab"), 10, 0) << TBytes{} << QString();
    QTest::newRow("count -1") << CustomOnly(QStringLiteral("ab"), 10, -1) << TBytes{} << QString();
    QTest::newRow("length 0") << CustomOnly(QStringLiteral("ab"), 0, 3) << TBytes{} << QString();
    QTest::newRow("length -5") << CustomOnly(QStringLiteral("ab"), -5, 3) << TBytes{} << QString();
    // The * has no characters to take, but x and y are still written for each of the three
    // passwords.
    QTest::newRow("length 0, literals still laid out")
        << WithFormat(CustomOnly(QStringLiteral("ab"), 0, 3), QStringLiteral("x*y")) << TBytes{}
        << QStringLiteral("xy\r\nxy\r\nxy");
    // All 20 characters are drawn though none is shown. The two empty passwords leave just line
    // breaks, which the trim removes.
    QTest::newRow("format on, empty template")
        << WithFormat(Letters, QString()) << TenTwice << QString();
    // The format is switched off after WithFormat, so the template stays in the options without
    // being applied.
    QTest::newRow("format off, template ignored") << [&] {
        TPasswordOptions Options = WithFormat(Letters, QStringLiteral("4-*-4"));
        Options.UseCustomFormat = false;
        return Options;
    }() << TenTwice << QStringLiteral("abcdefghij\r\nabcdefghij");
    // The fixed counts take 4 + 4 of the ten characters, and the * gets the 2 between them.
    QTest::newRow("format 4-*-4") << WithFormat(Letters, QStringLiteral("4-*-4")) << TenTwice
                                  << QStringLiteral("abcd-ef-ghij\r\nabcd-ef-ghij");
    // Every character is drawn even where the format uses only some of them.
    QTest::newRow("format uses fewer than drawn") << WithFormat(Letters, QStringLiteral("<3>"))
                                                  << TenTwice << QStringLiteral("<abc>\r\n<abc>");
    // The lone LF and the CR both become CR LF. The CR and the break that ends the first password
    // make the empty line between the two, while the same pair after the last password is trimmed.
    QTest::newRow("line breaks in the template")
        << WithFormat(Letters, QStringLiteral("2\n2\r")) << TenTwice
        << QStringLiteral("ab\r\ncd\r\n\r\nab\r\ncd");
    // The pool is a single entry, so no byte is drawn, and the text consists of breaks alone.
    QTest::newRow("passwords of line breaks vanish at the end")
        << CustomOnly(QStringLiteral("\n"), 2, 2) << TBytes{} << QString();
}

void TestGenerator::batchText()
{
    QFETCH(TPasswordOptions, Options);
    QFETCH(TBytes, Bytes);
    QFETCH(QString, Text);

    TScriptedRandom Random(Bytes);
    QCOMPARE(Generate(Options), Text);
    // A row has to script exactly the bytes its batch takes, rejected ones included: a byte left
    // over fails as well.
    QCOMPARE(Random.Source.Used(), Bytes.size());
}

void TestGenerator::charactersOutsideTheBmp_data()
{
    QTest::addColumn<TPasswordOptions>("Options");
    QTest::addColumn<TBytes>("Bytes");
    QTest::addColumn<QString>("Text");

    const QString High = QString(QChar(0xD800));
    const QString Low = QString(QChar(0xDC00));

    // A pair is one entry: two entries, one byte each, the byte's low bit picks.
    QTest::newRow("pair is one entry")
        << CustomOnly(QStringLiteral("a") + Smile, 3, 1) << TBytes{1, 0, 1} << Smile + u'a' + Smile;
    // One pair alone is a pool of one entry, so no byte is used. Counted as two halves, it would
    // need draws.
    QTest::newRow("pairs only") << CustomOnly(Smile, 3, 2) << TBytes{}
                                << Smile + Smile + Smile + QStringLiteral("\r\n") + Smile + Smile +
                                       Smile;
    // Four code units but two entries: byte 1 picks the second pair, byte 0 the first.
    QTest::newRow("two different pairs")
        << CustomOnly(Smile + Rocket, 2, 1) << TBytes{1, 0} << Rocket + Smile;
    // Three entries are shared between two stars: the first gets two, the second the remaining a.
    QTest::newRow("format counts entries")
        << WithFormat(CustomOnly(QStringLiteral("a") + Smile, 3, 1), QStringLiteral("*-*"))
        << TBytes{1, 1, 0} << Smile + Smile + QStringLiteral("-a");
    // Four entries are drawn and the template places 1 + 2 of them, so the fourth is not shown.
    QTest::newRow("format with the pool's pairs only")
        << WithFormat(CustomOnly(Smile, 4, 1), QStringLiteral("{1-2}")) << TBytes{}
        << QStringLiteral("{") + Smile + u'-' + Smile + Smile + u'}';
    // A surrogate the user entered alone stays an entry of its own.
    QTest::newRow("lone surrogate beside a pair")
        << CustomOnly(High + Smile, 2, 1) << TBytes{0, 1} << High + Smile;
    // Lone halves drawn side by side happen to form a pair; the format still
    // counts the entries drawn, not the pair.
    QTest::newRow("lone halves side by side")
        << WithFormat(CustomOnly(High + u'x' + Low, 2, 1), QStringLiteral("1-1")) << TBytes{0, 2}
        << High + u'-' + Low;
    // Low stands before High in the pool, since High followed by Low would be read as one pair.
    // That leaves three entries, and the bytes 1, 0, 2 pick High, Low and Smile.
    QTest::newRow("lone halves beside a pair, format")
        << WithFormat(CustomOnly(Low + High + Smile, 3, 1), QStringLiteral("1-*"))
        << TBytes{1, 0, 2} << High + u'-' + Low + Smile;
}

// The same columns and checks as batchText.
void TestGenerator::charactersOutsideTheBmp()
{
    // QFETCH finds the columns by name in the row now running, so the three names must stay the
    // same in both data functions.
    batchText();
}

void TestGenerator::outsideTheBmpNeverSplit()
{
    // The system source, a mixed pool and the three templates of the window.
    TPasswordOptions Options;
    Options.UseCustomChars = true;
    Options.CustomChars = Smile + QStringLiteral("\u00e9") + Rocket;
    Options.PasswordLength = 40;
    Options.NumberOfPasswords = 200;
    // The empty string stands for a run with the format off.
    for (const QString& Template : {QString(), QStringLiteral("4-*-4"), QStringLiteral("2-*-*-2"),
                                    QStringLiteral("{8-4-4-4-12}")}) {
        Options.UseCustomFormat = !Template.isEmpty();
        Options.CustomFormat = Template;
        const QString Text = Generate(Options);
        // At least 200 x 32 characters are shown, so a batch lacking either of the two is
        // practically ruled out. Without them the check for split pairs would prove nothing.
        QVERIFY(Text.contains(Smile) && Text.contains(Rocket));
        QVERIFY2(!HasLoneSurrogate(Text), qPrintable(Template));
        const QStringList Lines = Text.split(QStringLiteral("\r\n"));
        QCOMPARE(Lines.size(), 200);
        // Characters, not code units: the literals plus 40 entries (32 for the last template).
        const qsizetype Expected = Template.isEmpty()          ? 40
                                   : Template.startsWith(u'{') ? 6 + 32
                                                               : 40 + Template.count(u'-');
        // toUcs4() counts a pair once, where size() would count two. A line has 40, 42, 43 or 38
        // characters, in the order of the templates.
        for (const QString& Line : Lines)
            QCOMPARE(Line.toUcs4().size(), Expected);
    }
}

void TestGenerator::targetSteps()
{
    // A target without the in-place trim: the batch clears it, adds one line per
    // password, reads the text once and gives it back without the last break.
    TRecordingTarget Target;
    // Leaves something to clear, so a batch that merely appended would fail the text check below.
    Target.Add(QStringLiteral("old"));
    // Forgets the Add of this set-up, so the list begins with the batch's first call.
    Target.Calls.clear();
    bool Ascii = false;
    // With two entries the low bit picks: 0, 1 give xy, then 1, 0 give yx and 1, 1 give yy.
    TScriptedRandom Random({0, 1, 1, 0, 1, 1});
    QCOMPARE(GeneratePasswords(CustomOnly(QStringLiteral("xy"), 2, 3), Target, Ascii),
             TGenerateResult::Generated);
    // Clear must come before the first Add, and SetText once after the last, when the whole text
    // is there to be trimmed.
    QCOMPARE(Target.Calls,
             QStringList({QStringLiteral("Clear"), QStringLiteral("Add"), QStringLiteral("Add"),
                          QStringLiteral("Add"), QStringLiteral("SetText")}));
    QCOMPARE(Target.Text(), QStringLiteral("xy\r\nyx\r\nyy"));
}

void TestGenerator::trimTrailingLineBreaks_data()
{
    QTest::addColumn<QString>("Text");
    QTest::addColumn<QString>("Trimmed");

    QTest::newRow("LF CR LF LF") << QStringLiteral("abc\n\r\n\n") << QStringLiteral("abc");
    // The space after the break ends the tail, so nothing is removed.
    QTest::newRow("CR LF then a space") << QStringLiteral("abc\r\n ") << QStringLiteral("abc\r\n ");
    QTest::newRow("no tail") << QStringLiteral("abc") << QStringLiteral("abc");
    QTest::newRow("inner breaks stay")
        << QStringLiteral("a\r\nb\rc\n") << QStringLiteral("a\r\nb\rc");
    QTest::newRow("lone CR") << QStringLiteral("abc\r") << QStringLiteral("abc");
    // Trimming must stop at the start of the text and not run past it.
    QTest::newRow("only breaks") << QStringLiteral("\r\n\r\r\n") << QString();
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("other control characters stay")
        << QStringLiteral("abc\t\v\f") << QStringLiteral("abc\t\v\f");
}

void TestGenerator::trimTrailingLineBreaks()
{
    QFETCH(QString, Text);
    QFETCH(QString, Trimmed);
    QCOMPARE(TrimTrailingLineBreaks(Text), Trimmed);

    TTextTarget Target;
    Target.SetText(Text);
    Target.TrimText();
    // SetText() already turned the inner breaks into CR LF, so the target's text equals the
    // trimmed text only after the same conversion: "a\r\nb\rc" is held as "a\r\nb\r\nc".
    QCOMPARE(Target.Text(), NormaliseLineBreaks(Trimmed));
}

void TestGenerator::normaliseLineBreaks_data()
{
    QTest::addColumn<QString>("Text");
    QTest::addColumn<QString>("Normalised");

    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("CR LF stays") << QStringLiteral("a\r\nb\r\n") << QStringLiteral("a\r\nb\r\n");
    QTest::newRow("lone LF") << QStringLiteral("a\nb") << QStringLiteral("a\r\nb");
    QTest::newRow("lone CR") << QStringLiteral("a\rb") << QStringLiteral("a\r\nb");
    // Only a CR directly followed by LF is one break. In this order the two stand alone, and both
    // are completed.
    QTest::newRow("LF CR is two breaks") << QStringLiteral("\n\r") << QStringLiteral("\r\n\r\n");
    // The first CR has no LF after it and becomes a break of its own. The second forms a pair with
    // the LF and stays.
    QTest::newRow("CR CR LF") << QStringLiteral("a\r\r\nb") << QStringLiteral("a\r\n\r\nb");
    QTest::newRow("CR at the end") << QStringLiteral("ab\r") << QStringLiteral("ab\r\n");
    QTest::newRow("LF at the start") << QStringLiteral("\nab") << QStringLiteral("\r\nab");
    QTest::newRow("CR LF LF") << QStringLiteral("a\r\n\nb") << QStringLiteral("a\r\n\r\nb");
    QTest::newRow("late lone LF after many pairs")
        << QStringLiteral("a\r\nb\r\nc\r\nd\ne") << QStringLiteral("a\r\nb\r\nc\r\nd\r\ne");
    // Once a lone break has been completed, the later pair must still stay whole and the later
    // lone CR still be found.
    QTest::newRow("lone LF before a lone CR")
        << QStringLiteral("a\nb\r\nc\rd") << QStringLiteral("a\r\nb\r\nc\r\nd");
}

void TestGenerator::normaliseLineBreaks()
{
    QFETCH(QString, Text);
    QFETCH(QString, Normalised);
    QCOMPARE(NormaliseLineBreaks(Text), Normalised);
}

void TestGenerator::textTarget()
{
    TTextTarget Target;
    Target.Add(QStringLiteral("one"));
    // An empty line still adds its break, so the count of breaks matches the count of Add calls.
    Target.Add(QString());
    Target.Add(QStringLiteral("three"));
    QCOMPARE(Target.Text(), QStringLiteral("one\r\n\r\nthree\r\n"));
    Target.SetText(QStringLiteral("x\ny\rz"));
    QCOMPARE(Target.Text(), QStringLiteral("x\r\ny\r\nz"));
    // A copy taken before Clear keeps its text.
    const QString Copy = Target.Text();
    Target.Clear();
    QCOMPARE(Target.Text(), QString());
    QCOMPARE(Copy, QStringLiteral("x\r\ny\r\nz"));
    // The target can be used again after Clear(), with nothing left of the old text.
    Target.Add(QStringLiteral("again"));
    QCOMPARE(Target.Text(), QStringLiteral("again\r\n"));
}

QTEST_APPLESS_MAIN(TestGenerator)
#include "tst_generator.moc"
