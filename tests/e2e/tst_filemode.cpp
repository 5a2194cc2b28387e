// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// /file NAME as a real run of the executable: the batch in the file to the
// byte, the names it takes, how the file is created and replaced, and that
// it needs no display.

#include "support/KestrixRun.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Each test builds a throwaway sandbox folder, runs the executable in it as a child process with
// /file and a name, then checks the exit, the output, the folder's entries and the bytes written.
// The larger tests are driven by rows: a _data slot fills a table of settings or names with the
// expected result, and the slot of the same name runs once per row. Drawn passwords are random, so
// some rows check a pattern and the set of characters used, while others shrink the pool to one
// character and compare exact bytes. Sandboxes are local to a test run, so the rows share no
// files.
class TestFileMode : public TKestrixRunTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    // Qt Test pairs these slots by name: the _data slot must keep the exact name of its test plus
    // the suffix, or the test runs without its rows.
    void fileWritesBatch_data();
    void fileWritesBatch();
    void fileExactBytes_data();
    void fileExactBytes();
    void fileNames_data();
    void fileNames();
    void fileReplacesLongerFile();
    void fileToStandardOutput();
    void fileToOwnDescriptorThroughShell_data();
    void fileToOwnDescriptorThroughShell();
    void fileNameNotValidUtf8();
    void fileCreatedForOwnerOnly_data();
    void fileCreatedForOwnerOnly();
    void fileNeedsNoDisplay_data();
    void fileNeedsNoDisplay();
    void fileWithoutLockableMemory();
};

void TestFileMode::initTestCase()
{
    VERIFY_KESTRIX_BUILT();
}

void TestFileMode::cleanupTestCase()
{
    // The X server serves only one row of fileNeedsNoDisplay and is not stopped there, so it ends
    // here, after the last test.
    FXvfb.Stop();
}

