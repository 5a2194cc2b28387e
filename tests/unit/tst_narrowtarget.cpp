// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "generation/NarrowTextTarget.h"

#include "common/MyFunctions.h"
#include "generation/PasswordGenerator.h"
#include "listfile/MyPasswordList.h"
#include "platform/RandomSource.h"
#include "platform/WholeFile.h"
#include "support/FileContents.h"
#include "support/ScriptedRandom.h"
#include "support/TestOptions.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdint>
#include <memory>

// Checks that TNarrowTextTarget, which holds a batch as bytes while it is ASCII and as UTF-16 from
// then on, gives the same text as TTextTarget. The first half feeds lines or whole texts to both
// targets and compares Text(), IsNarrow() and NarrowText() after adding, trimming, clearing and
// reserving. The second half takes a batch through GeneratePasswords and the list writers and
// compares the files byte for byte. The random byte source and the choice of unnamed temporary
// files are global to the process, so cleanup() resets them after each row.
Q_DECLARE_METATYPE(TPasswordOptions)

using namespace Qt::StringLiterals;

namespace {

// One character but two UTF-16 units, and the four bytes F0 9F 98 80 in UTF-8, so it shows whether
// units and characters are mixed up.
const QString Smile = QStringLiteral("\U0001F600");

// The same bytes for every run of a case: a fixed linear congruential
// sequence, so that a large batch needs no script written out.
TBytes SequenceBytes(std::size_t Size, std::uint32_t Seed)
{
    TBytes Bytes(Size);
    std::uint32_t State = Seed;
    for (unsigned char& Byte : Bytes) {
        // Unsigned arithmetic wraps at 2^32 by definition, so the sequence is the same on every
        // platform. From seed 1 the first state is 1664525 + 1013904223 = 1015568748.
        State = State * 1664525u + 1013904223u;
        // The top eight bits are taken because the low bits of such a sequence repeat after a
        // short period. The state 1015568748 gives 60.
        Byte = static_cast<unsigned char>(State >> 24);
    }
    return Bytes;
}

// /file's choice: ASCII when the pool and the template are, else UTF-8 with
// its mark; a narrow batch from its bytes.
void WriteAsFileRunDoes(const QString& Name, const TNarrowTextTarget& Batch, bool IsPasswordAscii)
{
    // The encoding follows the pool and the template, not the characters drawn: a batch can be
    // narrow and still need the UTF-8 mark.
    const TTextEncoding Encoding = IsPasswordAscii ? TTextEncoding::Ascii : TTextEncoding::Utf8;
    const TNativeFileName FileName = TNativeFileName::FromText(Name);
    if (Batch.IsNarrow())
        WriteAsciiPasswordListFile(FileName, Batch.NarrowText(), Encoding);
    else
        WritePasswordListFile(FileName, Batch.Text(), Encoding);
}

// Lines added to a TTextTarget and to a narrow target alike.
struct TBothTargets
{
    // Both targets get the line in the same call, so after any number of calls their texts can be
    // compared directly.
    void Add(const QString& Line)
    {
        Text.Add(Line);
        Narrow.Add(Line);
    }
    TTextTarget Text;
    TNarrowTextTarget Narrow;
};

} // namespace

// The data functions run before init() makes a row's folder, so their rows hold no paths; the
// tests build those from FDir.
class TestNarrowTarget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void linesAsTextTargetHasThem_data();
    void linesAsTextTargetHasThem();
    void setTextAndTrimAsTextTarget_data();
    void setTextAndTrimAsTextTarget();
    void clearAfterWidening();
    void reserveBeforeWidening();
    void textIsBuiltOnlyWhenAsked();

    void fileAsTextTargetWritesIt_data();
    void fileAsTextTargetWritesIt();
    void asciiBytesInOtherEncodings_data();
    void asciiBytesInOtherEncodings();
    void asciiBytesThroughNamedFile();

