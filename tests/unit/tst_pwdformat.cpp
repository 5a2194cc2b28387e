// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "generation/MyPasswordFormat.h"

#include "support/ReferenceModels.h"

#include <QTest>

#include <limits>
#include <random>

namespace {

// The drawn characters by position: a is the first, z the 26th, A the 27th ...
QString Drawn(qsizetype Length)
{
    // The 62 letters and digits are all different, so an expected text shows which password
    // character landed where, and a repeated or skipped one stands out.
    const QString Letters =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    // A length above 62 gives just these 62 characters. QString::left returns the whole string for
    // a negative length, which is why callers with such lengths clamp them to zero first.
    return Letters.left(Length);
}

// "Index:Value" of every holder, so that a failure prints the whole list.
QString HoldersText(const QList<TPwdFmtHolder>& Holders)
{
    QStringList Parts;
    for (const TPwdFmtHolder& Holder : Holders)
        Parts << QStringLiteral("%1:%2").arg(Holder.Index).arg(Holder.Value);
    return Parts.join(u' ');
}

// The values alone, for tests where the positions don't matter. An empty list gives an empty
// string.
QString ValuesText(const QList<TPwdFmtHolder>& Holders)
{
    QStringList Parts;
    for (const TPwdFmtHolder& Holder : Holders)
        Parts << QString::number(Holder.Value);
    return Parts.join(u',');
}

} // namespace

// Qt Test calls each slot once for every row of the slot with the same name plus "_data", and the
// slots without such a partner just once. Expected texts are written out by hand, while the random
// test compares two ways of applying a format with each other.
class TestPwdFormat : public QObject
{
    Q_OBJECT

private slots:
    void workedExamples_data();
    void workedExamples();

    void parse_data();
    void parse();

    void distribution_data();
    void distribution();

    void parseEmptiesAUsedRecord();

    void surrogatePairsStayWhole_data();
    void surrogatePairsStayWhole();

    void singlePassMatchesInserting();
};

void TestPwdFormat::workedExamples_data()
{
    QTest::addColumn<QString>("Template");
    QTest::addColumn<qint32>("Length");
    QTest::addColumn<QString>("Values");
    QTest::addColumn<QString>("Formatted");

    // The row name is made of the template and the length, so each pair should appear once to keep
    // a failure easy to place.
    const auto Row = [](const char* Template, qint32 Length, const char* Values,
                        const char* Formatted) {
        QTest::addRow("%s, length %d", Template, Length)
            << QString::fromUtf8(Template) << Length << QString::fromUtf8(Values)
            << QString::fromUtf8(Formatted);
    };
    // The two fixed runs take 4 + 4 of the 10 characters, and the asterisk gets the remaining 2.
    Row("4-*-4", 10, "4,2,4", "abcd-ef-ghij");
    Row("4-*-4", 9, "4,1,4", "abcd-e-fghi");
    Row("4-*-4", 11, "4,3,4", "abcd-efg-hijk");
    Row("4-*-4", 32, "4,24,4", "abcd-efghijklmnopqrstuvwxyzAB-CDEF");
    // Nothing is left for the asterisk, yet both separators stay, so they end up side by side.
    Row("4-*-4", 8, "4,0,4", "abcd--efgh");
    // A password shorter than the fixed runs leaves their values at 4. The characters are used up
    // from left to right, so the last run gets only "e".
    Row("4-*-4", 5, "4,0,4", "abcd--e");
    Row("4-*-4", 1, "4,0,4", "a--");

    Row("2-*-*-2", 10, "2,3,3,2", "ab-cde-fgh-ij");
    // The asterisks share 9 - 4 = 5. Half of that is 2.5, which goes to the even 2, and the last
    // one takes the other 3. With 7 to share, 3.5 goes to the even 4 and leaves 3.
    Row("2-*-*-2", 9, "2,2,3,2", "ab-cd-efg-hi");
    Row("2-*-*-2", 11, "2,4,3,2", "ab-cdef-ghi-jk");
    Row("2-*-*-2", 32, "2,14,14,2", "ab-cdefghijklmnop-qrstuvwxyzABCD-EF");
    Row("2-*-*-2", 5, "2,0,1,2", "ab--c-de");
    Row("2-*-*-2", 1, "2,0,0,2", "a---");

    Row("{8-4-4-4-12}", 32, "8,4,4,4,12", "{abcdefgh-ijkl-mnop-qrst-uvwxyzABCDEF}");
    // Without an asterisk the values don't depend on the length: 8 characters fill the first run,
    // 2 start the second, and the later runs are empty between their literals.
    Row("{8-4-4-4-12}", 10, "8,4,4,4,12", "{abcdefgh-ij---}");
    Row("{8-4-4-4-12}", 9, "8,4,4,4,12", "{abcdefgh-i---}");
    Row("{8-4-4-4-12}", 11, "8,4,4,4,12", "{abcdefgh-ijk---}");
    // The runs hold 32 characters in total, so the last 8 of the 40 are dropped.
    Row("{8-4-4-4-12}", 40, "8,4,4,4,12", "{abcdefgh-ijkl-mnop-qrst-uvwxyzABCDEF}");
}

