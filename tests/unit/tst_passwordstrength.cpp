// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The strength figure against values worked out by hand, and against the
// character frequencies of a real batch.

#include "common/TextUnits.h"
#include "generation/PasswordGenerator.h"
#include "generation/PasswordStrength.h"
#include "platform/RandomSource.h"
#include "support/Characters.h"
#include "support/ScriptedRandom.h"
#include "support/TestOptions.h"

#include <QHash>
#include <QTest>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

// Checks the password strength figure and its one-decimal text by two routes: rows with entropies
// worked out by hand, and batches that the generator really produces. The hand-made rows pair a
// set of options with the expected bits, the weighted and distinct pool sizes and the number of
// characters drawn. The batch tests pass the same options to the generator and to the strength
// calculation and compare the results, so the two must agree on what a pool entry is and on how a
// template shares out the length. The metatype declaration lets whole option sets travel as column
// values in the test data.
Q_DECLARE_METATYPE(TPasswordOptions)

namespace {

// Both characters lie outside the BMP and share the high surrogate D83D, differing only in the low
// half (DE00 against DE80). Code that looked at single code units would count the wrong entries
// and see repeats that are not there.
const QString Smile = QStringLiteral("\U0001F600");
const QString Rocket = QStringLiteral("\U0001F680");

// The tolerance is relative for expected values above 1 and an absolute 1e-9 below that, so an
// expected 0.0 can still be compared. At 5954.2 bits it allows about 6e-6.
bool CloseTo(double Actual, double Expected)
{
    return std::abs(Actual - Expected) <= 1e-9 * std::max(1.0, std::abs(Expected));
}

} // namespace

// Qt Test runs the slot whose name ends in _data first, then calls the matching test once per row;
// matchesBatchFrequencies has no such partner and runs once. The class is defined in a .cpp file
// with Q_OBJECT, which is why the .moc include has to close the file.
class TestPasswordStrength : public QObject
{
    Q_OBJECT

private slots:
    void byHand_data();
    void byHand();
    void emptyPoolGivesNoFigure_data();
    void emptyPoolGivesNoFigure();
    void distinctCharacters_data();
    void distinctCharacters();

    void roundedDown_data();
    void roundedDown();

    void matchesBatchFrequencies();
    void drawnMatchesBatch_data();
    void drawnMatchesBatch();
};

