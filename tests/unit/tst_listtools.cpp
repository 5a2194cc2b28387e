// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The list tools: whole-line and random case, IsSameString and the duplicate search.

#include "common/MyFunctions.h"
#include "listtools/MyCollation.h"
#include "listtools/MyFunctionsLines.h"
#include "platform/RandomSource.h"
#include "support/FixedCollation.h"
#include "support/ReferenceModels.h"

#include <QtTest>

#include <deque>
#include <random>

namespace {

// Builds a string from UTF-16 code units, so lone surrogates can be written down.
QString Units(std::initializer_list<char16_t> List)
{
    QString S;
    for (char16_t Unit : List)
        S.append(QChar(Unit));
    return S;
}

// A coin as RandomBoolean reads it: one byte, its lowest bit.
constexpr unsigned char CoinTrue = 0x01;
constexpr unsigned char CoinFalse = 0x00;

// Hands out a scripted run of coins, then an endless pattern that the test
// reads back to see that exactly the scripted coins were used.
class TScriptedCoins : public TRandomByteSource
{
public:
    explicit TScriptedCoins(const QList<bool>& Coins)
    {
        for (bool Coin : Coins)
            FBytes.push_back(Coin ? CoinTrue : CoinFalse);
    }

    void Fill(unsigned char* Buffer, std::size_t Size) override
    {
        for (std::size_t I = 0; I < Size; ++I) {
            if (!FBytes.empty()) {
                Buffer[I] = FBytes.front();
                FBytes.pop_front();
            } else {
                Buffer[I] = TailPattern[FTail++ % TailLength] ? CoinTrue : CoinFalse;
            }
        }
    }

    static constexpr bool TailPattern[] = {true, true, false, true, false, false, false, true};
    static constexpr std::size_t TailLength = sizeof(TailPattern) / sizeof(TailPattern[0]);

private:
    std::deque<unsigned char> FBytes;
    std::size_t FTail = 0;
};

} // namespace

class TestListTools : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void caseConversion_data();
    void caseConversion();

    void randomCase_data();
    void randomCase();
    void randomCaseWithSystemSource();

    void isSameString_data();
    void isSameString();

    void linesAreUnique_data();
    void linesAreUnique();
    void linesAreUniqueWithoutDuplicateOutput();
    void hashingAgreesWithPairwiseSearch();
};

void TestListTools::initTestCase()
{
    QVERIFY(UseFixedCollation());
}

void TestListTools::cleanup()
{
    SetRandomByteSourceForTesting(nullptr);
}

void TestListTools::caseConversion_data()
{
    QTest::addColumn<QStringList>("Lines");
    QTest::addColumn<QStringList>("Upper");
    QTest::addColumn<QStringList>("Lower");

    QTest::newRow("empty list") << QStringList{} << QStringList{} << QStringList{};
    QTest::newRow("letters and digits")
        << QStringList{u"ab12cd"_qs} << QStringList{u"AB12CD"_qs} << QStringList{u"ab12cd"_qs};
    QTest::newRow("empty line in between") << QStringList{u"ab12cd"_qs, QString(), u"Xy"_qs}
                                           << QStringList{u"AB12CD"_qs, QString(), u"XY"_qs}
                                           << QStringList{u"ab12cd"_qs, QString(), u"xy"_qs};
    QTest::newRow("symbols and blanks")
        << QStringList{u" -*_ {}"_qs} << QStringList{u" -*_ {}"_qs} << QStringList{u" -*_ {}"_qs};
    // Simple mappings only: one code point for one, so the length holds.
    QTest::newRow("sharp s stays")
        << QStringList{u"Straße"_qs} << QStringList{u"STRAßE"_qs} << QStringList{u"straße"_qs};
#ifndef Q_OS_WIN
    // ICU's case tables; Windows has tables of its own (and Wine others again).
    QTest::newRow("capital sharp s")
        << QStringList{u"ẞ"_qs} << QStringList{u"ẞ"_qs} << QStringList{u"ß"_qs};
    QTest::newRow("dotted capital I")
        << QStringList{u"İi"_qs} << QStringList{u"İI"_qs} << QStringList{u"ii"_qs};
#endif
    QTest::newRow("ligature and n with apostrophe")
        << QStringList{u"ﬁŉ"_qs} << QStringList{u"ﬁŉ"_qs} << QStringList{u"ﬁŉ"_qs};
    QTest::newRow("no final sigma")
        << QStringList{u"ΟΔΟΣ"_qs} << QStringList{u"ΟΔΟΣ"_qs} << QStringList{u"οδοσ"_qs};
#ifndef Q_OS_WIN
    // ICU's case tables; Windows has tables of its own (and Wine others again).
    QTest::newRow("title-case digraph")
        << QStringList{u"ǅ"_qs} << QStringList{u"Ǆ"_qs} << QStringList{u"ǆ"_qs};
#endif
    QTest::newRow("Cyrillic and Greek")
        << QStringList{u"Жж Ωω"_qs} << QStringList{u"ЖЖ ΩΩ"_qs} << QStringList{u"жж ωω"_qs};
    // Deseret letters lie outside the BMP: the pair is mapped as one code point.
    QTest::newRow("non-BMP letters")
        << QStringList{u"\U00010400\U00010428a"_qs} << QStringList{u"\U00010400\U00010400A"_qs}
        << QStringList{u"\U00010428\U00010428a"_qs};
    QTest::newRow("lone surrogates")
        << QStringList{Units({0xDC28, u'a', 0xD801})} << QStringList{Units({0xDC28, u'A', 0xD801})}
        << QStringList{Units({0xDC28, u'a', 0xD801})};
    QTest::newRow("several lines") << QStringList{u"aB"_qs, u"Cd"_qs, u"e"_qs, QString()}
                                   << QStringList{u"AB"_qs, u"CD"_qs, u"E"_qs, QString()}
                                   << QStringList{u"ab"_qs, u"cd"_qs, u"e"_qs, QString()};
}

