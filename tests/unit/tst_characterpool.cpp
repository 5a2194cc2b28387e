// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/MyFunctions.h"
#include "generation/PasswordOptions.h"
#include "support/TestOptions.h"

#include <QTest>

// Checks the character pool that BuildCharacterPool() assembles from a TPasswordOptions, and the
// ASCII test IsAsciiText(). Each _data() slot fills a table, and Qt Test runs the slot of the same
// name once per row, which fetches the columns by name and compares the result. Pools are compared
// as whole strings, so the order counts as much as the content: lower letters, upper letters,
// digits, digits again if doubled, then custom characters.
class TestCharacterPool : public QObject
{
    Q_OBJECT

private slots:
    void defaults();

    void builtInClasses_data();
    void builtInClasses();

    void customCharacters_data();
    void customCharacters();

    void repeatedCustomCharacterWeighs();

    void isAsciiText_data();
    void isAsciiText();
};

void TestCharacterPool::defaults()
{
    const TPasswordOptions Options;
    QCOMPARE(Options.PasswordLength, 10);
    QCOMPARE(Options.NumberOfPasswords, 5);
    QVERIFY(Options.UseLowerLetters && Options.UseUpperLetters && Options.UseDigits);
    QVERIFY(Options.DoubleDigitProbability && Options.NoSimilarChars);
    QVERIFY(!Options.UseCustomChars && Options.CustomChars.isEmpty());
    QVERIFY(!Options.UseCustomFormat && Options.CustomFormat.isEmpty());

    const QString Pool = BuildCharacterPool(Options);
    // The filter for similar characters is on by default, so i, l, o, I, O, 1 and 0 are missing,
    // and doubling puts the digits in twice.
    QCOMPARE(Pool,
             QStringLiteral("abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ2345678923456789"));
    // 23 lower letters + 24 upper letters + 8 digits + the same 8 again = 63.
    QCOMPARE(Pool.size(), 63);
}

void TestCharacterPool::builtInClasses_data()
{
    QTest::addColumn<bool>("Lower");
    QTest::addColumn<bool>("Upper");
    QTest::addColumn<bool>("Digits");
    QTest::addColumn<bool>("Double");
    QTest::addColumn<bool>("NoSimilar");
    QTest::addColumn<QString>("Pool");

    const QString Lower = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    const QString LowerFiltered = QStringLiteral("abcdefghjkmnpqrstuvwxyz");
    const QString Upper = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const QString UpperFiltered = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ");
    // The 0 comes last. As whole strings are compared, a pool with its digits in the order 0 to 9
    // would fail.
    const QString Digits = QStringLiteral("1234567890");
    const QString DigitsFiltered = QStringLiteral("23456789");

    // The sizes of these rows are 26/23, 26/24, 10/8, 20/16, 52/47, 62/55 and 72/63.
    QTest::newRow("lower") << true << false << false << false << false << Lower;
    QTest::newRow("lower, no similar") << true << false << false << false << true << LowerFiltered;
    QTest::newRow("upper") << false << true << false << false << false << Upper;
    QTest::newRow("upper, no similar") << false << true << false << false << true << UpperFiltered;
    QTest::newRow("digits") << false << false << true << false << false << Digits;
    QTest::newRow("digits, no similar")
        << false << false << true << false << true << DigitsFiltered;
    // Doubling appends the whole block of digits a second time; it does not repeat each digit in
    // place.
    QTest::newRow("digits doubled") << false << false << true << true << false << Digits + Digits;
    QTest::newRow("digits doubled, no similar")
        << false << false << true << true << true << DigitsFiltered + DigitsFiltered;
    QTest::newRow("lower and upper") << true << true << false << false << false << Lower + Upper;
    QTest::newRow("lower and upper, no similar")
        << true << true << false << false << true << LowerFiltered + UpperFiltered;
    QTest::newRow("all three") << true << true << true << false << false << Lower + Upper + Digits;
    QTest::newRow("all three, no similar")
        << true << true << true << false << true << LowerFiltered + UpperFiltered + DigitsFiltered;
    QTest::newRow("all three, doubled")
        << true << true << true << true << false << Lower + Upper + Digits + Digits;
    QTest::newRow("all three, doubled, no similar")
        << true << true << true << true << true
        << LowerFiltered + UpperFiltered + DigitsFiltered + DigitsFiltered;
    // With no class switched on the pool is empty, with no fallback set. A null QString equals an
    // empty one, so either result passes.
    QTest::newRow("nothing") << false << false << false << false << false << QString();
    QTest::newRow("nothing, no similar") << false << false << false << false << true << QString();
    // Doubling concerns digits alone, so with digits off it adds nothing and the 26 letters stay
    // single.
    QTest::newRow("doubled without digits") << true << false << false << true << false << Lower;
}

