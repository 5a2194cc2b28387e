// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Every chosen class at least once and the excluded characters: the draw
// against the distribution it must follow, the strength figure against a
// count of every password, and the options that no batch can meet.

#include "common/KestrixErrors.h"
#include "common/TextUnits.h"
#include "generation/EveryClassRule.h"
#include "generation/MyPasswordFormat.h"
#include "generation/PasswordGenerator.h"
#include "generation/PasswordStrength.h"
#include "platform/RandomSource.h"
#include "resources/ResourceStrings.h"
#include "support/Characters.h"
#include "support/ScriptedRandom.h"
#include "support/TestOptions.h"

#include <QHash>
#include <QSet>
#include <QTest>

#include <cmath>
#include <cstdint>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(TPasswordOptions)

namespace {

const QString Smile = QStringLiteral("\U0001F600");
const QString Rocket = QStringLiteral("\U0001F680");

// A reproducible stream of bytes (splitmix64), so that a statistic over a
// large batch is the same figure on every run.
class TSeededBytes : public TRandomByteSource
{
public:
    explicit TSeededBytes(std::uint64_t Seed) : FState(Seed) {}
    void Fill(unsigned char* Buffer, std::size_t Size) override
    {
        for (std::size_t I = 0; I < Size; ++I) {
            if (FLeft == 0) {
                FState += 0x9E3779B97F4A7C15u;
                std::uint64_t Z = FState;
                Z = (Z ^ (Z >> 30)) * 0xBF58476D1CE4E5B9u;
                Z = (Z ^ (Z >> 27)) * 0x94D049BB133111EBu;
                FWord = Z ^ (Z >> 31);
                FLeft = 8;
            }
            Buffer[I] = static_cast<unsigned char>(FWord);
            FWord >>= 8;
            --FLeft;
        }
    }

private:
    std::uint64_t FState;
    std::uint64_t FWord = 0;
    int FLeft = 0;
};

class TSeededRandom
{
public:
    explicit TSeededRandom(std::uint64_t Seed) : FSource(Seed)
    {
        SetRandomByteSourceForTesting(&FSource);
    }
    ~TSeededRandom() { SetRandomByteSourceForTesting(nullptr); }

private:
    TSeededBytes FSource;
};

// A pool made of the given parts of the classes: the built-in classes less
// every letter and digit not named (so that a pool stays small enough to
// count every password over it), and the extra characters as given.
TPasswordOptions Small(const QString& Lower, const QString& Upper, const QString& Digits,
                       bool Doubled, const QString& Extra, qint32 Length)
{
    TPasswordOptions Options = NoClasses(Length);
    Options.EveryClassAtLeastOnce = true;
    Options.UseLowerLetters = !Lower.isEmpty();
    Options.UseUpperLetters = !Upper.isEmpty();
    Options.UseDigits = !Digits.isEmpty();
    Options.DoubleDigitProbability = Doubled;
    Options.UseCustomChars = !Extra.isEmpty();
    Options.CustomChars = Extra;
    const QString All = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"_s;
    for (const QChar C : All) {
        if (!Lower.contains(C) && !Upper.contains(C) && !Digits.contains(C))
            Options.ExcludedChars += C;
    }
    return Options;
}

// Written out here rather than taken from the program: whether a password's
// characters hold one of each class that the pool has. A letter or digit
// among the extra characters is of its built-in class too.
bool HoldsEveryClass(const QStringList& Password, const TPasswordOptions& Options)
{
    const TCharacterClasses Classes = BuildCharacterClasses(Options);
    const QStringList Extra = CharactersOf(Classes.Extra);
    bool Lower = Classes.LowerLetters.isEmpty();
    bool Upper = Classes.UpperLetters.isEmpty();
    bool Digit = Classes.Digits.isEmpty();
    bool Other = Extra.isEmpty();
    for (const QString& C : Password) {
        const QChar First = C.at(0);
        Lower = Lower || (C.size() == 1 && First >= u'a' && First <= u'z');
        Upper = Upper || (C.size() == 1 && First >= u'A' && First <= u'Z');
        Digit = Digit || (C.size() == 1 && First >= u'0' && First <= u'9');
        Other = Other || Extra.contains(C);
    }
    return Lower && Upper && Digit && Other;
}

// Every password of Shown characters over the pool, each sequence of pool
// entries equally likely, as a chance per distinct password; only those that
// hold every class, their chances scaled to add up to 1.
QHash<QString, long double> AllowedPasswords(const TPasswordOptions& Options, int Shown,
                                             std::int64_t* Sequences = nullptr)
{
    const QStringList Pool = CharactersOf(BuildCharacterPool(Options));
    QHash<QString, long double> Chances;
    std::vector<int> Digits(static_cast<std::size_t>(Shown), 0);
    std::int64_t Count = 0;
    long double Kept = 0;
    for (;;) {
        QStringList Password;
        for (const int D : Digits)
            Password.append(Pool.at(D));
        ++Count;
        if (HoldsEveryClass(Password, Options)) {
            Chances[Password.join(QString())] += 1;
            Kept += 1;
        }
        int Position = 0;
        while (Position < Shown && ++Digits[static_cast<std::size_t>(Position)] == Pool.size())
            Digits[static_cast<std::size_t>(Position++)] = 0;
        if (Position == Shown)
            break;
    }
    for (auto It = Chances.begin(); It != Chances.end(); ++It)
        It.value() /= Kept;
    if (Sequences)
        *Sequences = Count;
    return Chances;
}

// The chi-squared value that a fair draw stays below but once in a thousand
// runs (Wilson and Hilferty's approximation, z = 3.09).
double ChiSquaredLimit(int DegreesOfFreedom)
{
    const double K = DegreesOfFreedom;
    const double Term = 1.0 - 2.0 / (9.0 * K) + 3.09 * std::sqrt(2.0 / (9.0 * K));
    return K * Term * Term * Term;
}

QString Generate(const TPasswordOptions& Options, bool* Ascii = nullptr)
{
    TTextTarget Target;
    bool IsAscii = false;
    const TGenerateResult Result = GeneratePasswords(Options, Target, IsAscii);
    if (Result != TGenerateResult::Generated)
        qFatal("the pool was empty");
    if (Ascii)
        *Ascii = IsAscii;
    return Target.Text();
}

} // namespace