void TestListTools::caseConversion()
{
    QFETCH(QStringList, Lines);
    QFETCH(QStringList, Upper);
    QFETCH(QStringList, Lower);

    QStringList Converted = Lines;
    UpperCaseLines(Converted);
    QCOMPARE(Converted, Upper);
    // Lower case on the upper-case result, as a user would click the two in turn.
    LowerCaseLines(Converted);
    QCOMPARE(Converted, Lower);

    Converted = Lines;
    LowerCaseLines(Converted);
    QCOMPARE(Converted, Lower);
}

void TestListTools::randomCase_data()
{
    QTest::addColumn<QStringList>("Lines");
    QTest::addColumn<QList<bool>>("Coins");
    QTest::addColumn<QStringList>("Expected");

    QTest::newRow("empty list") << QStringList{} << QList<bool>{} << QStringList{};
    QTest::newRow("true is lower, false is upper")
        << QStringList{u"aBcD"_qs} << QList<bool>{true, true, false, false}
        << QStringList{u"abCD"_qs};
    // Digits use a coin too: with their coins skipped, a and b would get the
    // first two coins and come out "AB".
    QTest::newRow("digits use their coin")
        << QStringList{u"12"_qs, u"ab"_qs} << QList<bool>{false, false, true, false}
        << QStringList{u"12"_qs, u"aB"_qs};
    QTest::newRow("blanks and symbols use their coin")
        << QStringList{u" -x"_qs} << QList<bool>{true, true, false} << QStringList{u" -X"_qs};
    QTest::newRow("empty line draws nothing")
        << QStringList{u"a"_qs, QString(), u"B"_qs} << QList<bool>{false, true}
        << QStringList{u"A"_qs, QString(), u"b"_qs};
    // Each unit of a pair is mapped alone, so the pair stays as it is; it still
    // uses two coins, which the Y shows.
    QTest::newRow("surrogate pair unchanged, two coins")
        << QStringList{u"\U00010428x"_qs, u"Y"_qs} << QList<bool>{false, false, false, true}
        << QStringList{u"\U00010428X"_qs, u"y"_qs};
    QTest::newRow("lone surrogates")
        << QStringList{Units({0xD801, u'a', 0xDC00})} << QList<bool>{false, false, false}
        << QStringList{Units({0xD801, u'A', 0xDC00})};
#ifndef Q_OS_WIN
    // ICU's case tables; Windows has tables of its own (and Wine others again).
    QTest::newRow("sharp s has no single upper form")
        << QStringList{u"ßẞ"_qs} << QList<bool>{false, true} << QStringList{u"ßß"_qs};
#endif
    QTest::newRow("Cyrillic") << QStringList{u"жЖ"_qs} << QList<bool>{false, true}
                              << QStringList{u"Жж"_qs};
}