void TestCharacterPool::builtInClasses()
{
    QFETCH(bool, Lower);
    QFETCH(bool, Upper);
    QFETCH(bool, Digits);
    QFETCH(bool, Double);
    QFETCH(bool, NoSimilar);
    QFETCH(QString, Pool);

    // The row sets these five switches; the rest comes from NoClasses(), which has to leave
    // UseCustomChars off for the expected pools to hold.
    TPasswordOptions Options = NoClasses();
    Options.UseLowerLetters = Lower;
    Options.UseUpperLetters = Upper;
    Options.UseDigits = Digits;
    Options.DoubleDigitProbability = Double;
    Options.NoSimilarChars = NoSimilar;
    // Custom characters that are switched off play no part.
    Options.CustomChars = QStringLiteral("#@");
    QCOMPARE(BuildCharacterPool(Options), Pool);
}

void TestCharacterPool::customCharacters_data()
{
    QTest::addColumn<bool>("AllClasses");
    QTest::addColumn<bool>("UseCustomChars");
    QTest::addColumn<QString>("CustomChars");
    QTest::addColumn<QString>("Pool");

    const QString Defaults =
        QStringLiteral("abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ2345678923456789");
    QTest::newRow("flag on, text empty") << false << true << QString() << QString();
    QTest::newRow("flag off, text ignored") << false << false << QStringLiteral("xyz") << QString();
    QTest::newRow("single space") << false << true << QStringLiteral(" ") << QStringLiteral(" ");
    // The similar-character filter acts on the built-in classes only.
    QTest::newRow("similar characters kept")
        << true << true << QStringLiteral("1iIl0oO") << Defaults + QStringLiteral("1iIl0oO");
    QTest::newRow("duplicates kept")
        << false << true << QStringLiteral("aab a") << QStringLiteral("aab a");
    QTest::newRow("non-ASCII kept") << true << true << QStringLiteral("\u00e9\u20ac")
                                    << Defaults + QStringLiteral("\u00e9\u20ac");
    // U+1F600 takes two UTF-16 units, so this pool of two characters has size 3, and the surrogate
    // pair must stay together and in order.
    QTest::newRow("outside the BMP")
        << false << true << QStringLiteral("\U0001F600x") << QStringLiteral("\U0001F600x");
}

void TestCharacterPool::customCharacters()
{
    QFETCH(bool, AllClasses);
    QFETCH(bool, UseCustomChars);
    QFETCH(QString, CustomChars);
    QFETCH(QString, Pool);

    // A default TPasswordOptions has the three classes, doubling and the filter on, which gives
    // the 63 characters of Defaults in front of the custom ones.
    TPasswordOptions Options = AllClasses ? TPasswordOptions() : NoClasses();
    Options.UseCustomChars = UseCustomChars;
    Options.CustomChars = CustomChars;
    QCOMPARE(BuildCharacterPool(Options), Pool);
}

void TestCharacterPool::repeatedCustomCharacterWeighs()
{
    // Lower letters and "aa": a three times, b once, so a is three times as likely.
    TPasswordOptions Options = NoClasses();
    Options.UseLowerLetters = true;
    Options.UseCustomChars = true;
    Options.CustomChars = QStringLiteral("aa");
    const QString Pool = BuildCharacterPool(Options);
    // 26 lower letters + 2 custom ones = 28. With the filter for similar characters on it would be
    // 23 + 2 = 25, so NoClasses() has to leave that off too.
    QCOMPARE(Pool.size(), 28);
    QCOMPARE(Pool.count(u'a'), 3);
    QCOMPARE(Pool.count(u'b'), 1);
}

void TestCharacterPool::isAsciiText_data()
{
    QTest::addColumn<QString>("Text");
    QTest::addColumn<bool>("Ascii");

    QTest::newRow("empty") << QString() << true;
    // Built from a QChar so that the text holds one unit of value 0; it is not the empty text of
    // the row above.
    QTest::newRow("NUL") << QString(QChar(0)) << true;
    QTest::newRow("code 127") << QStringLiteral("abc\u007f") << true;
    QTest::newRow("code 128") << QStringLiteral("\u0080") << false;
    QTest::newRow("code 233") << QStringLiteral("caf\u00e9") << false;
    // The only character beyond ASCII sits at index 1000, so a check that gives up before the end
    // is caught; the next row puts it at index 0.
    QTest::newRow("last of a long text") << QString(1000, u'x') + QStringLiteral("\u0100") << false;
    QTest::newRow("first of a long text")
        << QStringLiteral("\u00ff") + QString(1000, u'x') << false;
    // Both units of the pair, 0xD83D and 0xDE00, lie above 127, so a check unit by unit rejects it
    // as well.
    QTest::newRow("surrogate pair") << QStringLiteral("\U0001F600") << false;
    QTest::newRow("template with digits and stars") << QStringLiteral("{8-4-*-~}") << true;
}

void TestCharacterPool::isAsciiText()
{
    QFETCH(QString, Text);
    QFETCH(bool, Ascii);
    QCOMPARE(IsAsciiText(Text), Ascii);
}

QTEST_APPLESS_MAIN(TestCharacterPool)
#include "tst_characterpool.moc"