class TestEveryClass : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void drawIsUniformOverAllowedPasswords_data();
    void drawIsUniformOverAllowedPasswords();
    void wholePasswordDrawnAgain();
    void defaultPoolShortPasswords();
    void ruleOffDrawsAsBefore();

    void strengthAgainstEnumeration_data();
    void strengthAgainstEnumeration();

    void excludedNeverDrawn_data();
    void excludedNeverDrawn();
    void exclusionEmptiesPool();

    void optionsThatCannotBeMet_data();
    void optionsThatCannotBeMet();
    void optionsThatCanBeMet_data();
    void optionsThatCanBeMet();
};

void TestEveryClass::cleanup()
{
    SetRandomByteSourceForTesting(nullptr);
}

void TestEveryClass::drawIsUniformOverAllowedPasswords_data()
{
    QTest::addColumn<TPasswordOptions>("options");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("allowed"); // distinct passwords that hold every class

    // 4^3 passwords, of which 8 have no digit and 8 no letter.
    QTest::newRow("two classes of two, length 3")
        << Small(u"ab"_s, QString(), u"23"_s, false, QString(), 3) << 3 << 48;
    // The same passwords; a digit now weighs twice a letter.
    QTest::newRow("doubled digits")
        << Small(u"ab"_s, QString(), u"23"_s, true, QString(), 3) << 3 << 48;
    // a (lower and extra, weight 2), b (lower), # (extra, weight 2): 27
    // passwords less the 1 without a letter and the 1 with none of a or #.
    QTest::newRow("repeated extra characters, one a letter")
        << Small(u"ab"_s, QString(), QString(), false, u"##a"_s, 3) << 3 << 25;
    // Only the three characters the format shows count; two are drawn unseen.
    QTest::newRow("format shows three of five")
        << WithFormat(Small(u"ab"_s, QString(), u"23"_s, false, QString(), 5), u"1-2"_s) << 3 << 48;
    QTest::newRow("four classes, length 4")
        << Small(u"a"_s, u"B"_s, u"2"_s, false, u"#"_s + Smile, 4) << 4 << 4 * 3 * 2 * 2;
}