void TestListTools::randomCase()
{
    QFETCH(QStringList, Lines);
    QFETCH(QList<bool>, Coins);
    QFETCH(QStringList, Expected);

    TScriptedCoins Source(Coins);
    SetRandomByteSourceForTesting(&Source);
    RandomCaseLines(Lines);
    QCOMPARE(Lines, Expected);

    // The next coins are the start of the tail: no scripted coin was left over
    // and none of the tail was taken.
    QList<bool> Next;
    QList<bool> Tail;
    for (std::size_t I = 0; I < TScriptedCoins::TailLength; ++I) {
        Next.append(RandomBoolean());
        Tail.append(TScriptedCoins::TailPattern[I]);
    }
    QCOMPARE(Next, Tail);
}

void TestListTools::randomCaseWithSystemSource()
{
    // With the real generator each letter keeps its identity and only its case
    // changes; over many letters both forms turn up, whatever they were before.
    QStringList Lines;
    for (int I = 0; I < 50; ++I)
        Lines.append(u"abcdefghXYZ123-жЖ"_qs);
    const QStringList Original = Lines;
    RandomCaseLines(Lines);

    QCOMPARE(Lines.size(), Original.size());
    qsizetype LowerSeen = 0;
    qsizetype UpperSeen = 0;
    for (qsizetype I = 0; I < Lines.size(); ++I) {
        QCOMPARE(Lines[I].size(), Original[I].size());
        QCOMPARE(Lines[I].toLower(), Original[I].toLower());
        QCOMPARE(Lines[I].mid(11, 4), u"123-"_qs);
        for (QChar C : Lines[I]) {
            LowerSeen += C.isLower();
            UpperSeen += C.isUpper();
        }
    }
    // 50 lines of 13 letters: far from either end unless the coin is stuck.
    QVERIFY2(LowerSeen > 150 && UpperSeen > 150,
             qPrintable(u"lower %1, upper %2"_qs.arg(LowerSeen).arg(UpperSeen)));
}

void TestListTools::isSameString_data()
{
    QTest::addColumn<QString>("A");
    QTest::addColumn<QString>("B");
    QTest::addColumn<bool>("Same");

    QTest::newRow("identical") << u"abc"_qs << u"abc"_qs << true;
    QTest::newRow("both empty") << QString() << QString() << true;
    QTest::newRow("different letters") << u"abc"_qs << u"abd"_qs << false;
    QTest::newRow("prefix") << u"abc"_qs << u"ab"_qs << false;
    QTest::newRow("case differs") << u"abc"_qs << u"ABC"_qs << false;
    QTest::newRow("accent differs") << u"e"_qs << u"é"_qs << false;
    QTest::newRow("width differs") << u"A"_qs << u"Ａ"_qs << false;
#ifndef Q_OS_WIN
    // ICU's collation; CompareStringW weighs these characters by the system's tables.
    QTest::newRow("sharp s is not ss") << u"ß"_qs << u"ss"_qs << false;
#endif
    QTest::newRow("blank is not empty") << u" "_qs << QString() << false;
    QTest::newRow("soft hyphen ignored") << u"pass\u00ADword"_qs << u"password"_qs << true;
#ifndef Q_OS_WIN
    // ICU's collation; CompareStringW weighs these characters by the system's tables.
    QTest::newRow("zero-width space ignored") << u"pass\u200Bword"_qs << u"password"_qs << true;
#endif
    QTest::newRow("composed and decomposed")
        << u"\u00E9t\u00E9"_qs << u"e\u0301te\u0301"_qs << true;
}

void TestListTools::isSameString()
{
    QFETCH(QString, A);
    QFETCH(QString, B);
    QFETCH(bool, Same);

    QCOMPARE(IsSameString(A, B), Same);
    QCOMPARE(IsSameString(B, A), Same);
}