void TestFileMode::fileWritesBatch_data()
{
    // Null and empty differ here: null stands for a run without a settings file, so a row that
    // wants that must pass QByteArray() and not a file without keys.
    QTest::addColumn<QByteArray>("settings"); // null: no settings file
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("linePattern"); // one whole line
    QTest::addColumn<bool>("isUtf8");
    QTest::addColumn<QString>("coveredPool"); // when not empty, every one of these occurs

    const QString Default = PoolClass(DefaultPool);
    // Builds a pattern for a line of exactly Length characters from Pool. The second arg call also
    // scans the text put in by the first, so a pool must not hold a percent sign followed by a
    // digit.
    const auto Plain = [](const QString& Pool, int Length) {
        return u"%1{%2}"_s.arg(PoolClass(Pool)).arg(Length);
    };

    QTest::addRow("no settings file: design values")
        << QByteArray() << 5 << Plain(DefaultPool, 10) << false << QString();
    // 100 passwords of 100 characters give 10,000 draws from a pool of some dozens, so a character
    // that never shows up points to a wrong pool and not to bad luck.
    QTest::addRow("design values, large batch uses the whole pool")
        << SettingsFile({u"PasswordLength=100"_s, u"NumberOfPasswords=100"_s}) << 100
        << Plain(DefaultPool, 100) << false << DefaultPool;
    QTest::addRow("lower letters with similar characters")
        << SettingsFile({u"PasswordLength=50"_s, u"NumberOfPasswords=40"_s, u"UseUpperLetters=0"_s,
                         u"UseDigits=0"_s, u"NoSimilarChars=0"_s})
        << 40 << Plain(LowerLetters, 50) << false << LowerLetters;
    QTest::addRow("upper letters without similar characters keep L")
        << SettingsFile({u"PasswordLength=50"_s, u"NumberOfPasswords=40"_s, u"UseLowerLetters=0"_s,
                         u"UseDigits=0"_s})
        << 40 << Plain(u"ABCDEFGHJKLMNPQRSTUVWXYZ"_s, 50) << false << u"ABCDEFGHJKLMNPQRSTUVWXYZ"_s;
    // 0 and 1 are dropped, so eight digits remain.
    QTest::addRow("digits without similar characters")
        << SettingsFile({u"PasswordLength=50"_s, u"NumberOfPasswords=20"_s, u"UseLowerLetters=0"_s,
                         u"UseUpperLetters=0"_s})
        << 20 << Plain(u"23456789"_s, 50) << false << u"23456789"_s;
    // The value is not a number, so the default, digits on, holds. Were it read as off, this row
    // would have no class left to draw from.
    QTest::addRow("the word false is no boolean: digits stay on")
        << SettingsFile({u"PasswordLength=50"_s, u"NumberOfPasswords=20"_s, u"UseLowerLetters=0"_s,
                         u"UseUpperLetters=0"_s, u"UseDigits=false"_s, u"NoSimilarChars=0"_s})
        << 20 << Plain(u"1234567890"_s, 50) << false << u"1234567890"_s;
    // NoSimilarChars is not set and so is on by default, yet all seven look-alikes must survive:
    // the filter works on the built-in classes only.
    QTest::addRow("custom characters are not filtered")
        << SettingsFile({u"PasswordLength=50"_s, u"NumberOfPasswords=20"_s, u"UseLowerLetters=0"_s,
                         u"UseUpperLetters=0"_s, u"UseDigits=0"_s, u"UseCustomChars=1"_s,
                         u"CustomChars=1iIl0oO"_s})
        << 20 << Plain(u"1iIl0oO"_s, 50) << false << u"1iIl0oO"_s;
    // The value holds an equals sign itself, so the line has to be split at the first one. The
    // pool is then the three characters x, = and y.
    QTest::addRow("custom characters without their flag key are used")
        << SettingsFile({u"PasswordLength=30"_s, u"NumberOfPasswords=10"_s, u"UseLowerLetters=0"_s,
                         u"UseUpperLetters=0"_s, u"UseDigits=0"_s, u"CustomChars=x=y"_s})
        << 10 << Plain(u"x=y"_s, 30) << false << u"x=y"_s;
    QTest::addRow("custom characters with their flag off are ignored")
        << SettingsFile({u"PasswordLength=50"_s, u"NumberOfPasswords=40"_s, u"UseUpperLetters=0"_s,
                         u"UseDigits=0"_s, u"NoSimilarChars=0"_s, u"UseCustomChars=0"_s,
                         u"CustomChars=\u00E9"_s})
        << 40 << Plain(LowerLetters, 50) << false << LowerLetters;
    QTest::addRow("custom character above 127 gives UTF-8")
        << SettingsFile({u"PasswordLength=100"_s, u"NumberOfPasswords=30"_s, u"UseUpperLetters=0"_s,
                         u"UseDigits=0"_s, u"NoSimilarChars=0"_s, u"UseCustomChars=1"_s,
                         u"CustomChars=\u00E9\u20AC"_s})
        << 30 << Plain(LowerLetters + u"\u00E9\u20AC"_s, 100) << true
        << LowerLetters + u"\u00E9\u20AC"_s;
    QTest::addRow("excluded characters are never written")
        << SettingsFile({u"PasswordLength=50"_s, u"NumberOfPasswords=40"_s, u"UseUpperLetters=0"_s,
                         u"UseDigits=0"_s, u"NoSimilarChars=0"_s, u"UseCustomChars=1"_s,
                         u"CustomChars=#\u00E9#"_s, u"ExcludedChars=aeiou\u00E9"_s})
        << 40 << Plain(u"bcdfghjklmnpqrstvwxyz#"_s, 50) << false << u"bcdfghjklmnpqrstvwxyz#"_s;
    // Each lookahead demands one class somewhere in the line. With three classes in three
    // characters, every password must hold exactly one of each, in any order.
    QTest::addRow("every class at least once in three characters")
        << SettingsFile(
               {u"PasswordLength=3"_s, u"NumberOfPasswords=300"_s, u"EveryClassAtLeastOnce=1"_s})
        << 300 << u"(?=.*[a-z])(?=.*[A-Z])(?=.*[0-9])"_s + Plain(DefaultPool, 3) << false
        << DefaultPool;
    // The custom character counts as a fourth class. Of the length 4, the template takes 2 before
    // the hyphen and * takes the remaining 2, so each class gets exactly one place. The hyphen is
    // a literal and satisfies none of the lookaheads.
    QTest::addRow("every class at least once, an extra character")
        << SettingsFile({u"PasswordLength=4"_s, u"NumberOfPasswords=100"_s,
                         u"EveryClassAtLeastOnce=1"_s, u"CustomChars=#"_s, u"UseCustomFormat=1"_s,
                         u"CustomFormat=2-*"_s})
        << 100
        << u"(?=.*[a-z])(?=.*[A-Z])(?=.*[0-9])(?=.*#)%1{2}-%1{2}"_s.arg(
               PoolClass(DefaultPool + u"#"_s))
        << false << QString();

    QTest::addRow("length above 1000 held at 1000")
        << SettingsFile({u"PasswordLength=5000"_s, u"NumberOfPasswords=3"_s}) << 3
        << Plain(DefaultPool, 1000) << false << QString();
    QTest::addRow("count above 1000 held at 1000")
        << SettingsFile({u"PasswordLength=2"_s, u"NumberOfPasswords=5000"_s}) << 1000
        << Plain(DefaultPool, 2) << false << QString();
    // Both limits at once: 1,000,000 password characters and 999 line breaks of two bytes make a
    // file of 1,001,998 bytes.
    QTest::addRow("largest batch")
        << SettingsFile({u"PasswordLength=1000"_s, u"NumberOfPasswords=1000"_s}) << 1000
        << Plain(DefaultPool, 1000) << false << DefaultPool;
    // A number out of range is moved to the nearest limit and does not fall back to the default of
    // 10. The count, not given, is 5.
    QTest::addRow("length 0 held at 1") << SettingsFile({u"PasswordLength=0"_s}) << 5
                                        << Plain(DefaultPool, 1) << false << QString();
    QTest::addRow("negative length held at 1") << SettingsFile({u"PasswordLength=-3"_s}) << 5
                                               << Plain(DefaultPool, 1) << false << QString();
    // Text that is no number at all is treated differently from a number out of range: the default
    // stays, not the lower limit.
    QTest::addRow("unreadable length keeps 10") << SettingsFile({u"PasswordLength=abc"_s}) << 5
                                                << Plain(DefaultPool, 10) << false << QString();
    QTest::addRow("hexadecimal length 0x20") << SettingsFile({u"PasswordLength=0x20"_s}) << 5
                                             << Plain(DefaultPool, 32) << false << QString();
    // A dollar sign marks hexadecimal just as 0x does: 1F is 16 + 15 = 31.
    QTest::addRow("hexadecimal length $1F") << SettingsFile({u"PasswordLength=$1F"_s}) << 5
                                            << Plain(DefaultPool, 31) << false << QString();
    QTest::addRow("key names in another case")
        << SettingsFile({u"passwordlength=7"_s, u"NUMBEROFPASSWORDS=2"_s}) << 2
        << Plain(DefaultPool, 7) << false << QString();
    QTest::addRow("a key given twice: the later counts")
        << SettingsFile({u"PasswordLength=7"_s, u"PasswordLength=9"_s}) << 5
        << Plain(DefaultPool, 9) << false << QString();
    // The sections are not merged. The 7 in the first one is lost, so the length is back at 10
    // while the count is 2 from the last.
    QTest::addRow("two General sections: only the last counts")
        << QByteArray(Utf8Mark + "[General]\r\nPasswordLength=7\r\n[General]\r\nNumberOfPasswords="
                                 "2\r\n")
        << 2 << Plain(DefaultPool, 10) << false << QString();
    // Covers several liberties at once: a comment line, a section name in small letters, blanks
    // around key and value, and a key in a foreign section. The 3 under [Other] must not be taken
    // for the length.
    QTest::addRow("settings without a mark, LF line ends")
        << QByteArray("; a comment\n[Other]\nPasswordLength=3\n[general]\n  PasswordLength = 12  "
                      "\nNumberOfPasswords=4\n")
        << 4 << Plain(DefaultPool, 12) << false << QString();

    // The star takes what the numbers leave of the length: 10 - 4 - 4 = 2.
    QTest::addRow("custom format 4-*-4")
        << SettingsFile({u"UseCustomFormat=1"_s, u"CustomFormat=4-*-4"_s}) << 5
        << u"%1{4}-%1{2}-%1{4}"_s.arg(Default) << false << QString();
    // The groups add up to 8 + 4 + 4 + 4 + 12 = 32, the length set. The braces are literals of the
    // template and are escaped in the pattern, where they would otherwise be read as a repeat
    // count.
    QTest::addRow("custom format {8-4-4-4-12}")
        << SettingsFile(
               {u"PasswordLength=32"_s, u"UseCustomFormat=1"_s, u"CustomFormat={8-4-4-4-12}"_s})
        << 5 << u"\\{%1{8}-%1{4}-%1{4}-%1{4}-%1{12}\\}"_s.arg(Default) << false << QString();
    // Unlike CustomChars, which works without its flag key, a format needs the flag to be switched
    // on.
    QTest::addRow("custom format without its flag key is not used")
        << SettingsFile({u"CustomFormat=4-*-4"_s}) << 5 << Plain(DefaultPool, 10) << false
        << QString();
    // The pool is ASCII here, so it is the literal alone that calls for UTF-8. The star stands for
    // 10 - 4 = 6 characters.
    QTest::addRow("template above 127 gives UTF-8")
        << SettingsFile({u"UseCustomFormat=1"_s, u"CustomFormat=4\u00E9*"_s}) << 5
        << u"%1{4}\u00E9%1{6}"_s.arg(Default) << true << QString();
    QTest::addRow("template above 127 not in use stays ASCII")
        << SettingsFile({u"UseCustomFormat=0"_s, u"CustomFormat=4\u00E9*"_s}) << 5
        << Plain(DefaultPool, 10) << false << QString();
    // Without a number or a star nothing is drawn, so all five lines are the same text and the
    // length has no effect.
    QTest::addRow("template of literals only")
        << SettingsFile({u"UseCustomFormat=1"_s, u"CustomFormat=ab~cd"_s}) << 5 << u"ab~cd"_s
        << false << QString();
}