void TestEveryClass::drawIsUniformOverAllowedPasswords()
{
    QFETCH(TPasswordOptions, options);
    QFETCH(int, shown);
    QFETCH(int, allowed);

    const QHash<QString, long double> Chances = AllowedPasswords(options, shown);
    QCOMPARE(Chances.size(), allowed);

    constexpr int Count = 200000;
    options.NumberOfPasswords = Count;
    TSeededRandom Random(29);
    const QStringList Lines = Generate(options).split(u"\r\n"_s);
    QCOMPARE(Lines.size(), Count);

    QHash<QString, int> Seen;
    for (QString Line : Lines) {
        if (options.UseCustomFormat)
            Line.remove(u'-');
        // Only the shown characters: a format leaves the rest undrawn here.
        const QStringList Characters = CharactersOf(Line);
        QCOMPARE(Characters.size(), shown);
        QVERIFY2(HoldsEveryClass(Characters, options), qPrintable(Line));
        ++Seen[Line];
    }
    QCOMPARE(Seen.size(), allowed);

    double ChiSquared = 0;
    for (auto It = Chances.cbegin(); It != Chances.cend(); ++It) {
        const double Expected = double(It.value()) * Count;
        const double Difference = Seen.value(It.key()) - Expected;
        ChiSquared += Difference * Difference / Expected;
    }
    const double Limit = ChiSquaredLimit(allowed - 1);
    qInfo("%s: chi-squared %.2f over %d passwords (%d degrees of freedom, limit %.2f)",
          QTest::currentDataTag(), ChiSquared, Count, allowed - 1, Limit);
    QVERIFY2(ChiSquared < Limit, qPrintable(u"chi-squared %1"_s.arg(ChiSquared)));
}

void TestEveryClass::wholePasswordDrawnAgain()
{
    // Pool a, b, 2, 3: one byte per draw, the entry the byte modulo 4. The
    // first password, "aba", has no digit; it is dropped whole, not mended.
    TScriptedRandom Random({0, 1, 0, 2, 0, 1});
    TPasswordOptions Options = Small(u"ab"_s, QString(), u"23"_s, false, QString(), 3);
    Options.NumberOfPasswords = 1;
    QCOMPARE(Generate(Options), u"2ab"_s);
    QCOMPARE(Random.Source.Used(), std::size_t(6));
    QVERIFY(!Random.Source.Overrun);
}

void TestEveryClass::defaultPoolShortPasswords()
{
    // The default pool, length 3: every password one lower, one upper, one digit.
    TPasswordOptions Options;
    Options.EveryClassAtLeastOnce = true;
    Options.PasswordLength = 3;
    Options.NumberOfPasswords = 1000;
    for (const QString& Line : Generate(Options).split(u"\r\n"_s)) {
        QCOMPARE(Line.size(), 3);
        QVERIFY2(HoldsEveryClass(CharactersOf(Line), Options), qPrintable(Line));
    }
}

void TestEveryClass::ruleOffDrawsAsBefore()
{
    // Without the rule a password that lacks a class is kept: the bytes of
    // one password give exactly that password.
    TScriptedRandom Random({0, 1, 0});
    TPasswordOptions Options = Small(u"ab"_s, QString(), u"23"_s, false, QString(), 3);
    Options.EveryClassAtLeastOnce = false;
    Options.NumberOfPasswords = 1;
    QCOMPARE(Generate(Options), u"aba"_s);
    QCOMPARE(Random.Source.Used(), std::size_t(3));
}