void TestListTools::linesAreUnique_data()
{
    QTest::addColumn<QStringList>("Lines");
    QTest::addColumn<bool>("IgnoreEmpty");
    QTest::addColumn<bool>("Unique");
    QTest::addColumn<QString>("Duplicate");

    QTest::newRow("empty list") << QStringList{} << true << true << QString();
    QTest::newRow("one line") << QStringList{u"abc"_qs} << true << true << QString();
    QTest::newRow("distinct lines")
        << QStringList{u"abc"_qs, u"abd"_qs, u"ab"_qs} << true << true << QString();
    // The last line in list order that equals another one is reported.
    QTest::newRow("a b a b") << QStringList{u"a"_qs, u"b"_qs, u"a"_qs, u"b"_qs} << true << false
                             << u"b"_qs;
    QTest::newRow("b a a b") << QStringList{u"b"_qs, u"a"_qs, u"a"_qs, u"b"_qs} << true << false
                             << u"b"_qs;
    QTest::newRow("q a a z") << QStringList{u"q"_qs, u"a"_qs, u"a"_qs, u"z"_qs} << true << false
                             << u"a"_qs;
    QTest::newRow("later pair wins")
        << QStringList{u"x"_qs, u"y"_qs, u"y"_qs, u"x"_qs, u"z"_qs} << true << false << u"x"_qs;
    QTest::newRow("three equal lines")
        << QStringList{u"k"_qs, u"k"_qs, u"m"_qs, u"k"_qs} << true << false << u"k"_qs;
    QTest::newRow("two single blanks") << QStringList{u" "_qs, u" "_qs} << true << false << u" "_qs;
    QTest::newRow("blank line is not empty")
        << QStringList{u" "_qs, QString(), u" "_qs} << true << false << u" "_qs;
    QTest::newRow("x and two empty lines")
        << QStringList{u"x"_qs, QString(), QString()} << true << true << QString();
    QTest::newRow("only empty lines")
        << QStringList{QString(), QString(), QString()} << true << true << QString();
    // Counted as lines when not ignored: the duplicate found is the empty line.
    QTest::newRow("empty lines compared")
        << QStringList{u"x"_qs, QString(), QString()} << false << false << QString();
    QTest::newRow("empty lines compared, later pair")
        << QStringList{QString(), u"x"_qs, QString(), u"x"_qs} << false << false << u"x"_qs;
    QTest::newRow("case differs") << QStringList{u"abc"_qs, u"ABC"_qs} << true << true << QString();
    QTest::newRow("accent differs")
        << QStringList{u"e"_qs, u"é"_qs, u"è"_qs, u"ê"_qs} << true << true << QString();
    QTest::newRow("width differs") << QStringList{u"A1"_qs, u"Ａ1"_qs} << true << true << QString();
    // Equal only under the collation: the line is reported as it stands.
    QTest::newRow("soft hyphen, plain line last")
        << QStringList{u"pass\u00ADword"_qs, u"other"_qs, u"password"_qs} << true << false
        << u"password"_qs;
    QTest::newRow("soft hyphen, hyphenated line last")
        << QStringList{u"password"_qs, u"pass\u00ADword"_qs} << true << false
        << u"pass\u00ADword"_qs;
#ifndef Q_OS_WIN
    // ICU's collation; CompareStringW weighs these characters by the system's tables.
    QTest::newRow("zero-width space")
        << QStringList{u"abc"_qs, u"a\u200Bbc"_qs, u"abd"_qs} << true << false << u"a\u200Bbc"_qs;
#endif
    QTest::newRow("composed and decomposed")
        << QStringList{u"e\u0301"_qs, u"\u00E9"_qs} << true << false << u"\u00E9"_qs;
    // A line of one ignorable character equals the empty line, but only when
    // empty lines take part at all.
    QTest::newRow("soft hyphen alone, empty ignored")
        << QStringList{u"\u00AD"_qs, QString()} << true << true << QString();
#ifndef Q_OS_WIN
    // ICU's collation; CompareStringW weighs these characters by the system's tables.
    QTest::newRow("soft hyphen alone, empty compared")
        << QStringList{QString(), u"\u00AD"_qs} << false << false << u"\u00AD"_qs;
#endif
    // Longer lines share the first bytes of their sort keys, so only their
    // whole keys can tell them apart or find them equal.
    const QString Stem = u"Kestrix-passwords-share-a-long-stem-"_qs;
    QTest::newRow("long lines, case differs at the end")
        << QStringList{Stem + u"x"_qs, Stem + u"X"_qs} << true << true << QString();
    QTest::newRow("long lines, accent differs at the end")
        << QStringList{Stem + u"e"_qs, Stem + u"é"_qs} << true << true << QString();
    QTest::newRow("long lines, width differs at the end")
        << QStringList{Stem + u"A"_qs, Stem + u"Ａ"_qs} << true << true << QString();
    QTest::newRow("long lines, soft hyphen at the end")
        << QStringList{Stem + u"\u00ADz"_qs, Stem + u"y"_qs, Stem + u"z"_qs} << true << false
        << Stem + u"z"_qs;
    QTest::newRow("long lines, decomposed accent at the end")
        << QStringList{Stem + u"\u00E9"_qs, Stem + u"e\u0301"_qs, Stem} << true << false
        << Stem + u"e\u0301"_qs;
    QTest::newRow("long equal lines among near misses")
        << QStringList{Stem + u"1"_qs, Stem + u"2"_qs, Stem + u"1"_qs, Stem + u"3"_qs} << true
        << false << Stem + u"1"_qs;
    QTest::newRow("non-BMP lines")
        << QStringList{u"\U00010400"_qs, u"\U00010428"_qs, u"\U00010400"_qs} << true << false
        << u"\U00010400"_qs;
}