// Checks from the outside in: the run itself, the folder, the encoding, the line structure, each
// line against the pattern, and last the characters of the whole batch.
void TestFileMode::fileWritesBatch()
{
    QFETCH(QByteArray, settings);
    QFETCH(int, count);
    QFETCH(QString, linePattern);
    QFETCH(bool, isUtf8);
    QFETCH(QString, coveredPool);

    TSandbox Box(settings);
    QVERIFY(Box.IsValid());

    const TRun Run = Box.Run({u"/file"_s, u"out.txt"_s});
    VERIFY_QUIET_RUN(Run);
    VERIFY_SANDBOX_CLEAN(Box);
    // out.txt must be the only entry, so a temporary file left beside it also fails the test.
    QCOMPARE(Entries(Box.Cwd()), QStringList{u"out.txt"_s});

    QByteArray Bytes = ReadAll(Box.InCwd(u"out.txt"_s));
    QString Text;
    if (isUtf8) {
        QVERIFY2(Bytes.startsWith(Utf8Mark), "the UTF-8 file lacks its mark");
        // The mark is removed before decoding so that it can't become part of the first password.
        Bytes.remove(0, Utf8Mark.size());
        // Stateless makes a sequence cut short at the end an error instead of something kept for a
        // next call. The bytes are decoded when the result is assigned to Text, so hasError must
        // be asked after that.
        QStringDecoder Decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        Text = Decoder(Bytes);
        QVERIFY2(!Decoder.hasError(), "the file is not valid UTF-8");
        QVERIFY2(!IsAsciiBytes(Bytes), "a UTF-8 batch without any character above 127");
    } else {
        QVERIFY2(IsAsciiBytes(Bytes), "an ASCII batch with a byte above 127 (or a mark)");
        Text = QString::fromLatin1(Bytes);
    }

    // Checked before the split, where a closing line break would only appear as one more, empty
    // line and give a misleading count.
    QVERIFY2(!Text.endsWith(u'\n') && !Text.endsWith(u'\r'), "line break after the last password");
    const QStringList Lines = Text.split(u"\r\n"_s);
    QCOMPARE(Lines.size(), count);
    // The pattern must cover the whole line. Unanchored, a password of 11 characters would pass a
    // pattern for 10.
    const QRegularExpression Line(QRegularExpression::anchoredPattern(linePattern));
    QVERIFY(Line.isValid());
    for (const QString& Password : Lines)
        QVERIFY2(Line.match(Password).hasMatch(), qPrintable(u"line \"%1\""_s.arg(Password)));

    if (!coveredPool.isEmpty()) {
        // The two sets must be equal, which catches both a missing and a foreign character.
        // Literals of a template would count as foreign, so rows with a format leave coveredPool
        // empty. Sets of QChar suit pools within the BMP only.
        QSet<QChar> Used;
        for (QChar C : Text)
            if (C != u'\r' && C != u'\n')
                Used.insert(C);
        QSet<QChar> Expected;
        for (QChar C : coveredPool)
            Expected.insert(C);
        QCOMPARE(Used, Expected);
    }
}