void TestPwdFormat::workedExamples()
{
    QFETCH(QString, Template);
    QFETCH(qint32, Length);
    QFETCH(QString, Values);
    QFETCH(QString, Formatted);

    TPwdFormat Format;
    ParsePwdFormat(Template, Length, Format);
    QCOMPARE(ValuesText(Format.Holders), Values);
    QCOMPARE(ApplyPwdFormat(Format, Drawn(Length)), Formatted);
}

// Literals is the template without its placeholders. A holder's index is the 1-based position in
// that text before which its characters go, so an index one past the end means appending.
void TestPwdFormat::parse_data()
{
    QTest::addColumn<QString>("Template");
    QTest::addColumn<qint32>("Length");
    QTest::addColumn<QString>("Literals");
    QTest::addColumn<QString>("Holders");
    QTest::addColumn<QString>("Formatted");

    const auto Row = [](const char* Name, const QString& Template, qint32 Length,
                        const QString& Literals, const char* Holders, const QString& Formatted) {
        QTest::newRow(Name) << Template << Length << Literals << QString::fromUtf8(Holders)
                            << Formatted;
    };
    // The three templates of the window's list, before and after distribution.
    Row("4-*-4", QStringLiteral("4-*-4"), 10, QStringLiteral("--"), "1:4 2:2 3:4",
        QStringLiteral("abcd-ef-ghij"));
    Row("{8-4-4-4-12}", QStringLiteral("{8-4-4-4-12}"), 10, QStringLiteral("{----}"),
        "2:8 3:4 4:4 5:4 6:12", QStringLiteral("{abcdefgh-ij---}"));

    Row("empty template", QString(), 10, QString(), "", QString());
    Row("literals only", QStringLiteral("ab-{}"), 10, QStringLiteral("ab-{}"), "",
        QStringLiteral("ab-{}"));
    Row("single asterisk", QStringLiteral("*"), 10, QString(), "1:10", Drawn(10));
    // Two placeholders with no literal between them share an index, and their order in the list
    // decides which gets its characters first.
    Row("four then asterisk", QStringLiteral("4*"), 10, QString(), "1:4 1:6", Drawn(10));
    Row("asterisk then four", QStringLiteral("*4"), 10, QString(), "1:6 1:4", Drawn(10));
    Row("two asterisks", QStringLiteral("**"), 3, QString(), "1:2 1:1", Drawn(3));
    // A written zero takes no fixed amount but a share, exactly as an asterisk does: 10 over two
    // gives 5 and 5.
    Row("zero runs act as asterisks", QStringLiteral("0-0"), 10, QStringLiteral("-"), "1:5 2:5",
        QStringLiteral("abcde-fghij"));
    Row("a long zero run", QStringLiteral("000000000000000-*"), 10, QStringLiteral("-"), "1:5 2:5",
        QStringLiteral("abcde-fghij"));
    Row("three asterisks", QStringLiteral("*-*-*"), 10, QStringLiteral("--"), "1:3 2:4 3:3",
        QStringLiteral("abc-defg-hij"));
    Row("tildes are literals", QStringLiteral("~4~"), 5, QStringLiteral("~~"), "2:4",
        QStringLiteral("~abcd~"));
    // Neighbouring digits form one number, so this is a run of 12 and not a 1 and a 2. The other 8
    // characters of the password are unused.
    Row("number at the end", QStringLiteral("ab12"), 20, QStringLiteral("ab"), "3:12",
        QStringLiteral("ababcdefghijkl"));
    Row("leading zeros", QStringLiteral("x004y"), 10, QStringLiteral("xy"), "2:4",
        QStringLiteral("xabcdy"));
    // The limit is on the value and not on the count of digits: these 23 digits still mean 4.
    Row("many leading zeros", QStringLiteral("00000000000000000000004"), 10, QString(), "1:4",
        Drawn(4));
    // The largest qint32 is still a valid run, and applying it stops at the end of the ten
    // characters.
    Row("largest number", QStringLiteral("2147483647"), 10, QString(), "1:2147483647", Drawn(10));
    // One more than the largest qint32 leaves neither a holder nor a literal behind.
    Row("number too large, digits removed", QStringLiteral("2147483648x"), 10, QStringLiteral("x"),
        "", QStringLiteral("x"));
    Row("eleven digits alone", QStringLiteral("99999999999"), 10, QString(), "", QString());
    // The dropped number takes nothing from the length, so the asterisk still gets all 10.
    Row("too large beside a placeholder", QStringLiteral("99999999999-*"), 10, QStringLiteral("-"),
        "2:10", QStringLiteral("-abcdefghij"));
    // The two runs add up to 4294967294, more than 32 bits with a sign can hold. The asterisk must
    // come out as 0 and not as a wrapped sum.
    Row("fixed beyond the length", QStringLiteral("2147483647-2147483647-*"), 10,
        QStringLiteral("--"), "1:2147483647 2:2147483647 3:0", QStringLiteral("abcdefghij--"));
    Row("fixed takes the whole length", QStringLiteral("4-*-6"), 10, QStringLiteral("--"),
        "1:4 2:0 3:6", QStringLiteral("abcd--efghij"));
    Row("length zero", QStringLiteral("a*"), 0, QStringLiteral("a"), "2:0", QStringLiteral("a"));
    // A share doesn't go below zero, and the fixed run keeps its 4 although there are no
    // characters to fill it.
    Row("negative length", QStringLiteral("4-*"), -1, QStringLiteral("-"), "1:4 2:0",
        QStringLiteral("-"));
    Row("most negative length", QStringLiteral("*"), std::numeric_limits<qint32>::min(), QString(),
        "1:0", QString());
    Row("largest length", QStringLiteral("x*"), std::numeric_limits<qint32>::max(),
        QStringLiteral("x"), "2:2147483647", QStringLiteral("x") + Drawn(20));
    // U+0663 is a digit to Unicode-aware checks such as QChar::isDigit, but only ASCII digits form
    // a number here.
    Row("non-ASCII digit is a literal", QStringLiteral("\u0663*"), 3, QStringLiteral("\u0663"),
        "2:3", QStringLiteral("\u0663abc"));
    Row("full-width asterisk is a literal", QStringLiteral("2\uff0a"), 3, QStringLiteral("\uff0a"),
        "1:2", QStringLiteral("ab\uff0a"));
    // Indexes count UTF-16 units: the first emoji takes two, so the placeholder behind it has
    // index 3.
    Row("literal outside the BMP", QStringLiteral("\U0001F600*\U0001F600"), 2,
        QStringLiteral("\U0001F600\U0001F600"), "3:2", QStringLiteral("\U0001F600ab\U0001F600"));
    Row("spaces and braces", QStringLiteral(" {3} "), 3, QStringLiteral(" {} "), "3:3",
        QStringLiteral(" {abc} "));
}