// Expected bits follow one formula: log2 N minus the sum of w * log2 w over N, times the draws,
// where N counts entries with repeats and w is how often a character occurs. The counts are
// wrapped in qint64 because a row value must have exactly the type of its column.
void TestPasswordStrength::byHand_data()
{
    QTest::addColumn<TPasswordOptions>("options");
    QTest::addColumn<double>("bits");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<qint64>("characters");
    QTest::addColumn<qint64>("drawn");

    const double Log62 = std::log2(62.0);
    // 47 letters once and the digits 2 to 9 twice: log2 63 - 8 * 2 * 1 / 63.
    const double Default = std::log2(63.0) - 16.0 / 63.0;

    QTest::newRow("uniform pool of 62, length 10")
        << Uniform62() << 10 * Log62 << u"59.5"_s << qint64(62) << qint64(10);
    QTest::newRow("design values")
        << TPasswordOptions{} << 10 * Default << u"57.2"_s << qint64(63) << qint64(10);
    {
        TPasswordOptions Digits = NoClasses();
        Digits.UseDigits = true;
        Digits.DoubleDigitProbability = true;
        // Ten digits twice each: as ten equally likely ones, log2 20 - 1.
        QTest::newRow("digits doubled")
            << Digits << 10 * std::log2(10.0) << u"33.2"_s << qint64(20) << qint64(10);
    }
    {
        // The 26 letters and the two typed ones make 28 entries. The result is about 46.375 bits,
        // so the text must be 46.3; rounding to the nearest tenth would give 46.4.
        TPasswordOptions Lower = NoClasses();
        Lower.UseLowerLetters = true;
        Lower.UseCustomChars = true;
        Lower.CustomChars = u"aa"_s;
        // a three times in 28: log2 28 - 3 log2 3 / 28.
        QTest::newRow("repeated custom character")
            << Lower << 10 * (std::log2(28.0) - 3 * std::log2(3.0) / 28) << u"46.3"_s << qint64(28)
            << qint64(10);
    }
    {
        // Removing i, l and o leaves 23 of the 26 lower letters.
        TPasswordOptions Lower = NoClasses();
        Lower.UseLowerLetters = true;
        Lower.NoSimilarChars = true;
        QTest::newRow("look-alikes removed, lower letters")
            << Lower << 10 * std::log2(23.0) << u"45.2"_s << qint64(23) << qint64(10);
        // The custom l is not filtered and takes the place of the removed one.
        Lower.UseCustomChars = true;
        Lower.CustomChars = u"l"_s;
        QTest::newRow("look-alike typed as a custom character")
            << Lower << 10 * std::log2(24.0) << u"45.8"_s << qint64(24) << qint64(10);
    }
    {
        // Seven typed characters join the 63 default entries. The typed 1 and 0 count once each,
        // since doubling does not reach custom characters, so the term for repeats is still 16,
        // now over 70.
        TPasswordOptions All = TPasswordOptions{};
        All.UseCustomChars = true;
        All.CustomChars = u"1iIl0oO"_s;
        QTest::newRow("look-alikes removed, then typed")
            << All << 10 * (std::log2(70.0) - 16.0 / 70) << u"59.0"_s << qint64(70) << qint64(10);
    }
    QTest::newRow("\"4-*-4\", length 10") << WithFormat(Uniform62(), u"4-*-4"_s) << 10 * Log62
                                          << u"59.5"_s << qint64(62) << qint64(10);
    // The fixed placeholders ask for eight characters but the length supplies only five, so
    // nothing is left for the star and five draws are counted. 5 * log2 62 is about 29.77, shown
    // as 29.7.
    QTest::newRow("\"4-*-4\", length 5: the two fours take five")
        << WithFormat(Uniform62(5), u"4-*-4"_s) << 5 * Log62 << u"29.7"_s << qint64(62)
        << qint64(5);
    QTest::newRow("\"{8-4-4-4-12}\", length 10")
        << WithFormat(Uniform62(), u"{8-4-4-4-12}"_s) << 10 * Log62 << u"59.5"_s << qint64(62)
        << qint64(10);
    // With no star to take the rest, the groups cap the count at 8 + 4 + 4 + 4 + 12 = 32, and the
    // other eight characters of the length add no strength.
    QTest::newRow("\"{8-4-4-4-12}\", length 40: 32 shown")
        << WithFormat(Uniform62(40), u"{8-4-4-4-12}"_s) << 32 * Log62 << u"190.5"_s << qint64(62)
        << qint64(32);
    QTest::newRow("\"2-*-*-2\", length 1")
        << WithFormat(Uniform62(1), u"2-*-*-2"_s) << Log62 << u"5.9"_s << qint64(62) << qint64(1);
    // A 0 acts as a share of the length here, not as a group of no characters: the two together
    // account for all ten draws.
    QTest::newRow("\"0-0\": two shares")
        << WithFormat(Uniform62(), u"0-0"_s) << 10 * Log62 << u"59.5"_s << qint64(62) << qint64(10);
    QTest::newRow("literals only")
        << WithFormat(Uniform62(), u"{~-~}"_s) << 0.0 << u"0.0"_s << qint64(62) << qint64(0);
    QTest::newRow("empty template")
        << WithFormat(Uniform62(), QString()) << 0.0 << u"0.0"_s << qint64(62) << qint64(0);
    QTest::newRow("a number too large: no placeholder")
        << WithFormat(Uniform62(), u"99999999999"_s) << 0.0 << u"0.0"_s << qint64(62) << qint64(0);
    // The two fixed numbers add up to 4294967294, which would wrap to -2 in a signed 32-bit sum.
    // The total has to be kept in a wider type for the length of 10 to remain the limit.
    QTest::newRow("fixed placeholders beyond 32 bits")
        << WithFormat(Uniform62(), u"2147483647-2147483647-*"_s) << 10 * Log62 << u"59.5"_s
        << qint64(62) << qint64(10);
    {
        // The template is set without switching it on, so it must not cap or reshape anything: all
        // five characters count.
        TPasswordOptions Off = Uniform62(5);
        Off.CustomFormat = u"{8-4-4-4-12}"_s;
        QTest::newRow("template with its flag off")
            << Off << 5 * Log62 << u"29.7"_s << qint64(62) << qint64(5);
    }
    QTest::newRow("pool of one character")
        << CustomOnly(u"x"_s) << 0.0 << u"0.0"_s << qint64(1) << qint64(10);
    // Two entries, but both the same character: log2 2 - 2 * 1 / 2 = 0. The weighted count stays 2
    // although there is nothing to guess.
    QTest::newRow("pool of one character typed twice")
        << CustomOnly(u"xx"_s) << 0.0 << u"0.0"_s << qint64(2) << qint64(10);
    // Two smiles and a rocket are three entries, not six code units.
    QTest::newRow("characters outside the BMP")
        << CustomOnly(Smile + Smile + Rocket) << 10 * (std::log2(3.0) - 2.0 / 3) << u"9.1"_s
        << qint64(3) << qint64(10);
    // Half a pair is an entry of its own, as the generator draws it: two low
    // halves, then a high half with nothing after it.
    const QString LoneLow(QChar(0xDE00));
    // The high half has to come last. Placed before a DE00 it would join with it into the smile,
    // and the pool would hold two entries instead of three.
    const QString LoneHigh(QChar(0xD83D));
    QTest::newRow("lone surrogates")
        << CustomOnly(LoneLow + LoneLow + LoneHigh) << 10 * (std::log2(3.0) - 2.0 / 3) << u"9.1"_s
        << qint64(3) << qint64(10);
    // 4, 2, 1 and 1 in 8: 3 - (4 * 2 + 2 * 1) / 8 = 1.75 bits, 34 draws 59.5 exactly.
    QTest::newRow("exactly 59.5") << CustomOnly(u"aaaabbcd"_s, 34) << 59.5 << u"59.5"_s << qint64(8)
                                  << qint64(34);
    // Four characters seven times each are four equally likely ones: 2 bits
    // a draw; log2 28 - log2 7 in doubles falls short of it.
    QTest::newRow("equal weights above one") << CustomOnly(u"aaaaaaabbbbbbbcccccccddddddd"_s)
                                             << 20.0 << u"20.0"_s << qint64(28) << qint64(10);
    // A long password makes the rounding visible: about 5954.196 bits must be shown as 5954.1, not
    // 5954.2.
    QTest::newRow("length 1000, pool of 62")
        << Uniform62(1000) << 1000 * Log62 << u"5954.1"_s << qint64(62) << qint64(1000);
}