void TestFileMode::fileExactBytes_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("expected");

    // One pool character makes the batch known to the byte.
    const auto OneChar = [](const QString& Char, int Length, int Count) {
        // All built-in classes are off, so Char is the whole pool and each draw has one possible
        // result.
        return SettingsFile({u"PasswordLength=%1"_s.arg(Length),
                             u"NumberOfPasswords=%1"_s.arg(Count), u"UseLowerLetters=0"_s,
                             u"UseUpperLetters=0"_s, u"UseDigits=0"_s, u"UseCustomChars=1"_s,
                             u"CustomChars="_s + Char});
    };
    const QStringList File = {u"/file"_s, u"out.txt"_s};

    QTest::addRow("ASCII: no mark, CR LF between, none after")
        << OneChar(u"x"_s, 4, 3) << File << QByteArray("xxxx\r\nxxxx\r\nxxxx");
    QTest::addRow("one password, no line break")
        << OneChar(u"x"_s, 4, 1) << File << QByteArray("xxxx");
    QTest::addRow("UTF-8: mark, then the text")
        << OneChar(u"\u00E9"_s, 3, 2) << File
        << QByteArray(Utf8Mark + "\xC3\xA9\xC3\xA9\xC3\xA9\r\n\xC3\xA9\xC3\xA9\xC3\xA9");
    // The character takes two UTF-16 units but counts as one of the length: with length 1, each
    // line is its four UTF-8 bytes. A draw by single units would tear it apart.
    QTest::addRow("character outside the BMP stays whole")
        << OneChar(u"\U0001F600"_s, 1, 2) << File
        << QByteArray(Utf8Mark + "\xF0\x9F\x98\x80\r\n\xF0\x9F\x98\x80");
    // Five empty passwords joined by CR LF would make 8 bytes, but the file is expected to hold
    // none. It must still exist, which the check of the folder's entries confirms.
    QTest::addRow("empty template: every password empty, empty ASCII file")
        << SettingsFile({u"UseCustomFormat=1"_s, u"CustomFormat="_s}) << File << QByteArray("");
    QTest::addRow("switch in capitals")
        << OneChar(u"x"_s, 2, 2) << QStringList{u"/FILE"_s, u"out.txt"_s} << QByteArray("xx\r\nxx");
    QTest::addRow("switch in mixed case")
        << OneChar(u"x"_s, 2, 2) << QStringList{u"/File"_s, u"out.txt"_s} << QByteArray("xx\r\nxx");
    QTest::addRow("switch in odd case")
        << OneChar(u"x"_s, 2, 2) << QStringList{u"/fILe"_s, u"out.txt"_s} << QByteArray("xx\r\nxx");
    // The entries check in fileExactBytes also shows that no extra.txt comes into being.
    QTest::addRow("third parameter ignored")
        << OneChar(u"x"_s, 2, 2) << QStringList{u"/file"_s, u"out.txt"_s, u"extra.txt"_s}
        << QByteArray("xx\r\nxx");
    QTest::addRow("third parameter that is a switch ignored")
        << OneChar(u"x"_s, 2, 2) << QStringList{u"/file"_s, u"out.txt"_s, u"/clipboard"_s}
        << QByteArray("xx\r\nxx");
}