void TestPwdFormat::parse()
{
    QFETCH(QString, Template);
    QFETCH(qint32, Length);
    QFETCH(QString, Literals);
    QFETCH(QString, Holders);
    QFETCH(QString, Formatted);

    TPwdFormat Format;
    ParsePwdFormat(Template, Length, Format);
    QCOMPARE(Format.Format, Literals);
    QCOMPARE(HoldersText(Format.Holders), Holders);
    // The drawn password has the length it was parsed for (as far as a test can hold it).
    const QString Password = Drawn(qBound(0, Length, 20));
    // Both ways of applying must give the expected text, which also checks the reference that the
    // random test relies on.
    QCOMPARE(ApplyPwdFormat(Format, Password), Formatted);
    QCOMPARE(ApplyByInserting(Format, Password), Formatted);
}

// Each asterisk takes what is left divided by the asterisks still to serve, with halves going to
// the even number. For 10 over 3: 10/3 gives 3, then 7/2 = 3.5 gives 4, and the last takes 3.
void TestPwdFormat::distribution_data()
{
    QTest::addColumn<qint32>("Remaining");
    QTest::addColumn<int>("Shares");
    QTest::addColumn<QString>("Values");

    QTest::newRow("1 over 2") << 1 << 2 << QStringLiteral("0,1");
    QTest::newRow("3 over 2") << 3 << 2 << QStringLiteral("2,1");
    QTest::newRow("5 over 2") << 5 << 2 << QStringLiteral("2,3");
    QTest::newRow("7 over 2") << 7 << 2 << QStringLiteral("4,3");
    QTest::newRow("1 over 3") << 1 << 3 << QStringLiteral("0,0,1");
    QTest::newRow("2 over 3") << 2 << 3 << QStringLiteral("1,0,1");
    QTest::newRow("7 over 3") << 7 << 3 << QStringLiteral("2,2,3");
    QTest::newRow("10 over 3") << 10 << 3 << QStringLiteral("3,4,3");
    QTest::newRow("6 over 4") << 6 << 4 << QStringLiteral("2,1,2,1");
    QTest::newRow("10 over 4") << 10 << 4 << QStringLiteral("2,3,2,3");
}