void TestPasswordStrength::byHand()
{
    QFETCH(TPasswordOptions, options);
    QFETCH(double, bits);
    QFETCH(QString, shown);
    QFETCH(qint64, characters);
    QFETCH(qint64, drawn);

    const std::optional<TPasswordStrength> Strength = PasswordStrength(options);
    // Has to come before the dereferences below; on failure QVERIFY returns from the test, so an
    // empty optional is not read.
    QVERIFY(Strength);
    // The message prints 17 significant digits, enough to tell two neighbouring doubles apart when
    // the difference is tiny.
    QVERIFY2(CloseTo(Strength->Bits, bits),
             qPrintable(u"%1, not %2"_s.arg(Strength->Bits, 0, 'g', 17).arg(bits, 0, 'g', 17)));
    // Formats the calculated figure, not the expected one, so a row such as 20.0 also fails if
    // floating-point error in the calculation pushes the text down to 19.9.
    QCOMPARE(FormatBitsRoundedDown(Strength->Bits), shown);
    QCOMPARE(Strength->Characters, characters);
    QCOMPARE(Strength->Drawn, drawn);
    // With no draws the product is zero for any finite per-draw figure, so the check would prove
    // nothing.
    if (drawn > 0)
        QVERIFY(CloseTo(Strength->BitsPerDraw * double(drawn), Strength->Bits));
}