void TestFileMode::fileExactBytes()
{
    QFETCH(QByteArray, settings);
    QFETCH(QStringList, args);
    QFETCH(QByteArray, expected);

    TSandbox Box(settings);
    QVERIFY(Box.IsValid());

    const TRun Run = Box.Run(args);
    VERIFY_QUIET_RUN(Run);
    VERIFY_SANDBOX_CLEAN(Box);
    // Comes before the byte comparison because a row may expect an empty file, and content alone
    // might not tell that from no file.
    QCOMPARE(Entries(Box.Cwd()), QStringList{u"out.txt"_s});
    QCOMPARE(ReadAll(Box.InCwd(u"out.txt"_s)), expected);
}

void TestFileMode::fileNames_data()
{
    QTest::addColumn<QString>("name");    // %CWD% and %ROOT% stand for the folders
    QTest::addColumn<QString>("written"); // relative to the current directory

    QTest::addRow("relative name") << u"out.txt"_s << u"out.txt"_s;
    QTest::addRow("relative name in a subfolder") << u"sub/out.txt"_s << u"sub/out.txt"_s;
    // The written name is the plain path the dots lead to, so the check reads the file by another
    // spelling than the one passed.
    QTest::addRow("dot and dot-dot") << u"./sub/../sub/./out.txt"_s << u"sub/out.txt"_s;
    QTest::addRow("name with spaces") << u"my passwords.txt"_s << u"my passwords.txt"_s;
    QTest::addRow("name above 127")
        << u"mots de passe \u00E9t\u00E9.txt"_s << u"mots de passe \u00E9t\u00E9.txt"_s;
    QTest::addRow("absolute name") << u"%CWD%/sub/abs.txt"_s << u"sub/abs.txt"_s;
    QTest::addRow("name without extension") << u"passwords"_s << u"passwords"_s;
}