void TestListTools::linesAreUnique()
{
    QFETCH(QStringList, Lines);
    QFETCH(bool, IgnoreEmpty);
    QFETCH(bool, Unique);
    QFETCH(QString, Duplicate);

    // Whatever the output held before is cleared first.
    QString Found = u"stale"_qs;
    QCOMPARE(LinesAreUnique(Lines, IgnoreEmpty, &Found), Unique);
    QCOMPARE(Found, Duplicate);

    // The table itself is what the pairwise search gives.
    QString PairwiseFound;
    QCOMPARE(PairwiseLinesAreUnique(Lines, IgnoreEmpty, PairwiseFound), Unique);
    QCOMPARE(PairwiseFound, Duplicate);
}

void TestListTools::linesAreUniqueWithoutDuplicateOutput()
{
    QCOMPARE(LinesAreUnique({u"a"_qs, u"b"_qs, u"a"_qs}, true), false);
    QCOMPARE(LinesAreUnique({u"a"_qs, u"b"_qs}, true), true);
}

void TestListTools::hashingAgreesWithPairwiseSearch()
{
    // Short lines from pieces that are often equal only under the collation
    // (ignorable characters, composed and decomposed accents) next to pieces
    // that differ only in case, accent or width; copies and hyphenated copies
    // of earlier lines are planted on top.
    const QStringList Pieces = {u"a"_qs,      u"A"_qs,       u"b"_qs,         u"e"_qs,
                                u"\u00E9"_qs, u"e\u0301"_qs, u"E"_qs,         u"\u00AD"_qs,
                                u"\u200B"_qs, u" "_qs,       u"Ａ"_qs,        u"ß"_qs,
                                u"ss"_qs,     u"1"_qs,       u"\U00010400"_qs};
    std::mt19937 Random(20150225);
    auto Below = [&Random](int N) { return std::uniform_int_distribution<int>(0, N - 1)(Random); };

    int ListsWithDuplicates = 0;
    for (int Round = 0; Round < 400; ++Round) {
        QStringList Lines;
        const int Count = 1 + Below(30);
        for (int I = 0; I < Count; ++I) {
            QString Line;
            const int Length = 1 + Below(Round % 2 ? 5 : 9);
            // Every third list has a long common stem, so that the lines share
            // the start of their sort keys and differ only further on.
            if (Round % 3 == 0)
                Line = u"a-long-common-stem-of-many-characters/"_qs;
            for (int K = 0; K < Length; ++K)
                Line += Pieces[Below(static_cast<int>(Pieces.size()))];
            Lines.append(Line);
        }
        for (int Plant = Below(2) ? 1 + Below(2) : 0; Plant > 0; --Plant) {
            QString Copy = Lines[Below(Count)];
            if (Below(2))
                Copy.insert(Below(static_cast<int>(Copy.size()) + 1), QChar(0x00AD));
            Lines.insert(Below(static_cast<int>(Lines.size()) + 1), Copy);
        }

        for (bool IgnoreEmpty : {true, false}) {
            QString Hashed;
            QString Pairwise;
            const bool HashedUnique = LinesAreUnique(Lines, IgnoreEmpty, &Hashed);
            const bool PairwiseUnique = PairwiseLinesAreUnique(Lines, IgnoreEmpty, Pairwise);
            const QByteArray Where =
                u"round %1, IgnoreEmpty %2"_qs.arg(Round).arg(IgnoreEmpty).toUtf8();
            QVERIFY2(HashedUnique == PairwiseUnique, Where.constData());
            QVERIFY2(Hashed == Pairwise, Where.constData());
            ListsWithDuplicates += !PairwiseUnique;
        }
    }
    // Both outcomes must be well represented for the comparison to mean anything.
    QVERIFY2(ListsWithDuplicates > 200 && ListsWithDuplicates < 700,
             qPrintable(QString::number(ListsWithDuplicates)));
}

QTEST_GUILESS_MAIN(TestListTools)
#include "tst_listtools.moc"