void TestPwdFormat::distribution()
{
    QFETCH(qint32, Remaining);
    QFETCH(int, Shares);
    QFETCH(QString, Values);

    QStringList Stars;
    for (int I = 0; I < Shares; ++I)
        Stars << QStringLiteral("*");

    // The share placeholders alone, then after a fixed one that takes 5 first.
    TPwdFormat Format;
    ParsePwdFormat(Stars.join(u'-'), Remaining, Format);
    QCOMPARE(ValuesText(Format.Holders), Values);

    // The fixed run uses up the 5 added to the length, so the shares must not change: 7 over 3
    // becomes "5,2,2,3" for a length of 12.
    ParsePwdFormat(QStringLiteral("5-") + Stars.join(u'-'), Remaining + 5, Format);
    QCOMPARE(ValuesText(Format.Holders), QStringLiteral("5,") + Values);
}

void TestPwdFormat::parseEmptiesAUsedRecord()
{
    TPwdFormat Format;
    ParsePwdFormat(QStringLiteral("{8-4-4-4-12}"), 10, Format);
    // Parsing into the filled record must replace its contents; appending would leave the braces,
    // dashes and five holders of the first template.
    ParsePwdFormat(QStringLiteral("*"), 3, Format);
    QCOMPARE(Format.Format, QString());
    QCOMPARE(HoldersText(Format.Holders), QStringLiteral("1:3"));

    // An empty template has nothing to store, but it must still clear what the record held.
    ParsePwdFormat(QString(), 3, Format);
    QCOMPARE(Format.Format, QString());
    QVERIFY(Format.Holders.isEmpty());
}