// The distinct entries beside the weighted count: what a person needs to
// check the figure, and equal to it where nothing repeats.
void TestPasswordStrength::distinctCharacters_data()
{
    QTest::addColumn<TPasswordOptions>("options");
    QTest::addColumn<qint64>("characters");
    QTest::addColumn<qint64>("distinct");
    // 47 letters and 8 digits are 55 different characters; the second copy of each digit brings
    // the weighted count to 63.
    QTest::newRow("design values") << TPasswordOptions{} << qint64(63) << qint64(55);
    QTest::newRow("62 once each") << Uniform62() << qint64(62) << qint64(62);
    TPasswordOptions Digits = NoClasses();
    Digits.UseDigits = true;
    Digits.DoubleDigitProbability = true;
    // With look-alikes removed only 2 to 9 would remain, giving 16 entries and 8 distinct ones
    // instead of 20 and 10.
    Digits.NoSimilarChars = false;
    QTest::newRow("ten digits doubled") << Digits << qint64(20) << qint64(10);
    QTest::newRow("aaaabbcd") << CustomOnly(u"aaaabbcd"_s) << qint64(8) << qint64(4);
    QTest::newRow("characters outside the BMP")
        << CustomOnly(Smile + Smile + Rocket) << qint64(3) << qint64(2);
    QTest::newRow("one character typed twice") << CustomOnly(u"xx"_s) << qint64(2) << qint64(1);
    // Large pools are counted another way than small ones: the same answers
    // on both sides of the change, with pairs and lone halves among them.
    const auto TwiceEach = [](int Count) {
        // Characters from U+4E00 on take one code unit each, and even 2100 of them end at U+5633,
        // well below the surrogates. The pool therefore has exactly 2 * Count entries and Count
        // distinct ones.
        QString Pool;
        for (int I = 0; I < Count; ++I)
            Pool += QString(2, QChar(char16_t(0x4E00 + I)));
        return Pool;
    };
    QTest::newRow("4094 units, each twice")
        << CustomOnly(TwiceEach(2047)) << qint64(4094) << qint64(2047);
    QTest::newRow("4096 units, each twice")
        << CustomOnly(TwiceEach(2048)) << qint64(4096) << qint64(2048);
    // 4200 entries plus two smiles, a rocket and two lone halves make 4205; 2100 + 3 are distinct.
    // The halves follow the rocket's own low half, so they have no high half to pair with.
    QTest::newRow("a large pool with pairs and a lone half")
        << CustomOnly(TwiceEach(2100) + Smile + Smile + Rocket + QChar(0xDE00) + QChar(0xDE00))
        << qint64(4205) << qint64(2103);
}

void TestPasswordStrength::distinctCharacters()
{
    QFETCH(TPasswordOptions, options);
    QFETCH(qint64, characters);
    QFETCH(qint64, distinct);
    const std::optional<TPasswordStrength> Strength = PasswordStrength(options);
    QVERIFY(Strength);
    QCOMPARE(Strength->Characters, characters);
    QCOMPARE(Strength->Distinct, distinct);
}

// An empty pool is kept apart from a worthless one: a single character gives a figure of 0.0 bits,
// while these rows must give no figure at all.
void TestPasswordStrength::emptyPoolGivesNoFigure_data()
{
    QTest::addColumn<TPasswordOptions>("options");
    QTest::newRow("every class off") << NoClasses();
    QTest::newRow("custom flag on, no text") << CustomOnly(QString());
    // Custom text alone adds nothing to the pool; the flag has to be on as well.
    TPasswordOptions FlagOff = CustomOnly(u"abc"_s);
    FlagOff.UseCustomChars = false;
    QTest::newRow("custom text, flag off") << FlagOff;
    TPasswordOptions Doubling = NoClasses();
    Doubling.DoubleDigitProbability = true;
    QTest::newRow("doubling without digits") << Doubling;
    // The template asks for characters, but with none to draw from it must not turn the missing
    // figure into a zero.
    QTest::newRow("a template, no characters") << WithFormat(NoClasses(), u"4-*-4"_s);
}