void TestFileMode::fileNames()
{
    QFETCH(QString, name);
    QFETCH(QString, written);

    TSandbox Box(OnlyCustomChars(u"z"_s, 3, 2));
    QVERIFY(Box.IsValid());
    // The subfolder is made for every row, also for those that don't use it, which is why the list
    // of expected entries has to include it.
    QVERIFY(QDir(Box.Cwd()).mkdir(u"sub"_s));
    // The sandbox path is known only now, so the rows carry placeholders for it.
    name.replace(u"%CWD%"_s, Box.Cwd()).replace(u"%ROOT%"_s, Box.Root());

    const TRun Run = Box.Run({u"/file"_s, name});
    VERIFY_RUN(Run, 0);
    QCOMPARE(Run.Err, QByteArray());
    VERIFY_SANDBOX_CLEAN(Box);
    QCOMPARE(ReadAll(Box.InCwd(written)), QByteArray("zzz\r\nzzz"));
    // Entries are compared at the top level only: "sub/out.txt" counts as "sub", which must then
    // not be listed twice.
    QStringList Expected = {written.section(u'/', 0, 0)};
    if (!Expected.contains(u"sub"_s))
        Expected << u"sub"_s;
    Expected.sort();
    QCOMPARE(Entries(Box.Cwd()), Expected);
}

void TestFileMode::fileReplacesLongerFile()
{
    TSandbox Box(OnlyCustomChars(u"q"_s, 3, 2));
    QVERIFY(Box.IsValid());
    // The old file has 100,002 bytes and the new batch 8. If the file were overwritten without
    // being cut or replaced, the rest of the old text would follow the batch.
    QVERIFY(WriteAll(Box.InCwd(u"out.txt"_s), QByteArray(100000, 'Z') + "\r\n"));

    const TRun Run = Box.Run({u"/file"_s, u"out.txt"_s});
    VERIFY_RUN(Run, 0);
    QCOMPARE(ReadAll(Box.InCwd(u"out.txt"_s)), QByteArray("qqq\r\nqqq"));
    VERIFY_SANDBOX_CLEAN(Box);
}

void TestFileMode::fileToStandardOutput()
{
    // "kestrix /file /dev/stdout | ..." hands the batch down the pipe.
    TSandbox Box(OnlyCustomChars(u"s"_s, 4, 3));
    QVERIFY(Box.IsValid());
    const TRun Run = Box.Run({u"/file"_s, u"/dev/stdout"_s});
    VERIFY_RUN(Run, 0);
    // The batch must be all that appears on standard output, 16 bytes, since a message mixed in
    // would reach the next program in the pipe as password text.
    QCOMPARE(Run.Out, QByteArray("ssss\r\nssss\r\nssss"));
    QCOMPARE(Run.Err, QByteArray());
    QCOMPARE(Entries(Box.Cwd()), QStringList());
    VERIFY_SANDBOX_CLEAN(Box);
}

void TestFileMode::fileToOwnDescriptorThroughShell_data()
{
    QTest::addColumn<QString>("script"); // %K is the executable
    QTest::addColumn<QByteArray>("expected");
    const QByteArray Batch("ssss\r\nssss\r\nssss");
    QTest::addRow("appended to a log")
        << u"%K /file /dev/stdout >> log.txt"_s << "earlier line\n" + Batch;
    // A single > empties the log first, so "earlier line" is gone. The batch must start where the
    // shell's header ended, and footer follows the last password directly because no line break
    // closes the batch.
    QTest::addRow("between the shell's own lines")
        << u"{ echo header; %K /file /dev/stdout; echo footer; } > log.txt"_s
        << "header\n" + Batch + "footer\n";
    QTest::addRow("standard error, appended")
        << u"%K /file /dev/stderr 2>> log.txt"_s << "earlier line\n" + Batch;
    // Descriptor 3 exists only because the shell opens it for the child, so the name has meaning
    // only inside that process.
    QTest::addRow("/dev/fd/3, appended")
        << u"%K /file /dev/fd/3 3>> log.txt"_s << "earlier line\n" + Batch;
}