void TestEveryClass::strengthAgainstEnumeration_data()
{
    QTest::addColumn<TPasswordOptions>("options");
    QTest::addColumn<int>("shown");

    const auto Row = [](const char* Name, const TPasswordOptions& Options, int Shown) {
        QTest::newRow(Name) << Options << Shown;
    };
    Row("one class: the rule rules nothing out", Small(u"ab"_s, {}, {}, false, {}, 3), 3);
    Row("2+2, length 1: no password", Small(u"ab"_s, {}, u"23"_s, false, {}, 1), 1);
    Row("2+2, length 2", Small(u"ab"_s, {}, u"23"_s, false, {}, 2), 2);
    Row("2+2, length 3", Small(u"ab"_s, {}, u"23"_s, false, {}, 3), 3);
    Row("2+2, length 5", Small(u"ab"_s, {}, u"23"_s, false, {}, 5), 5);
    Row("2+2 doubled, length 2", Small(u"ab"_s, {}, u"23"_s, true, {}, 2), 2);
    Row("2+2 doubled, length 4", Small(u"ab"_s, {}, u"23"_s, true, {}, 4), 4);
    Row("3+2+1, length 3", Small(u"abc"_s, u"DE"_s, u"2"_s, false, {}, 3), 3);
    Row("3+2+1 doubled, length 5", Small(u"abc"_s, u"DE"_s, u"2"_s, true, {}, 5), 5);
    Row("four classes, length 4", Small(u"a"_s, u"B"_s, u"2"_s, false, u"#%"_s, 4), 4);
    Row("four classes doubled, length 5", Small(u"ab"_s, u"C"_s, u"2"_s, true, u"#"_s, 5), 5);
    Row("extra repeats and a letter, length 1", Small(u"ab"_s, {}, {}, false, u"##a"_s, 1), 1);
    Row("extra repeats and a letter, length 3", Small(u"ab"_s, {}, {}, false, u"##a"_s, 3), 3);
    Row("extra outside the BMP, length 3",
        Small(u"a"_s, {}, u"2"_s, false, Smile + Smile + Rocket, 3), 3);
    Row(
        "extra all excluded: not required",
        [] {
            TPasswordOptions O = Small(u"ab"_s, {}, u"2"_s, false, u"#"_s, 3);
            O.ExcludedChars += u'#';
            return O;
        }(),
        3);
    Row("format shows 2 of 5", WithFormat(Small(u"ab"_s, {}, u"23"_s, true, {}, 5), u"1-1"_s), 2);
    Row("format shares, length 4",
        WithFormat(Small(u"a"_s, u"B"_s, u"23"_s, false, {}, 4), u"*-*"_s), 4);
}

void TestEveryClass::strengthAgainstEnumeration()
{
    QFETCH(TPasswordOptions, options);
    QFETCH(int, shown);

    std::int64_t Sequences = 0;
    const QHash<QString, long double> Chances = AllowedPasswords(options, shown, &Sequences);
    const std::optional<TPasswordStrength> Strength = PasswordStrength(options);
    QVERIFY(Strength.has_value());
    QVERIFY(Strength->EveryClass);
    QCOMPARE(Strength->Drawn, std::int64_t(shown));

    if (Chances.isEmpty()) {
        QVERIFY(!Strength->Problem.isEmpty());
        QCOMPARE(Strength->Bits, 0.0);
        qInfo("| %s | %lld | %d | none | - | - |", QTest::currentDataTag(),
              static_cast<long long>(Sequences), shown);
        return;
    }
    QCOMPARE(Strength->Problem, QString());
    long double Enumerated = 0;
    for (const long double P : Chances)
        Enumerated -= P * std::log2(P);
    qInfo("| %s | %lld | %d | %lld | %.12f | %.12f |", QTest::currentDataTag(),
          static_cast<long long>(Sequences), shown, static_cast<long long>(Chances.size()),
          double(Enumerated), Strength->Bits);
    QVERIFY2(std::abs(double(Enumerated) - Strength->Bits) <= 1e-9,
             qPrintable(u"%1 against %2"_s.arg(Strength->Bits, 0, 'g', 17)
                            .arg(double(Enumerated), 0, 'g', 17)));
}