private:
    // Assigning a new folder destroys the one of the row before, and with it the files in it.
    std::unique_ptr<QTemporaryDir> FDir;
};

void TestNarrowTarget::init()
{
    // init() runs before each data row, so a file name such as list.txt can be used again without
    // meeting the file of another row.
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
}

void TestNarrowTarget::cleanup()
{
    // Runs after a failed row too, so a row that returned early cannot leave its settings to the
    // next.
    SetRandomByteSourceForTesting(nullptr);
#ifndef Q_OS_WIN
    SetUnnamedTemporaryFilesForTesting(true);
#endif
}

void TestNarrowTarget::linesAsTextTargetHasThem_data()
{
    QTest::addColumn<QStringList>("Lines");
    QTest::addColumn<int>("NarrowLines"); // how many lines the target stays narrow for

    // One UTF-16 unit that fits in Latin-1 but not in ASCII, so a test for "fits in one byte"
    // would wrongly keep it narrow.
    const QString E = QStringLiteral("\u00E9");
    QTest::newRow("all ASCII") << QStringList{u"one"_s, u"two"_s, u"three"_s} << 3;
    QTest::newRow("no lines") << QStringList() << 0;
    // An empty line still adds its line break: two of them make CR LF CR LF, which TrimText then
    // removes altogether.
    QTest::newRow("empty lines") << QStringList{QString(), QString()} << 2;
    QTest::newRow("beyond ASCII in the middle")
        << QStringList{u"ab"_s, u"cd"_s, u"x"_s + E + u"y"_s, u"ef"_s, u"gh"_s} << 2;
    QTest::newRow("beyond ASCII first") << QStringList{E, u"ab"_s} << 0;
    QTest::newRow("beyond ASCII last") << QStringList{u"ab"_s, u"cd"_s, E} << 2;
    // The one unit beyond ASCII comes after 300 plain ones, so a check that stops early, or looks
    // at whole blocks and forgets the rest, would miss it.
    QTest::newRow("only the last unit beyond ASCII")
        << QStringList{u"ab"_s, QString(300, u'q') + QChar(0x80)} << 1;
    QTest::newRow("DEL is still ASCII") << QStringList{u"a\x7F"_s} << 1;
    QTest::newRow("a surrogate pair") << QStringList{u"ab"_s, u"c"_s + Smile, u"d"_s} << 1;
    QTest::newRow("Latin-1 is not ASCII") << QStringList{u"ab"_s, QString(QChar(0xFF))} << 1;
    QTest::newRow("a unit that narrows to ASCII")
        << QStringList{u"ab"_s, QString(QChar(0x141))} << 1; // 0x41 in its low byte
    // Add keeps breaks inside a line as they are and TrimText makes each of them CR LF. Trimmed,
    // these four lines are a, b, c and d with CR LF between them: everything after d is breaks and
    // goes.
    QTest::newRow("line breaks inside lines, narrow")
        << QStringList{u"a\rb"_s, u"c\nd"_s, u"\n\r"_s, u"\r"_s} << 4;
    // The same after widening at the second line. The breaks of the last two lines follow the one
    // after the accented letter, so trimming leaves a, b and that letter.
    QTest::newRow("line breaks inside lines, wide")
        << QStringList{u"a\rb"_s, E + u"\n"_s, u"\r\r"_s, u"\n"_s} << 1;
}