void TestPwdFormat::surrogatePairsStayWhole_data()
{
    QTest::addColumn<QString>("Template");
    QTest::addColumn<qint32>("Length");
    QTest::addColumn<QString>("Password");
    QTest::addColumn<QString>("Formatted");

    const QString Smile = QStringLiteral("\U0001F600");
    // Each half is built from its code unit, because a universal character name in a literal can't
    // stand for a lone surrogate.
    const QString High = QString(QChar(0xD83D));
    const QString Low = QString(QChar(0xDE00));
    // Four characters in six UTF-16 units: the first run takes the whole emoji, and the asterisk's
    // 3 cover "a", the second emoji and "b".
    QTest::newRow("pair is one character")
        << QStringLiteral("1-*") << 4 << Smile + u'a' + Smile + u'b'
        << Smile + QStringLiteral("-a") + Smile + u'b';
    QTest::newRow("pairs only") << QStringLiteral("2-2") << 4 << Smile + Smile + Smile + Smile
                                << Smile + Smile + u'-' + Smile + Smile;
    // Counting units instead of characters would cut the first emoji in half after "ab".
    QTest::newRow("unused pair left out")
        << QStringLiteral("{3}") << 4 << QStringLiteral("ab") + Smile + Smile
        << QStringLiteral("{ab") + Smile + u'}';
    QTest::newRow("lone high surrogate is a character")
        << QStringLiteral("1-1") << 2 << High + u'a' << High + QStringLiteral("-a");
    QTest::newRow("low before high is two characters")
        << QStringLiteral("1-1") << 2 << Low + High << Low + u'-' + High;
}

void TestPwdFormat::surrogatePairsStayWhole()
{
    QFETCH(QString, Template);
    QFETCH(qint32, Length);
    QFETCH(QString, Password);
    QFETCH(QString, Formatted);

    TPwdFormat Format;
    ParsePwdFormat(Template, Length, Format);
    QCOMPARE(ApplyPwdFormat(Format, Password), Formatted);
}

// Neighbouring pieces can merge, such as "1" and "3" into 13, so the templates also cover numbers
// that aren't in the list.
void TestPwdFormat::singlePassMatchesInserting()
{
    // Many small templates of placeholders, literals and oversized numbers:
    // the single pass gives the text of the step-by-step insertion, and the
    // shares add up to the length whenever they take part.
    const QStringList Pieces = {
        QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("3"),
        QStringLiteral("9"), QStringLiteral("*"), QStringLiteral("-"),
        QStringLiteral("~"), QStringLiteral("x"), QStringLiteral("3000000000")};
    // The fixed seed gives the same 3000 cases on each run, so a failure can be repeated.
    std::mt19937 Numbers(1000);
    for (int Case = 0; Case < 3000; ++Case) {
        QString Template;
        const int Size = static_cast<int>(Numbers() % 9);
        for (int I = 0; I < Size; ++I)
            Template += Pieces[static_cast<int>(Numbers() % Pieces.size())];
        // Lengths run from -3 to 36, which stays within the 62 characters that Drawn can supply.
        const qint32 Length = static_cast<qint32>(Numbers() % 40) - 3;

        TPwdFormat Format;
        ParsePwdFormat(Template, Length, Format);
        const QString Password = Drawn(qMax(Length, 0));
        const QString Context =
            QStringLiteral("template \"%1\", length %2").arg(Template).arg(Length);
        QVERIFY2(ApplyPwdFormat(Format, Password) == ApplyByInserting(Format, Password),
                 qPrintable(Context));

        qint64 Fixed = 0;
        qint64 Sum = 0;
        bool HasShare = false;
        TPwdFormat Unshared;
        // With length 0 the shares come out as 0 and the fixed runs keep their values, so a zero
        // here marks a share and the sum is the fixed part alone.
        ParsePwdFormat(Template, 0, Unshared);
        for (const TPwdFmtHolder& Holder : Unshared.Holders) {
            Fixed += Holder.Value;
            HasShare = HasShare || Holder.Value == 0;
        }
        for (const TPwdFmtHolder& Holder : Format.Holders)
            Sum += Holder.Value;
        // "3-*" with length 10 must add up to 10. With length 2 nothing is left to share, so the
        // sum stays at the fixed 3, as it does for a template without shares.
        if (HasShare && Length - Fixed > 0)
            QVERIFY2(Sum == Length, qPrintable(Context));
        else
            QVERIFY2(Sum == Fixed, qPrintable(Context));
    }
}

// The tests need no event loop, so main runs them without creating an application object.
QTEST_APPLESS_MAIN(TestPwdFormat)
#include "tst_pwdformat.moc"