void TestFileMode::fileToOwnDescriptorThroughShell()
{
    // A name of one of the process's own descriptors is written through it:
    // what the shell opened keeps its earlier lines and gets the batch in
    // its place, and no new file is renamed over it.
    QFETCH(QString, script);
    QFETCH(QByteArray, expected);
    TSandbox Box(OnlyCustomChars(u"s"_s, 4, 3));
    QVERIFY(Box.IsValid());
    const QString Log = Box.InCwd(u"log.txt"_s);
    QVERIFY(WriteAll(Log, "earlier line\n"));
    // The inode number is taken before and after the run: a new file renamed over the log would
    // have the right name and possibly the right text, but another inode.
    struct stat Before;
    QCOMPARE(::stat(QFile::encodeName(Log).constData(), &Before), 0);
    // The redirections need a real shell. %K is put into the script unquoted, so the path of the
    // executable must not hold blanks or characters special to the shell.
    const TRun Run =
        RunProcess(u"/bin/sh"_s, {u"-c"_s, QString(script).replace(u"%K"_s, Box.Exe())}, Box.Cwd(),
                   ChildEnvironment());
    VERIFY_RUN(Run, 0);
    QCOMPARE(ReadAll(Log), expected);
    struct stat After;
    QCOMPARE(::stat(QFile::encodeName(Log).constData(), &After), 0);
    QCOMPARE(After.st_ino, Before.st_ino);
    QCOMPARE(Entries(Box.Cwd()), QStringList{u"log.txt"_s});
    VERIFY_SANDBOX_CLEAN(Box);
}

void TestFileMode::fileNameNotValidUtf8()
{
    // The name arrives as bytes; bytes that are not UTF-8 name their file
    // all the same, never a file named with U+FFFD.
    TSandbox Box(OnlyCustomChars(u"n"_s, 3, 2));
    QVERIFY(Box.IsValid());
    const QByteArray Cwd = QFile::encodeName(Box.Cwd());
    const QByteArray Name = "\xff\xfe-latin1-\xe9.txt";
    // Declared after Box, so it is destroyed first, and the file is unlinked by its raw bytes
    // while the folder still stands, also when a check below returns early.
    const TAtScopeExit RemoveFile([&] { ::unlink((Cwd + '/' + Name).constData()); });

    // QProcess passes its arguments as text; printf makes the bytes.
    const QString Script =
        QString::fromUtf8(R"sh(exec "$0" /file "$(printf '\377\376-latin1-\351.txt')")sh");
    // With sh -c, the first argument after the script becomes $0, here the executable. exec puts
    // it in the shell's place, so the result is its own. The octal escapes 377, 376 and 351 are
    // the bytes FF, FE and E9.
    const TRun Run =
        RunProcess(u"/bin/sh"_s, {u"-c"_s, Script, Box.Exe()}, Box.Cwd(), ChildEnvironment());
    VERIFY_QUIET_RUN(Run);
    // Compared as bytes: converting the name to text could replace the invalid bytes and hide the
    // very difference under test.
    QCOMPARE(NativeEntries(Cwd), QList<QByteArray>{Name});
    QCOMPARE(ReadAllNative(Cwd + '/' + Name), QByteArray("nnn\r\nnnn"));
    VERIFY_SANDBOX_CLEAN(Box);
}

void TestFileMode::fileCreatedForOwnerOnly_data()
{
    QTest::addColumn<int>("mask");
    // The usual creation mode 0666 would end as 0644 here and as 0666 under mask 000. Only under
    // 077 would it come out as 0600 by itself.
    QTest::addRow("umask 022") << 022;
    QTest::addRow("umask 000") << 0;
    QTest::addRow("umask 077") << 077;
}

void TestFileMode::fileCreatedForOwnerOnly()
{
    QFETCH(int, mask);

    TSandbox Box;
    QVERIFY(Box.IsValid());
    // A child process inherits the mask, so it is set on the test process just for the run. It is
    // put back before the next check, because a failing check returns at once and would leave it
    // for later tests.
    const mode_t Previous = ::umask(static_cast<mode_t>(mask));
    const TRun Run = Box.Run({u"/file"_s, u"out.txt"_s});
    ::umask(Previous);
    VERIFY_RUN(Run, 0);

    struct stat Info;
    QCOMPARE(::stat(QFile::encodeName(Box.InCwd(u"out.txt"_s)).constData(), &Info), 0);
    // The mask 07777 strips the file type but keeps the setuid, setgid and sticky bits, so these
    // must be clear too.
    QCOMPARE(Info.st_mode & 07777, mode_t(0600));
}