void TestNarrowTarget::linesAsTextTargetHasThem()
{
    // Line by line the text is TTextTarget's, narrow until the first line
    // beyond ASCII and never again in that batch; trimmed, too.
    QFETCH(QStringList, Lines);
    QFETCH(int, NarrowLines);
    TBothTargets Targets;
    for (qsizetype I = 0; I < Lines.size(); ++I) {
        Targets.Add(Lines.at(I));
        // Text() is read after each line, not just at the end, so a difference shows at the line
        // that made it, and reading must not disturb the batch.
        QCOMPARE(Targets.Narrow.Text(), Targets.Text.Text());
        QCOMPARE(Targets.Narrow.IsNarrow(), I < NarrowLines);
        // toLatin1() gives the exact bytes here because a narrow text is ASCII. A wide target must
        // give an empty NarrowText() instead of a part of its text.
        if (Targets.Narrow.IsNarrow())
            QCOMPARE(Targets.Narrow.NarrowText().toByteArray(), Targets.Text.Text().toLatin1());
        else
            QVERIFY(Targets.Narrow.NarrowText().isEmpty());
    }
    Targets.Text.TrimText();
    Targets.Narrow.TrimText();
    QCOMPARE(Targets.Narrow.Text(), Targets.Text.Text());
    // Trimming does not change the form. With no lines at all both sides are 0, so the empty
    // target counts as narrow.
    QCOMPARE(Targets.Narrow.IsNarrow(), NarrowLines == Lines.size());
    if (Targets.Narrow.IsNarrow())
        QCOMPARE(Targets.Narrow.NarrowText().toByteArray(), Targets.Text.Text().toLatin1());
}

void TestNarrowTarget::setTextAndTrimAsTextTarget_data()
{
    QTest::addColumn<QString>("Text");
    QTest::addColumn<QString>("Normalised"); // after SetText
    QTest::addColumn<QString>("Trimmed");    // after TrimText too

    QTest::newRow("empty") << QString() << QString() << QString();
    QTest::newRow("CR LF stays") << u"a\r\nb\r\n"_s << u"a\r\nb\r\n"_s << u"a\r\nb"_s;
    QTest::newRow("lone LF") << u"a\nb"_s << u"a\r\nb"_s << u"a\r\nb"_s;
    QTest::newRow("lone CR") << u"a\rb"_s << u"a\r\nb"_s << u"a\r\nb"_s;
    QTest::newRow("LF CR is two breaks") << u"\n\r"_s << u"\r\n\r\n"_s << QString();
    // The first CR stands alone and becomes CR LF; the second belongs to the LF after it and stays
    // as it is, so there are two breaks and not three.
    QTest::newRow("CR CR LF") << u"a\r\r\nb"_s << u"a\r\n\r\nb"_s << u"a\r\n\r\nb"_s;
    QTest::newRow("CR at the end") << u"ab\r"_s << u"ab\r\n"_s << u"ab"_s;
    QTest::newRow("LF at the start") << u"\nab"_s << u"\r\nab"_s << u"\r\nab"_s;
    QTest::newRow("CR LF LF") << u"a\r\n\nb"_s << u"a\r\n\r\nb"_s << u"a\r\n\r\nb"_s;
    // The first three breaks need no change and the fourth does, so a normaliser that judges the
    // text by its first breaks fails here.
    QTest::newRow("late lone LF after many pairs")
        << u"a\r\nb\r\nc\r\nd\ne"_s << u"a\r\nb\r\nc\r\nd\r\ne"_s << u"a\r\nb\r\nc\r\nd\r\ne"_s;
    QTest::newRow("lone LF before a lone CR")
        << u"a\nb\r\nc\rd"_s << u"a\r\nb\r\nc\r\nd"_s << u"a\r\nb\r\nc\r\nd"_s;
    // LF, CR LF and LF are three breaks. TrimText takes all the trailing ones, not just the last.
    QTest::newRow("LF CR LF LF at the end") << u"abc\n\r\n\n"_s << u"abc\r\n\r\n\r\n"_s << u"abc"_s;
    // The space ends the run of trailing breaks, so the CR LF before it stays: only breaks are
    // trimmed, not white space.
    QTest::newRow("CR LF then a space") << u"abc\r\n "_s << u"abc\r\n "_s << u"abc\r\n "_s;
    QTest::newRow("only breaks") << u"\r\n\r\r\n"_s << u"\r\n\r\n\r\n"_s << QString();
    // The literal's length counts the NUL at its end, so the text has seven characters and the NUL
    // must survive both steps.
    QTest::newRow("other control characters stay")
        << u"abc\t\v\f\0"_s << u"abc\t\v\f\0"_s << u"abc\t\v\f\0"_s;
    QTest::newRow("beyond ASCII, lone breaks")
        << u"\u00E9\rb\nc"_s << u"\u00E9\r\nb\r\nc"_s << u"\u00E9\r\nb\r\nc"_s;
    QTest::newRow("beyond ASCII, trailing breaks")
        << u"a\r\n\u20AC\n\r"_s << u"a\r\n\u20AC\r\n\r\n"_s << u"a\r\n\u20AC"_s;
}