void TestPasswordStrength::emptyPoolGivesNoFigure()
{
    QFETCH(TPasswordOptions, options);
    QVERIFY(!PasswordStrength(options).has_value());
}

// These rows bracket the slack allowed below a tenth. A few units in the last place under 59.5,
// about 3e-14, are calculation noise and still show 59.5, whereas a billionth under 20 is a real
// shortfall and must show 19.9.
void TestPasswordStrength::roundedDown_data()
{
    QTest::addColumn<double>("bits");
    QTest::addColumn<QString>("shown");

    QTest::newRow("zero") << 0.0 << u"0.0"_s;
    QTest::newRow("just below a tenth") << 0.09999 << u"0.0"_s;
    QTest::newRow("a tenth") << 0.1 << u"0.1"_s;
    QTest::newRow("exactly 59.5") << 59.5 << u"59.5"_s;
    QTest::newRow("59.5 less one unit in the last place") << std::nextafter(59.5, 0.0) << u"59.5"_s;
    QTest::newRow("59.5 less four units in the last place")
        << std::nextafter(std::nextafter(std::nextafter(std::nextafter(59.5, 0.0), 0.0), 0.0), 0.0)
        << u"59.5"_s;
    QTest::newRow("really below 59.5") << 59.49999999 << u"59.4"_s;
    QTest::newRow("just below 59.6, never up") << 59.59999999 << u"59.5"_s;
    // This is 10 * log2 62, the figure for ten draws from 62 equally likely characters.
    QTest::newRow("59.54 down") << 59.54196310386875 << u"59.5"_s;
    QTest::newRow("20 less a billionth") << 20.0 - 1e-9 << u"19.9"_s;
    // Rounding to the nearest tenth would carry this up to 31000.0 and overstate the strength.
    QTest::newRow("large") << 30999.96 << u"30999.9"_s;
    QTest::newRow("large, whole") << 31000.0 << u"31000.0"_s;
}

void TestPasswordStrength::roundedDown()
{
    QFETCH(double, bits);
    QFETCH(QString, shown);
    QCOMPARE(FormatBitsRoundedDown(bits), shown);
}

void TestPasswordStrength::matchesBatchFrequencies()
{
    // A weighted pool of 23 entries: a three times, b and c once, a smile
    // twice (one entry each time, though two code units), the digits 2 to 9
    // twice each. A draw takes one byte and keeps 0 to 252 (11 x 23), so four
    // rounds of every byte value give every entry exactly 44 draws per unit of
    // its weight: the batch's character frequencies are the pool's weights.
    TPasswordOptions Options = NoClasses();
    Options.UseDigits = true;
    Options.DoubleDigitProbability = true;
    Options.NoSimilarChars = true;
    Options.UseCustomChars = true;
    Options.CustomChars = u"aa"_s + Smile + u"b"_s + Smile + u"ca"_s;
    Options.NumberOfPasswords = 4;
    // One password uses up exactly one round: 253 kept bytes, after which 253, 254 and 255 are
    // rejected. Changing the pool size or this length breaks that match.
    Options.PasswordLength = 253;

    TBytes Bytes;
    for (int Round = 0; Round < 4; ++Round) {
        for (int Value = 0; Value < 256; ++Value)
            Bytes.push_back(static_cast<unsigned char>(Value));
    }
    Bytes.resize(Bytes.size() - 3); // the last draw ends at 252
    // The generator is not handed this object, so it must exist before the call below for the
    // scripted bytes to be the ones drawn.
    TScriptedRandom Random(Bytes);
    TTextTarget Target;
    bool Ascii = false;
    QCOMPARE(GeneratePasswords(Options, Target, Ascii), TGenerateResult::Generated);
    // Together with the next check this pins the byte use: all 1021 bytes are consumed and no more
    // are asked for. A different rejection limit or more than one byte per draw would show up
    // here, before the frequencies are looked at.
    QVERIFY(!Random.Source.Overrun);
    QCOMPARE(Random.Source.Used(), Bytes.size());

    QHash<QString, qint64> Counts;
    qint64 Total = 0;
    // Splitting on the line break keeps its two characters out of the counts; the pool itself
    // contains neither of them.
    for (const QString& Line : Target.Text().split(u"\r\n"_s)) {
        for (const QString& Character : CharactersOf(Line)) {
            ++Counts[Character];
            ++Total;
        }
    }
    QCOMPARE(Total, qint64(4 * 253));
    QCOMPARE(Counts.value(u"a"_s), qint64(3 * 44));
    QCOMPARE(Counts.value(Smile), qint64(2 * 44));

    // The same entropy formula, applied to counts instead of weights. Each count is 44 times its
    // weight and the total is 44 * 23 = 1012, so the factor cancels and the result must equal the
    // pool's own figure.
    double Empirical = std::log2(double(Total));
    for (const qint64 Count : std::as_const(Counts))
        Empirical -= double(Count) * std::log2(double(Count)) / double(Total);

    const std::optional<TPasswordStrength> Strength = PasswordStrength(Options);
    QVERIFY(Strength);
    QCOMPARE(Strength->Characters, qint64(23));
    QCOMPARE(Strength->Drawn, qint64(253));
    QVERIFY2(
        CloseTo(Strength->BitsPerDraw, Empirical),
        qPrintable(
            u"%1 against %2"_s.arg(Strength->BitsPerDraw, 0, 'g', 17).arg(Empirical, 0, 'g', 17)));
    // The figure is for one password, so it is 253 draws and not the 4 * 253 of the whole batch.
    QVERIFY(CloseTo(Strength->Bits, 253 * Empirical));
}