// /file shows nothing, so it must not need (or touch) a display of any kind.
void TestFileMode::fileNeedsNoDisplay_data()
{
    QTest::addColumn<QString>("display"); // "xvfb": the test's own server; "dead": none
    QTest::addColumn<QString>("wayland");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("writes");

    const QStringList File = {u"/file"_s, u"out.txt"_s};
    QTest::addRow("no display") << QString() << QString() << File << true;
    QTest::addRow("X display without a server") << u"dead"_s << QString() << File << true;
    QTest::addRow("Wayland display without a server")
        << QString() << u"kestrix-test-no-such-socket"_s << File << true;
    QTest::addRow("live X display") << u"xvfb"_s << QString() << File << true;
    // The refusal of an unknown switch has to work without a display as well: a quiet run that
    // leaves the folder empty.
    QTest::addRow("unrecognised switch, X display without a server")
        << u"dead"_s << QString() << QStringList{u"/help"_s, u"out.txt"_s} << false;
}

void TestFileMode::fileNeedsNoDisplay()
{
    QFETCH(QString, display);
    QFETCH(QString, wayland);
    QFETCH(QStringList, args);
    QFETCH(bool, writes);

    QProcessEnvironment Env;
    if (display == u"xvfb"_s) {
        // The server is asked for only in the row that needs it, so the other rows don't depend on
        // Xvfb being installed.
        QVERIFY2(!RequireXvfb().isEmpty(), "Xvfb could not be started");
        Env = DisplayEnvironment();
    } else {
        if (display == u"dead"_s)
            display = u":%1"_s.arg(UnusedXDisplayNumber());
        // "dead" has been turned into a display number without a server by now, chosen at run time
        // because a fixed one might be in use. An empty display or wayland is passed on as it is.
        Env = ChildEnvironment(display, wayland);
    }

    TSandbox Box(OnlyCustomChars(u"k"_s, 3, 2));
    QVERIFY(Box.IsValid());
    const TRun Run = Box.Run(args, Env);
    VERIFY_QUIET_RUN(Run);
    VERIFY_SANDBOX_CLEAN(Box);
    if (writes)
        QCOMPARE(ReadAll(Box.InCwd(u"out.txt"_s)), QByteArray("kkk\r\nkkk"));
    else
        QCOMPARE(Entries(Box.Cwd()), QStringList());
}

// The random block is locked in memory where the limits allow; where they
// allow nothing, the batch is drawn all the same.
void TestFileMode::fileWithoutLockableMemory()
{
    TSandbox Box;
    QVERIFY(Box.IsValid());
    QVERIFY2(!QStandardPaths::findExecutable(u"prlimit"_s).isEmpty(), "prlimit is needed");
    // setpriv is needed only when the test runs as root, so its absence doesn't fail an ordinary
    // user's run.
    QVERIFY2(::geteuid() != 0 || !QStandardPaths::findExecutable(u"setpriv"_s).isEmpty(),
             "setpriv is needed to run the copy as an unprivileged user");
    // Root may lock memory beyond any limit: the copy runs as nobody then, in
    // a current directory of its own.
    if (::geteuid() == 0)
        QCOMPARE(::chown(QFile::encodeName(Box.Cwd()).constData(), UnprivilegedId, UnprivilegedId),
                 0);
    // The folder had to change owner before this run, or the unprivileged copy could not create
    // out.txt in it.
    const auto [Program, Args] = AsUnprivileged(Box.Exe(), {u"/file"_s, u"out.txt"_s});
    // Both the soft and the hard limit are zero, so the unprivileged program can't raise the soft
    // one again. prlimit comes first in the chain, and what it starts inherits the limit.
    const TRun Run = RunProcess(u"prlimit"_s, QStringList{u"--memlock=0:0"_s, Program} + Args,
                                Box.Cwd(), ChildEnvironment());
    VERIFY_QUIET_RUN(Run);
    // The sandbox has no settings, so the batch must be the default one, no shorter or different
    // for the lack of locked memory.
    VERIFY_DEFAULT_BATCH(ReadAll(Box.InCwd(u"out.txt"_s)), u"\r\n"_s);
    VERIFY_SANDBOX_CLEAN(Box);
}

// The guiless main sets up an application object without a GUI, so the test program needs no
// display for itself either.
QTEST_GUILESS_MAIN(TestFileMode)
#include "tst_filemode.moc"