void TestNarrowTarget::setTextAndTrimAsTextTarget()
{
    QFETCH(QString, Text);
    QFETCH(QString, Normalised);
    QFETCH(QString, Trimmed);
    TTextTarget Reference;
    TNarrowTextTarget Target;
    Reference.SetText(Text);
    Target.SetText(Text);
    // The reference is checked against the table as well, so an error common to both targets does
    // not pass as agreement.
    QCOMPARE(Reference.Text(), Normalised);
    QCOMPARE(Target.Text(), Normalised);
    // SetText chooses the form from the whole text at once, unlike Add, which goes line by line.
    QCOMPARE(Target.IsNarrow(), IsAsciiText(Text));
    Reference.TrimText();
    Target.TrimText();
    QCOMPARE(Reference.Text(), Trimmed);
    QCOMPARE(Target.Text(), Trimmed);
    if (Target.IsNarrow())
        QCOMPARE(Target.NarrowText().toByteArray(), Trimmed.toLatin1());

    // The bytes' own normaliser, on its own.
    if (IsAsciiText(Text)) {
        QByteArray Bytes = Text.toLatin1();
        // This function only normalises, so the result is compared with the text before trimming.
        NormaliseLineBreaksInPlace(Bytes);
        QCOMPARE(Bytes, Normalised.toLatin1());
    }
}

void TestNarrowTarget::clearAfterWidening()
{
    // A target that went over to UTF-16 is narrow again after Clear, and a
    // text taken before Clear keeps its text.
    TNarrowTextTarget Target;
    Target.Add(u"ab"_s);
    Target.Add(u"\u00E9"_s);
    Target.Add(u"cd"_s);
    QVERIFY(!Target.IsNarrow());
    // Taken while the target is wide, where the target's own UTF-16 text is what Text() has to
    // give; Clear must not empty this copy.
    const QString Copy = Target.Text();
    Target.Clear();
    QVERIFY(Target.IsNarrow());
    QCOMPARE(Target.Text(), QString());
    QCOMPARE(Copy, u"ab\r\n\u00E9\r\ncd\r\n"_s);
    Target.Add(u"again"_s);
    Target.Add(u"x\ry"_s);
    QVERIFY(Target.IsNarrow());
    QCOMPARE(Target.NarrowText().toByteArray(), QByteArray("again\r\nx\ry\r\n"));
    // The CR inside "x\ry" was kept by Add and turns into CR LF only now, while the break after y
    // is dropped.
    Target.TrimText();
    QCOMPARE(Target.Text(), u"again\r\nx\r\ny"_s);

    // SetText decides anew, either way.
    Target.SetText(u"\u20AC\n"_s);
    QVERIFY(!Target.IsNarrow());
    // SetText adds no break of its own. The text ends with one here, so z starts a new line; after
    // "p\nq" below there is none at the end.
    Target.Add(u"z"_s);
    QCOMPARE(Target.Text(), u"\u20AC\r\nz\r\n"_s);
    Target.SetText(u"p\nq"_s);
    QVERIFY(Target.IsNarrow());
    QCOMPARE(Target.NarrowText().toByteArray(), QByteArray("p\r\nq"));
    Target.Clear();
    Target.Add(QString(QChar(0x100)));
    QCOMPARE(Target.Text(), QString(QChar(0x100)) + u"\r\n"_s);
}