void TestEveryClass::excludedNeverDrawn_data()
{
    QTest::addColumn<TPasswordOptions>("options");
    QTest::addColumn<QString>("pool");
    QTest::addColumn<QStringList>("excluded"); // never among the drawn characters

    TPasswordOptions Options;
    Options.ExcludedChars = u"abcxyz"_s;
    QTest::newRow("lower letters")
        << Options << u"defghjkmnpqrstuvwABCDEFGHJKLMNPQRSTUVWXYZ2345678923456789"_s
        << QStringList{u"a"_s, u"b"_s, u"c"_s, u"x"_s, u"y"_s, u"z"_s};

    Options = Uniform62();
    Options.ExcludedChars = u"QWERTYUIOPASDFGHJKLZXCVBNM"_s;
    QTest::newRow("upper letters, all") << Options << u"abcdefghijklmnopqrstuvwxyz1234567890"_s
                                        << QStringList{u"Q"_s, u"A"_s, u"Z"_s, u"M"_s};

    Options = TPasswordOptions();
    Options.UseLowerLetters = false;
    Options.UseUpperLetters = false;
    Options.ExcludedChars = u"2468"_s;
    QTest::newRow("digits, both copies, after the look-alikes")
        << Options << u"35793579"_s << QStringList{u"1"_s, u"0"_s, u"2"_s, u"4"_s, u"6"_s, u"8"_s};

    Options = CustomOnly(u"#x#!x#"_s);
    Options.ExcludedChars = u"#"_s;
    QTest::newRow("extra characters, every occurrence")
        << Options << u"x!x"_s << QStringList{u"#"_s};

    Options = CustomOnly(u"a"_s + Smile + u"b"_s + Smile + Rocket);
    Options.ExcludedChars = Smile + u"a"_s;
    QTest::newRow("a pair outside the BMP, whole")
        << Options << u"b"_s + Rocket << QStringList{Smile, u"a"_s};

    // Half a pair names no character of the pool and takes nothing away.
    Options = CustomOnly(Smile + u"c"_s);
    Options.ExcludedChars = QString(Smile.at(0));
    QTest::newRow("half a pair splits no pair") << Options << Smile + u"c"_s << QStringList{};

    // The look-alike rule keeps away from the extra characters; the exclusions do not.
    Options = TPasswordOptions();
    Options.UseCustomChars = true;
    Options.CustomChars = u"1l-"_s;
    Options.ExcludedChars = u"l-"_s;
    QTest::newRow("extra look-alikes stay, excluded ones go")
        << Options << u"abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789234567891"_s
        << QStringList{u"l"_s, u"-"_s};

    // The template's literals are the user's own text; only the drawn
    // characters lose the excluded ones.
    Options = WithFormat(TPasswordOptions(), u"{8-4-4-4-12}"_s);
    Options.PasswordLength = 32;
    Options.UseCustomChars = true;
    Options.CustomChars = u"-{}"_s;
    Options.ExcludedChars = u"-{}ABCDEFGHJKLMNPQRSTUVWXYZ"_s;
    QTest::newRow("through the template") << Options << u"abcdefghjkmnpqrstuvwxyz2345678923456789"_s
                                          << QStringList{u"-"_s, u"{"_s, u"}"_s, u"A"_s, u"Z"_s};

    Options = WithFormat(TPasswordOptions(), u"4-*-4"_s);
    Options.EveryClassAtLeastOnce = true;
    Options.ExcludedChars = u"23456789"_s;
    QTest::newRow("through the template, digits gone, every class")
        << Options << u"abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ"_s
        << QStringList{u"2"_s, u"9"_s};
}

void TestEveryClass::excludedNeverDrawn()
{
    QFETCH(TPasswordOptions, options);
    QFETCH(QString, pool);
    QFETCH(QStringList, excluded);
    QCOMPARE(BuildCharacterPool(options), pool);

    TPwdFormat Format;
    if (options.UseCustomFormat)
        ParsePwdFormat(options.CustomFormat, options.PasswordLength, Format);
    options.NumberOfPasswords = 1000;
    const QStringList Pool = CharactersOf(pool);
    for (QString Line : Generate(options).split(u"\r\n"_s)) {
        // The drawn characters alone: the literals of Format taken out in order.
        if (options.UseCustomFormat) {
            QString Drawn;
            qsizetype Next = 0;
            for (const QChar C : Line) {
                if (Next < Format.Format.size() && C == Format.Format.at(Next))
                    ++Next;
                else
                    Drawn += C;
            }
            QCOMPARE(Next, Format.Format.size());
            Line = Drawn;
        }
        for (const QString& C : CharactersOf(Line)) {
            QVERIFY2(!excluded.contains(C), qPrintable(Line));
            QVERIFY2(Pool.contains(C), qPrintable(Line));
        }
    }
}

void TestEveryClass::exclusionEmptiesPool()
{
    TPasswordOptions Options = CustomOnly(u"ab"_s + Smile);
    Options.UseDigits = true;
    Options.ExcludedChars = u"1234567890ba"_s + Smile;
    Options.EveryClassAtLeastOnce = true;
    TTextTarget Target;
    Target.SetText(u"old"_s);
    bool Ascii = true;
    QCOMPARE(GeneratePasswords(Options, Target, Ascii), TGenerateResult::EmptyPool);
    QCOMPARE(Target.Text(), QString());
    QVERIFY(Ascii);
    QVERIFY(!PasswordStrength(Options).has_value());
}