void TestPasswordStrength::drawnMatchesBatch_data()
{
    QTest::addColumn<QString>("format");
    // qint32 is a plain int, so the lengths below need no cast to match the column.
    QTest::addColumn<qint32>("length");

    QTest::newRow("4-*-4, 10") << u"4-*-4"_s << 10;
    QTest::newRow("4-*-4, 5") << u"4-*-4"_s << 5;
    QTest::newRow("4-*-4, 1") << u"4-*-4"_s << 1;
    QTest::newRow("2-*-*-2, 5") << u"2-*-*-2"_s << 5;
    QTest::newRow("{8-4-4-4-12}, 10") << u"{8-4-4-4-12}"_s << 10;
    QTest::newRow("{8-4-4-4-12}, 40") << u"{8-4-4-4-12}"_s << 40;
    QTest::newRow("4*, 10") << u"4*"_s << 10;
    QTest::newRow("~4~, 5") << u"~4~"_s << 5;
    QTest::newRow("literals only") << u"{-}"_s << 10;
    QTest::newRow("empty") << QString() << 10;
    QTest::newRow("number too large") << u"99999999999"_s << 10;
    QTest::newRow("beyond 32 bits") << u"2147483647-2147483647-*"_s << 10;
}

// Holds the calculated draw count against what the generator really puts into a template, so a
// change in how either one reads placeholders shows up as a mismatch.
void TestPasswordStrength::drawnMatchesBatch()
{
    // A pool of one smile: every smile in a formatted password is a drawn
    // character it shows, and no literal is a smile.
    QFETCH(QString, format);
    QFETCH(qint32, length);
    // With a single entry in the pool the outcome of each draw is fixed, so no scripted random
    // source is needed. The bits are zero here, but Drawn must still count the characters.
    TPasswordOptions Options = WithFormat(CustomOnly(Smile, length), format);
    // Drawn describes one password, so the text must hold just one for the counts to be
    // comparable.
    Options.NumberOfPasswords = 1;

    TTextTarget Target;
    bool Ascii = false;
    QCOMPARE(GeneratePasswords(Options, Target, Ascii), TGenerateResult::Generated);
    const std::optional<TPasswordStrength> Strength = PasswordStrength(Options);
    QVERIFY(Strength);
    // Counting by whole characters makes each smile one hit, although it occupies two code units
    // in the text.
    QCOMPARE(Strength->Drawn, qint64(CharactersOf(Target.Text()).count(Smile)));
}

QTEST_GUILESS_MAIN(TestPasswordStrength)
#include "tst_passwordstrength.moc"