void TestNarrowTarget::reserveBeforeWidening()
{
    // The hint is taken by whichever form the text has when the lines come;
    // a text that outgrows it, narrow or wide, is still whole.
    TNarrowTextTarget Target;
    // Far too small: each line takes 52 units with its break, so the 201 lines come to 10403
    // units, and the text must grow in both forms.
    Target.Reserve(8);
    for (int I = 0; I < 100; ++I)
        Target.Add(QString(50, QChar(u'a' + I % 26)));
    Target.Add(u"\u00E9"_s);
    for (int I = 0; I < 100; ++I)
        Target.Add(QString(50, QChar(u'A' + I % 26)));
    TTextTarget Reference;
    for (int I = 0; I < 100; ++I)
        Reference.Add(QString(50, QChar(u'a' + I % 26)));
    Reference.Add(u"\u00E9"_s);
    for (int I = 0; I < 100; ++I)
        Reference.Add(QString(50, QChar(u'A' + I % 26)));
    QCOMPARE(Target.Text(), Reference.Text());

    Target.Clear();
    // The hint is given while the target is empty and narrow, and the first line widens it at
    // once. The later Reserve(4) is no more than the text already holds and must not cut it.
    Target.Reserve(1 << 20);
    Target.Add(Smile);
    Target.Reserve(4);
    Target.Add(u"b"_s);
    QCOMPARE(Target.Text(), Smile + u"\r\nb\r\n"_s);
}

void TestNarrowTarget::textIsBuiltOnlyWhenAsked()
{
    // Each Text() of a narrow target is a text of its own: a later change of
    // the target does not reach one handed out before.
    TNarrowTextTarget Target;
    Target.Add(u"one"_s);
    // Held across the next Add, so a string that merely pointed at the target's bytes would show
    // the second line too.
    const QString First = Target.Text();
    Target.Add(u"two"_s);
    QCOMPARE(First, u"one\r\n"_s);
    QCOMPARE(Target.Text(), u"one\r\ntwo\r\n"_s);
}