void TestEveryClass::optionsThatCannotBeMet_data()
{
    QTest::addColumn<TPasswordOptions>("options");
    QTest::addColumn<QString>("message");

    TPasswordOptions Options;
    Options.EveryClassAtLeastOnce = true;
    Options.PasswordLength = 2;
    QTest::newRow("three classes, length 2")
        << Options << ResourceStrings::SEveryClassTooShort.arg(u"3"_s);

    Options.UseCustomChars = true;
    Options.CustomChars = u"#"_s;
    Options.PasswordLength = 3;
    QTest::newRow("four classes, length 3")
        << Options << ResourceStrings::SEveryClassTooShort.arg(u"4"_s);

    Options = WithFormat(TPasswordOptions(), u"1-1"_s);
    Options.EveryClassAtLeastOnce = true;
    QTest::newRow("the format shows 2 of 10")
        << Options << ResourceStrings::SEveryClassFormatTooShort.arg(u"2"_s, u"3"_s);

    Options.CustomFormat = u"only literals"_s;
    QTest::newRow("the format shows none")
        << Options << ResourceStrings::SEveryClassFormatTooShort.arg(u"0"_s, u"3"_s);

    Options.PasswordLength = 1;
    QTest::newRow("format and length both short")
        << Options << ResourceStrings::SEveryClassTooShort.arg(u"3"_s);

    // Three thousand extra characters leave a password of four characters
    // holding a letter of each case and a digit about once in 150 000 draws.
    Options = TPasswordOptions();
    Options.EveryClassAtLeastOnce = true;
    Options.PasswordLength = 4;
    Options.UseCustomChars = true;
    for (char16_t C = 0x4E00; C < 0x4E00 + 3000; ++C)
        Options.CustomChars += QChar(C);
    QTest::newRow("too rare to draw") << Options << ResourceStrings::SEveryClassOutOfReach.Text();
}

void TestEveryClass::optionsThatCannotBeMet()
{
    QFETCH(TPasswordOptions, options);
    QFETCH(QString, message);

    TTextTarget Target;
    Target.SetText(u"old"_s);
    bool Ascii = true;
    try {
        GeneratePasswords(options, Target, Ascii);
        QFAIL("no error");
    } catch (const EOptionsError& Error) {
        QCOMPARE(Error.TypeName(), u"EOptionsError"_s);
        QCOMPARE(Error.Message(), message);
    }
    // Nothing drawn and nothing set.
    QCOMPARE(Target.Text(), QString());
    QVERIFY(Ascii);

    const std::optional<TPasswordStrength> Strength = PasswordStrength(options);
    QVERIFY(Strength.has_value());
    QVERIFY(Strength->EveryClass);
    QCOMPARE(Strength->Problem, message);
    QCOMPARE(Strength->Bits, 0.0);
}

void TestEveryClass::optionsThatCanBeMet_data()
{
    QTest::addColumn<TPasswordOptions>("options");
    QTest::addColumn<QString>("only"); // the one password there is, if one

    // An "a" among the extra characters is a lower-case letter too: one
    // character holds both classes.
    QTest::newRow("one letter holds two classes")
        << Small(u"ab"_s, {}, {}, false, u"a"_s, 1) << u"a"_s;
    // The digits are all excluded, so no digit is asked for.
    TPasswordOptions Options = Small(u"ab"_s, {}, u"2"_s, false, {}, 1);
    Options.ExcludedChars += u'2';
    QTest::newRow("an emptied class is not asked for") << Options << QString();
    Options = CustomOnly(u"x"_s, 1);
    Options.EveryClassAtLeastOnce = true;
    QTest::newRow("one class of one character") << Options << u"x"_s;
    QTest::newRow("the default options, length 3") << [] {
        TPasswordOptions O;
        O.EveryClassAtLeastOnce = true;
        O.PasswordLength = 3;
        return O;
    }() << QString();
}

void TestEveryClass::optionsThatCanBeMet()
{
    QFETCH(TPasswordOptions, options);
    QFETCH(QString, only);
    const TEveryClassRule Rule = EveryClassRuleFor(options);
    QCOMPARE(Rule.Problem, QString());
    QVERIFY(Rule.Acceptance >= MinimumEveryClassAcceptance);
    options.NumberOfPasswords = 20;
    const QStringList Lines = Generate(options).split(u"\r\n"_s);
    QCOMPARE(Lines.size(), 20);
    if (!only.isEmpty())
        QCOMPARE(Lines, QStringList(20, only));
}

QTEST_GUILESS_MAIN(TestEveryClass)
#include "tst_everyclass.moc"