void TestNarrowTarget::fileAsTextTargetWritesIt_data()
{
    QTest::addColumn<TPasswordOptions>("Options");
    QTest::addColumn<TBytes>("Bytes");
    QTest::addColumn<bool>("Narrow");     // the batch held as bytes to the end
    QTest::addColumn<QByteArray>("Head"); // how the file starts

    const QByteArray Mark("\xEF\xBB\xBF");
    // With "ab" and one character beyond ASCII, the byte 3k+2 draws it.
    const QString Extra = u"ab\u00E9"_s;

    // 100 passwords of 1000 characters are 100000 characters, and the script of 120000 bytes
    // leaves some to spare.
    TPasswordOptions Design;
    Design.PasswordLength = 1000;
    Design.NumberOfPasswords = 100; // more than one piece of the UTF-16 writer
    QTest::newRow("design pool, larger than a piece")
        << Design << SequenceBytes(120000, 1) << true << QByteArray();
    QTest::newRow("ASCII pool") << Uniform62(12) << SequenceBytes(200, 2) << true << QByteArray();
    // Every byte is 4, and 4 mod 3 is 1, so each character is b. The batch stays narrow, yet the
    // pool is not ASCII and the file starts with the mark.
    QTest::newRow("extra character beyond ASCII, none drawn")
        << CustomOnly(Extra, 6, 4) << TBytes(24, 4) << true << QByteArray(Mark + "bbbbbb");
    // Passwords take six bytes each, so index 14 is 2 * 6 + 2. The value 5 is 3 * 1 + 2 and draws
    // the accented letter; the zeros draw a.
    TBytes Middle(24, 0);
    Middle[14] = 5; // the third password's third character
    QTest::newRow("beyond ASCII from the third password on")
        << CustomOnly(Extra, 6, 4) << Middle << false << QByteArray(Mark + "aaaaaa\r\n");
    TBytes First(24, 1);
    First[0] = 2;
    // The literal is split after \xA9 because b is a hexadecimal digit and would be read as part
    // of the escape.
    QTest::newRow("beyond ASCII in the first password") << CustomOnly(Extra, 6, 4) << First << false
                                                        << QByteArray(Mark + "\xC3\xA9"
                                                                             "bbbbb\r\n");
    // Five bytes a password, with byte 2 drawing the pair: the first is ababa, still narrow, and
    // the second starts with the emoji and widens the batch.
    QTest::newRow("surrogate pairs")
        << CustomOnly(u"ab"_s + Smile, 5, 3) << TBytes{0, 1, 0, 1, 0, 2, 0, 1, 2, 2, 1, 1, 0, 0, 1}
        << false << QByteArray(Mark + "ababa\r\n\xF0\x9F\x98\x80");
    QTest::newRow("template") << WithFormat(Uniform62(10), u"4-*-4"_s) << SequenceBytes(100, 5)
                              << true << QByteArray();
    // Bytes 0 to 3 draw ab and cd. The template's LF and CR each become CR LF, and the line's own
    // break follows the second, which makes the empty line before ef.
    QTest::newRow("template with line breaks")
        << WithFormat(CustomOnly(u"abcdefghij"_s, 4, 3), u"2\n2\r"_s)
        << TBytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1} << true << QByteArray("ab\r\ncd\r\n\r\nef");
    QTest::newRow("template beyond ASCII")
        << WithFormat(Uniform62(10), u"\u00A7*"_s) << SequenceBytes(100, 6) << false
        << QByteArray(Mark + "\xC2\xA7");
    QTest::newRow("passwords of line breaks")
        << CustomOnly(u"\n"_s, 2, 3) << TBytes() << true << QByteArray();
    // Nothing is generated, but an encoding is still chosen: the result is UTF-8 with no text
    // after its mark.
    QTest::newRow("empty pool: the mark alone") << NoClasses() << TBytes() << true << Mark;
    TPasswordOptions EveryClass = Uniform62(4);
    EveryClass.NumberOfPasswords = 20;
    EveryClass.EveryClassAtLeastOnce = true;
    QTest::newRow("every class") << EveryClass << SequenceBytes(2000, 7) << true << QByteArray();
}

void TestNarrowTarget::fileAsTextTargetWritesIt()
{
    // For the same random bytes, /file writes from the narrow target exactly
    // what the UTF-16 text of a TTextTarget writes.
    QFETCH(TPasswordOptions, Options);
    QFETCH(TBytes, Bytes);
    QFETCH(bool, Narrow);
    QFETCH(QByteArray, Head);

    const QString ReferenceName = FDir->filePath(u"reference.txt"_s);
    bool ReferenceAscii = false;
    TGenerateResult ReferenceResult;
    std::size_t ReferenceUsed = 0;
    {
        // The script is opened anew in a block of its own for each run, so both runs read Bytes
        // from the first byte.
        TScriptedRandom Random(Bytes);
        TTextTarget Reference;
        ReferenceResult = GeneratePasswords(Options, Reference, ReferenceAscii);
        ReferenceUsed = Random.Source.Used();
        WritePasswordListFile(ReferenceName, Reference.Text(),
                              ReferenceAscii ? TTextEncoding::Ascii : TTextEncoding::Utf8);
    }

    const QString Name = FDir->filePath(u"list.txt"_s);
    bool Ascii = false;
    TNarrowTextTarget Batch;
    {
        TScriptedRandom Random(Bytes);
        QVERIFY(GeneratePasswords(Options, Batch, Ascii) == ReferenceResult);
        // Equal counts show that the kind of target does not change how many random bytes are
        // drawn.
        QCOMPARE(Random.Source.Used(), ReferenceUsed);
    }
    QCOMPARE(Ascii, ReferenceAscii);
    QCOMPARE(Batch.IsNarrow(), Narrow);
    WriteAsFileRunDoes(Name, Batch, Ascii);

    const QByteArray Written = ReadAll(Name);
    QCOMPARE(Written, ReadAll(ReferenceName));
    // An empty Head matches any file, so those rows rest on the comparison with the reference. For
    // an empty pool the Head is the whole file.
    QVERIFY2(Written.startsWith(Head), Written.left(40).toHex(' ').constData());
    if (ReferenceResult == TGenerateResult::EmptyPool)
        QCOMPARE(Written, Head);
}

void TestNarrowTarget::asciiBytesInOtherEncodings_data()
{
    QTest::addColumn<QString>("EncodingName");
    QTest::addColumn<QByteArray>("Expected");

    QTest::newRow("ASCII") << u"ASCII"_s << QByteArray("Ab3\r\nxY9");
    QTest::newRow("UTF-8") << u"UTF-8"_s
                           << QByteArray("\xEF\xBB\xBF"
                                         "Ab3\r\nxY9");
    QTest::newRow("ANSI") << u"ANSI"_s << QByteArray("Ab3\r\nxY9");
    // The size is given because the text holds NULs: a mark of two bytes and eight characters of
    // two make 18. \0003 is a NUL and then the digit 3, since an octal escape ends after three
    // digits.
    QTest::newRow("Unicode") << u"Unicode"_s
                             << QByteArray("\xFF\xFE"
                                           "A\0b\0003\0\r\0\n\0x\0Y\0009\0",
                                           18);
    QTest::newRow("Big Endian Unicode")
        << u"Big Endian Unicode"_s << QByteArray("\xFE\xFF\0A\0b\0003\0\r\0\n\0x\0Y\0009", 18);
    QTest::newRow("UTF-7") << u"UTF-7"_s << QByteArray("Ab3\r\nxY9");
}

void TestNarrowTarget::asciiBytesInOtherEncodings()
{
    // The bytes stand for their text in every encoding, as the UTF-16 text does.
    QFETCH(QString, EncodingName);
    QFETCH(QByteArray, Expected);
    const QString Name = FDir->filePath(u"list.txt"_s);
    WriteAsciiPasswordListFile(TNativeFileName::FromText(Name), QByteArrayView("Ab3\r\nxY9"),
                               EncodingFromName(EncodingName));
    QCOMPARE(ReadAll(Name), Expected);
    // The second write replaces the first file under the same name, so both writers are held to
    // the same expected bytes.
    WritePasswordListFile(Name, u"Ab3\r\nxY9"_s, EncodingName);
    QCOMPARE(ReadAll(Name), Expected);
}

void TestNarrowTarget::asciiBytesThroughNamedFile()
{
    // Without unnamed files the new file is a named one beside the old: the
    // same bytes, the old file replaced whole, nothing left beside it.
#ifndef Q_OS_WIN
    SetUnnamedTemporaryFilesForTesting(false);
#endif
    const QString Name = FDir->filePath(u"list.txt"_s);
    {
        // The block closes the file before it is replaced. It is longer than the 200003 bytes that
        // follow, so writing over it in place would leave a tail.
        QFile Old(Name);
        QVERIFY(Old.open(QIODevice::WriteOnly));
        QCOMPARE(Old.write(QByteArray(300000, 'o')), qint64(300000));
    }
    const QByteArray Text(200000, 'k');
    WriteAsciiPasswordListFile(TNativeFileName::FromText(Name), Text, TTextEncoding::Utf8);
    QCOMPARE(ReadAll(Name), QByteArray("\xEF\xBB\xBF") + Text);
    QCOMPARE(Entries(FDir->path()), QStringList{u"list.txt"_s});
}

QTEST_APPLESS_MAIN(TestNarrowTarget)
#include "tst_narrowtarget.moc"
