// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "settings/MySettings.h"

#include "common/KestrixErrors.h"
#include "common/MyConfig.h"
#include "encoding/MyTextEncoding.h"
#include "generation/PasswordGenerator.h"
#include "generation/PasswordStrength.h"
#include "platform/FileDescriptor.h"
#include "support/ChildProcess.h"
#include "support/SettingsFiles.h"
#include "support/TestFiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// These cases pin down how the settings file is read and written: number parsing, the section and
// key rules, character sets, the exact bytes saved, and what loading and saving do with links,
// modes, devices, locks and shortage of space. The parsing cases feed bytes through Read, which
// applies them to a copy of a start record, and compare whole option records built with With. The
// file cases work on kestrix.ini in a temporary folder that init creates and cleanup removes
// around each data row. Where a case needs another user or a resource limit, the call runs through
// ChildProcess, and the case compares the text of the resulting error or "OK".
Q_DECLARE_METATYPE(TPasswordOptions)

namespace QTest {
// QCOMPARE calls this to print both records when they differ. An option left out of the text would
// make a failure in that option show two identical lines, so a new option needs its place here as
// well.
template <> char* toString(const TPasswordOptions& O)
{
    // Flags print as 1 and 0, the same form in which the settings file holds them.
    const auto B = [](bool V) { return V ? '1' : '0'; };
    const QString Text =
        QStringLiteral("{len %1, count %2, lower %3 upper %4 digits %5 double %6 nosimilar %7, "
                       "usechars %8 chars \"%9\", useformat %10 format \"%11\", "
                       "everyclass %12 excluded \"%13\" clear %14 language \"%15\"}")
            .arg(O.PasswordLength)
            .arg(O.NumberOfPasswords)
            .arg(QChar::fromLatin1(B(O.UseLowerLetters)))
            .arg(QChar::fromLatin1(B(O.UseUpperLetters)))
            .arg(QChar::fromLatin1(B(O.UseDigits)))
            .arg(QChar::fromLatin1(B(O.DoubleDigitProbability)))
            .arg(QChar::fromLatin1(B(O.NoSimilarChars)))
            .arg(QChar::fromLatin1(B(O.UseCustomChars)))
            .arg(O.CustomChars)
            .arg(QChar::fromLatin1(B(O.UseCustomFormat)))
            .arg(O.CustomFormat)
            .arg(QChar::fromLatin1(B(O.EveryClassAtLeastOnce)))
            .arg(O.ExcludedChars)
            .arg(O.ClearClipboardSeconds)
            .arg(O.Language);
    // QTest releases the returned text with delete[], so it has to be a heap copy as qstrdup makes
    // it, not a pointer into the temporary byte array.
    return qstrdup(Text.toUtf8().constData());
}
} // namespace QTest

namespace {

using TChange = std::function<void(TPasswordOptions&)>;

// Builds a record from the defaults and hands it to Change, so a case names just the options that
// differ. As cases compare the whole record, the options not named are thereby checked to be at
// their defaults.
TPasswordOptions With(const TChange& Change)
{
    TPasswordOptions Options;
    Change(Options);
    return Options;
}

// Serves both as the expected result where nothing may be read and as the default start record of
// Read.
const TPasswordOptions Defaults;

// Waits until a process waits for a lock (flock) on the file with inode
// Inode, as /proc/locks shows it; false if none does within ten seconds.
bool WaitForBlockedLock(ino_t Inode)
{
    // The colon keeps a longer inode number with the same ending from matching: ":123" fits
    // "08:02:123" but not "08:02:5123".
    const QByteArray InodeField = ':' + QByteArray::number(quint64(Inode));
    QDeadlineTimer Deadline(10000);
    while (!Deadline.hasExpired()) {
        // The kernel produces the list when it is read, so the file is opened anew in each round
        // to see the current locks.
        QFile Locks(QStringLiteral("/proc/locks"));
        if (Locks.open(QIODevice::ReadOnly)) {
            for (const QByteArray& Line : Locks.readAll().split('\n')) {
                // simplified() folds the column padding into single spaces, which makes the field
                // positions fixed. A lock already held has no arrow, so its kind stands one field
                // earlier and the holder's own line is not taken for a waiter.
                const QList<QByteArray> Fields = Line.simplified().split(' ');
                // "N: -> FLOCK ADVISORY READ PID MAJOR:MINOR:INODE 0 EOF"
                if (Fields.size() >= 7 && Fields[1] == "->" && Fields[2] == "FLOCK" &&
                    Fields[6].endsWith(InodeField))
                    return true;
            }
        }
        QThread::msleep(2);
    }
    return false;
}

// The lock list names files by device and inode, not by path. A failed stat gives 0, with which
// WaitForBlockedLock would look for ":0" instead of the file.
ino_t InodeOf(const QString& Path)
{
    struct stat Info;
    return ::stat(QFile::encodeName(Path).constData(), &Info) == 0 ? Info.st_ino : 0;
}

// The descriptors the process has open.
QStringList OpenDescriptors()
{
    // System is needed because the entries are links that may lead to pipes, sockets or nothing
    // that exists. Listing the folder takes a descriptor of its own, so the count suits a
    // comparison of two calls, where that one cancels out.
    return QDir(QStringLiteral("/proc/self/fd"))
        .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
}
// A byte array made from a plain literal ends at its first NUL, so the cases that need one in the
// middle of the bytes join this in.
const QByteArray Nul(1, '\0');

// Writes the byte order mark and then the code units one by one, without checking them. Lone
// surrogates therefore reach the bytes unchanged, which the surrogate cases depend on. U+20AC
// becomes 20 AC in big-endian order and AC 20 in little-endian order.
QByteArray Utf16(const QString& Text, bool BigEndian)
{
    QByteArray Bytes = BigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (const QChar C : Text) {
        const char Hi = char(C.unicode() >> 8);
        const char Lo = char(C.unicode() & 0xFF);
        Bytes += BigEndian ? Hi : Lo;
        Bytes += BigEndian ? Lo : Hi;
    }
    return Bytes;
}

// The text runs up to its terminating NUL, so it cannot hold a NUL itself; cases that need one
// append QChar(0).
QString U(const char16_t* Text)
{
    return QString::fromUtf16(Text);
}

// Start comes by value: the settings are applied to the copy, and the caller's record stays as it
// was for a later comparison. CodeSet is the locale's character set and matters to bytes without a
// byte order mark.
TPasswordOptions Read(const QByteArray& Bytes, TPasswordOptions Start = Defaults,
                      const QByteArray& CodeSet = "UTF-8")
{
    ApplySettings(TSettingsReader::FromBytes(Bytes, CodeSet), Start);
    return Start;
}

} // namespace

// QTest does not run a slot ending in _data as a test: it calls it to fill the table for the slot
// of the same name and then runs that slot once per row. init and cleanup surround each row, so
// rows cannot see each other's files.
class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void integer_data();
    void integer();
    void numbersHeldInRange_data();
    void numbersHeldInRange();
    void booleans_data();
    void booleans();
    void readingRules_data();
    void readingRules();
    void customFlags_data();
    void customFlags();
    void missingKeysKeepCurrentValues();
    void furtherOptions_data();
    void furtherOptions();
    void loneSurrogatesAgreeEverywhere();

    void savedBytes_data();
    void savedBytes();
    void roundTrip_data();
    void roundTrip();

    void loadMissingFile();
    void loadDirectory();
    void loadUnreadableFile();
    void loadTooLargeForMemory();
    void loadSizeLimit_data();
    void loadSizeLimit();
    void loadAndSaveThroughSettingsFileName();
    void loadAndSaveNameNotValidUtf8();

    void saveReplacesWholeFile();
    void saveModes_data();
    void saveModes();
    void saveKeepsOwnerOfOthersFile();
    void saveFollowsSymbolicLink();
    void saveReadOnlyFile();
    void saveReadOnlyFileForEveryUser_data();
    void saveReadOnlyFileForEveryUser();
    void saveFolderNotWritable();
    void saveFolderNotWritableFileWritable();
    void readWaitsForWriterInPlace();
    void saveMissingFolder();
    void saveOverDirectory();
    void saveDiskFull();
    void saveToDevice();
    void saveToFifo_data();
    void saveToFifo();

private:
    QString SettingsPath(const QString& Folder = QString()) const;

    // Holds a folder just between init and cleanup; resetting the pointer destroys the object,
    // which deletes the folder from the disk.
    std::unique_ptr<QTemporaryDir> FDir;
};

// When a check fails in init, QTest does not run the case, so the cases use FDir without testing
// it again.
void TestSettings::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    // The unprivileged user of the permission cases must reach the folders below.
    QVERIFY(ChangeMode(FDir->path(), 0755));
}

void TestSettings::cleanup()
{
    // Folders a case locked must be opened again, or a non-root run cannot
    // remove them.
    for (const QString& Entry : Entries(FDir->path())) {
        const QFileInfo Info(FDir->filePath(Entry));
        // isDir follows links, so without the second test a link to a folder would have the mode
        // of its target changed, which may lie outside the temporary folder.
        if (Info.isDir() && !Info.isSymLink())
            ChangeMode(Info.filePath(), 0755);
    }
    // Has to come after the modes are restored, since deleting the folder also deletes what lies
    // in the subfolders.
    FDir.reset();
    // Drops the name set by loadAndSaveThroughSettingsFileName, which would otherwise point into
    // the folder just removed.
    SetSettingsFileNameForTesting(QString());
}

// Without a Folder the file lies directly in the temporary folder, otherwise in that subfolder.
// The subfolder is not created here: cases make it themselves, and saveMissingFolder relies on its
// absence.
QString TestSettings::SettingsPath(const QString& Folder) const
{
    return Folder.isEmpty() ? FDir->filePath(QStringLiteral("kestrix.ini"))
                            : FDir->filePath(Folder + QStringLiteral("/kestrix.ini"));
}

void TestSettings::integer_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("readable");
    // Compared just for readable rows; the 0 in the others is a filler, not an expected result.
    QTest::addColumn<int>("expected");
    QTest::newRow("zero") << QStringLiteral("0") << true << 0;
    QTest::newRow("decimal") << QStringLiteral("10") << true << 10;
    // Leading zeros do not count towards the size, so a long text of them is no overflow.
    QTest::newRow("leading zeros") << QStringLiteral("000000000000012") << true << 12;
    QTest::newRow("plus sign") << QStringLiteral("+7") << true << 7;
    QTest::newRow("minus sign") << QStringLiteral("-3") << true << -3;
    QTest::newRow("largest") << QStringLiteral("2147483647") << true << 2147483647;
    // Written as a subtraction because 2147483648 does not fit an int, so negating that literal
    // would not be an int expression.
    QTest::newRow("smallest") << QStringLiteral("-2147483648") << true << int(-2147483647 - 1);
    // One step past either end is refused, neither wrapped round nor held at the limit. Holding a
    // number in an option's range comes later, when the setting is applied.
    QTest::newRow("above the largest") << QStringLiteral("2147483648") << false << 0;
    QTest::newRow("plus, above the largest") << QStringLiteral("+2147483648") << false << 0;
    QTest::newRow("below the smallest") << QStringLiteral("-2147483649") << false << 0;
    QTest::newRow("very long") << QStringLiteral("99999999999999999999999") << false << 0;
    QTest::newRow("dollar hex") << QStringLiteral("$1F") << true << 31;
    QTest::newRow("dollar hex, lower case") << QStringLiteral("$1f") << true << 31;
    QTest::newRow("x hex") << QStringLiteral("x1F") << true << 31;
    QTest::newRow("X hex") << QStringLiteral("X1F") << true << 31;
    QTest::newRow("0x hex") << QStringLiteral("0x20") << true << 32;
    QTest::newRow("0X hex") << QStringLiteral("0X20") << true << 32;
    // Hexadecimal digits give a 32-bit pattern read as a signed number. $FFFFFFFF is therefore -1
    // and 0x80000000 the smallest number, although the same amounts written in decimal are out of
    // range.
    QTest::newRow("eight F digits") << QStringLiteral("$FFFFFFFF") << true << -1;
    QTest::newRow("sign bit pattern")
        << QStringLiteral("0x80000000") << true << int(-2147483647 - 1);
    QTest::newRow("minus dollar hex") << QStringLiteral("-$10") << true << -16;
    // The sign applies after the pattern is read: $FFFFFFFF gives -1, and the minus turns that
    // into 1.
    QTest::newRow("minus of minus one") << QStringLiteral("-$FFFFFFFF") << true << 1;
    QTest::newRow("plus 0x hex") << QStringLiteral("+0x10") << true << 16;
    QTest::newRow("hex, leading zeros") << QStringLiteral("$0000000000FF") << true << 255;
    // Needs 33 bits. As with decimals, leading zeros are not counted, so the row above with twelve
    // hex digits is still 255.
    QTest::newRow("hex above 32 bits") << QStringLiteral("$100000000") << false << 0;
    QTest::newRow("empty") << QString() << false << 0;
    QTest::newRow("sign alone") << QStringLiteral("-") << false << 0;
    QTest::newRow("prefix alone") << QStringLiteral("$") << false << 0;
    QTest::newRow("0x alone") << QStringLiteral("0x") << false << 0;
    QTest::newRow("x alone") << QStringLiteral("x") << false << 0;
    QTest::newRow("letters") << QStringLiteral("abc") << false << 0;
    QTest::newRow("trailing letter") << QStringLiteral("12a") << false << 0;
    QTest::newRow("inner space") << QStringLiteral("1 2") << false << 0;
    QTest::newRow("space after sign") << QStringLiteral("- 5") << false << 0;
    // The parser takes no spaces at all. Spaces around a value in a file are harmless because the
    // reader trims them before the number is parsed, as readingRules shows.
    QTest::newRow("surrounding space") << QStringLiteral(" 5") << false << 0;
    QTest::newRow("two signs") << QStringLiteral("--1") << false << 0;
    QTest::newRow("sign after prefix") << QStringLiteral("$-1") << false << 0;
    QTest::newRow("two prefixes") << QStringLiteral("0x$1") << false << 0;
    // A prefix counts directly after the optional sign or at the very start; here a zero stands
    // before it, so the x is an invalid digit.
    QTest::newRow("00x is no prefix") << QStringLiteral("00x10") << false << 0;
    QTest::newRow("hex digit without prefix") << QStringLiteral("1F") << false << 0;
    QTest::newRow("not hex after prefix") << QStringLiteral("$1G") << false << 0;
    QTest::newRow("decimal point") << QStringLiteral("1.0") << false << 0;
    QTest::newRow("exponent") << QStringLiteral("1e3") << false << 0;
    QTest::newRow("word true") << QStringLiteral("true") << false << 0;
    // Digits of other scripts are digits to Unicode, but here just ASCII ones count.
    QTest::newRow("fullwidth digit") << U(u"\uFF11") << false << 0;
    QTest::newRow("Arabic-Indic digit") << U(u"\u0663") << false << 0;
}

void TestSettings::integer()
{
    QFETCH(QString, value);
    QFETCH(bool, readable);
    QFETCH(int, expected);
    const std::optional<qint32> Parsed = ParseSettingsInteger(value);
    // Checked before the value is used, as reading an empty optional is undefined.
    QCOMPARE(Parsed.has_value(), readable);
    if (readable)
        QCOMPARE(*Parsed, expected);
}

// The same text goes to two options that share the range 1 to 1000 but start at 10 and 5. Equal
// results mean that the number was read and held in range; 10 and 5 mean that it was unreadable
// and both options kept their values.
void TestSettings::numbersHeldInRange_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("expected"); // with the current value 10 (length) or 5 (count)
    QTest::addColumn<int>("expectedCount");
    QTest::newRow("0 gives 1") << QStringLiteral("0") << 1 << 1;
    QTest::newRow("5000 gives 1000") << QStringLiteral("5000") << 1000 << 1000;
    QTest::newRow("-3 gives 1") << QStringLiteral("-3") << 1 << 1;
    QTest::newRow("0x20 gives 32") << QStringLiteral("0x20") << 32 << 32;
    QTest::newRow("$1F gives 31") << QStringLiteral("$1F") << 31 << 31;
    QTest::newRow("abc leaves the current value") << QStringLiteral("abc") << 10 << 5;
    QTest::newRow("empty leaves the current value") << QString() << 10 << 5;
    QTest::newRow("1 stays") << QStringLiteral("1") << 1 << 1;
    QTest::newRow("1000 stays") << QStringLiteral("1000") << 1000 << 1000;
    QTest::newRow("1001 gives 1000") << QStringLiteral("1001") << 1000 << 1000;
    // The pattern is the signed number -1, so it is raised to 1. Read as unsigned it would have
    // been lowered to 1000.
    QTest::newRow("-1 in hex gives 1") << QStringLiteral("$FFFFFFFF") << 1 << 1;
    // This is 2 to the power 32. Cut to 32 bits it would be 0 and end up as 1, so the unchanged 10
    // and 5 show that it is refused as a whole.
    QTest::newRow("out of 32 bits leaves the current value")
        << QStringLiteral("4294967296") << 10 << 5;
}

void TestSettings::numbersHeldInRange()
{
    QFETCH(QString, value);
    QFETCH(int, expected);
    QFETCH(int, expectedCount);
    const QByteArray File = "[General]\r\nPasswordLength=" + value.toUtf8() +
                            "\r\nNumberOfPasswords=" + value.toUtf8() + "\r\n";
    const TPasswordOptions Loaded = Read(File);
    QCOMPARE(Loaded.PasswordLength, expected);
    QCOMPARE(Loaded.NumberOfPasswords, expectedCount);
}

// The value goes to one option that starts true and one that starts false. A readable value makes
// both equal, while an unreadable one leaves the pair true and false, so no row can pass by luck
// of the default.
void TestSettings::booleans_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("fromTrue");  // UseDigits, whose current value is true
    QTest::addColumn<bool>("fromFalse"); // UseCustomFormat, whose current value is false
    QTest::newRow("0") << QStringLiteral("0") << false << false;
    QTest::newRow("1") << QStringLiteral("1") << true << true;
    // A flag is read as a number and is true for anything but zero, so 2 and -1 count as 1 does.
    QTest::newRow("2") << QStringLiteral("2") << true << true;
    QTest::newRow("-1") << QStringLiteral("-1") << true << true;
    QTest::newRow("hex zero") << QStringLiteral("$0") << false << false;
    QTest::newRow("hex one") << QStringLiteral("0x1") << true << true;
    // Words are no numbers, so even "false" leaves a true flag as it is.
    QTest::newRow("word false is unreadable") << QStringLiteral("false") << true << false;
    QTest::newRow("word true is unreadable") << QStringLiteral("true") << true << false;
    QTest::newRow("empty is unreadable") << QString() << true << false;
    QTest::newRow("1.5 is unreadable") << QStringLiteral("1.5") << true << false;
}

void TestSettings::booleans()
{
    QFETCH(QString, value);
    QFETCH(bool, fromTrue);
    QFETCH(bool, fromFalse);
    const TPasswordOptions Loaded = Read("[General]\r\nUseDigits=" + value.toUtf8() +
                                         "\r\nUseCustomFormat=" + value.toUtf8() + "\r\n");
    QCOMPARE(Loaded.UseDigits, fromTrue);
    QCOMPARE(Loaded.UseCustomFormat, fromFalse);
}

void TestSettings::readingRules_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("codeSet"); // the locale's character set, for files without a mark
    QTest::addColumn<TPasswordOptions>("expected");
    const QByteArray Utf8 = "UTF-8";
    const auto Length20 = With([](auto& O) { O.PasswordLength = 20; });
    const auto Length20Count7 = With([](auto& O) {
        O.PasswordLength = 20;
        O.NumberOfPasswords = 7;
    });
    // A non-empty CustomChars without its flag key switches the flag on, so the expected record
    // has to hold both; customFlags covers that rule by itself.
    const auto Chars = [](const QString& Text) {
        return With([=](auto& O) {
            O.CustomChars = Text;
            O.UseCustomChars = !Text.isEmpty();
        });
    };

    QTest::newRow("empty file") << QByteArray() << Utf8 << Defaults;
    QTest::newRow("keys before the first section are ignored")
        << QByteArray("PasswordLength=20\r\n[General]\r\nNumberOfPasswords=7\r\n") << Utf8
        << With([](auto& O) { O.NumberOfPasswords = 7; });
    QTest::newRow("another section is ignored")
        << QByteArray("[Other]\r\nPasswordLength=20\r\n") << Utf8 << Defaults;
    QTest::newRow("a later section ends General")
        << QByteArray("[General]\r\nPasswordLength=20\r\n[Other]\r\nNumberOfPasswords=7\r\n")
        << Utf8 << Length20;
    // Sections of the same name are not merged. The last one replaces the first whole, so the
    // count falls back to its default 5 although the first section held 7, and the length is 30.
    QTest::newRow("only the last General section counts")
        << QByteArray("[General]\r\nPasswordLength=20\r\nNumberOfPasswords=7\r\n[Other]\r\n"
                      "UseDigits=0\r\n[General]\r\nPasswordLength=30\r\n")
        << Utf8 << With([](auto& O) { O.PasswordLength = 30; });
    QTest::newRow("the later of two keys wins")
        << QByteArray("[General]\r\nPasswordLength=20\r\nPasswordLength=30\r\n") << Utf8
        << With([](auto& O) { O.PasswordLength = 30; });
    // The later line replaces the earlier before its value is parsed. "abc" then keeps the start
    // value 10, and the 20 of the first line does not come back.
    QTest::newRow("the later key wins even when unreadable")
        << QByteArray("[General]\r\nPasswordLength=20\r\nPasswordLength=abc\r\n") << Utf8
        << Defaults;
    QTest::newRow("section and key names in another case")
        << QByteArray("[gEnErAl]\r\npasswordLENGTH=20\r\nNUMBEROFPASSWORDS=7\r\n") << Utf8
        << Length20Count7;
    QTest::newRow("section name trimmed inside the brackets")
        << QByteArray("[ \tGeneral ]\r\nPasswordLength=20\r\n") << Utf8 << Length20;
    QTest::newRow("General with something after is another section")
        << QByteArray("[General2]\r\nPasswordLength=20\r\n") << Utf8 << Defaults;
    QTest::newRow("header line indented")
        << QByteArray("   [General]  \r\nPasswordLength=20\r\n") << Utf8 << Length20;
    // The unclosed line opens no section, so the key after it stands before any section and is
    // ignored.
    QTest::newRow("header not closed opens nothing")
        << QByteArray("[General\r\nPasswordLength=20\r\n") << Utf8 << Defaults;
    // A header must end in its bracket once the line is trimmed. This line is taken as a key that
    // no option has, General stays open, and the length after it is still read.
    QTest::newRow("bracket text with more after it is a key line")
        << QByteArray("[General]\r\n[Other]x=1\r\nPasswordLength=20\r\n") << Utf8 << Length20;
    // An empty name is a section too: it ends General, so the 7 is not read.
    QTest::newRow("empty section name []")
        << QByteArray("[General]\r\nPasswordLength=20\r\n[]\r\nNumberOfPasswords=7\r\n") << Utf8
        << Length20;
    QTest::newRow("spaces and tabs around key, equals sign and value")
        << QByteArray("[General]\r\n  PasswordLength \t=  20  \r\n") << Utf8 << Length20;
    // Trimming stops at code 32, so the DEL byte stays in the value, "20" with DEL is no number,
    // and the default length remains.
    QTest::newRow("DEL is not trimmed")
        << QByteArray("[General]\r\nPasswordLength=20\x7F\r\n") << Utf8 << Defaults;
    // In the literal the spaces after \x1F and \x03 also end the escapes, since a hexadecimal
    // escape takes in all hex digits that follow: without its space, "\x03 20" would be one
    // escape.
    QTest::newRow("codes 1 to 32 trimmed")
        << QByteArray("[General]\r\n\x01\x1F PasswordLength\x02=\x03 20\x1F\r\n") << Utf8
        << Length20;
    QTest::newRow("comment lines")
        << QByteArray("[General]\r\n;PasswordLength=20\r\n  ; NumberOfPasswords=7\r\n") << Utf8
        << Defaults;
    QTest::newRow("semicolon inside a value is kept")
        << QByteArray("[General]\r\nCustomChars=a;b\r\n") << Utf8 << Chars(QStringLiteral("a;b"));
    QTest::newRow("line without an equals sign")
        << QByteArray("[General]\r\nPasswordLength\r\nPasswordLength 20\r\n") << Utf8 << Defaults;
    // The first equals sign separates key and value; the others belong to the value, so
    // "CustomChars===a=b=" gives "==a=b=".
    QTest::newRow("value holding equals signs") << QByteArray("[General]\r\nCustomChars===a=b=\r\n")
                                                << Utf8 << Chars(QStringLiteral("==a=b="));
    QTest::newRow("value trimmed, inner spaces kept")
        << QByteArray("[General]\r\nCustomChars=  a  b  \r\n") << Utf8
        << Chars(QStringLiteral("a  b"));
    QTest::newRow("empty key matches nothing")
        << QByteArray("[General]\r\n=20\r\n") << Utf8 << Defaults;
    QTest::newRow("LF line ends") << QByteArray(
                                         "[General]\nPasswordLength=20\nNumberOfPasswords=7\n")
                                  << Utf8 << Length20Count7;
    QTest::newRow("lone CR line ends")
        << QByteArray("[General]\rPasswordLength=20\rNumberOfPasswords=7\r") << Utf8
        << Length20Count7;
    // The breaks are CR, CR, LF and CRLF. The empty lines they produce are passed over without
    // ending the section, and the last line needs no break.
    QTest::newRow("mixed line ends")
        << QByteArray("[General]\r\rPasswordLength=20\n\r\nNumberOfPasswords=7") << Utf8
        << Length20Count7;
    QTest::newRow("no line break at the end")
        << QByteArray("[General]\r\nPasswordLength=20") << Utf8 << Length20;
    // What follows the NUL is not looked at, even though it is a valid key line, so the count
    // keeps its default.
    QTest::newRow("NUL ends the text")
        << "[General]\r\nPasswordLength=20\r\n" + Nul + "NumberOfPasswords=7\r\n"
        << Utf8 << Length20;
    // The text ends after "PasswordLength=2", and a last line without a break still counts, so the
    // length is 2 and not 20.
    QTest::newRow("NUL inside a value") << "[General]\r\nPasswordLength=2" + Nul + "0\r\n"
                                        << Utf8 << With([](auto& O) { O.PasswordLength = 2; });

    // The three characters take two, three and four bytes in UTF-8, and the last is a surrogate
    // pair in UTF-16, so one text covers the different lengths in both encodings.
    const QString Text =
        U(u"[General]\r\nPasswordLength=20\r\nCustomChars=\u00E9\u20AC\U0001F600\r\n");
    const auto UnicodeChars = With([](auto& O) {
        O.PasswordLength = 20;
        O.CustomChars = U(u"\u00E9\u20AC\U0001F600");
        O.UseCustomChars = true;
    });
    // The locale's set is given as US-ASCII to show that the mark wins over it: read as ASCII, the
    // non-ASCII bytes would not give these characters.
    QTest::newRow("UTF-8 mark") << QByteArray("\xEF\xBB\xBF") + Text.toUtf8()
                                << QByteArray("US-ASCII") << UnicodeChars;
    QTest::newRow("UTF-16 little-endian mark") << Utf16(Text, false) << Utf8 << UnicodeChars;
    QTest::newRow("UTF-16 big-endian mark") << Utf16(Text, true) << Utf8 << UnicodeChars;
    // In UTF-16 ASCII letters contain a zero byte each, so the NUL that ends the text has to be a
    // whole code unit and cannot be looked for in the raw bytes.
    QTest::newRow("UTF-16, NUL ends the text")
        << Utf16(QStringLiteral("[General]\r\nPasswordLength=20\r\n") + QChar(0) +
                     QStringLiteral("NumberOfPasswords=7\r\n"),
                 false)
        << Utf8 << Length20;
    // Utf16 yields whole pairs of bytes, and the added 'x' is half a unit. It is dropped and does
    // not spoil the number in front of it.
    QTest::newRow("UTF-16, odd last byte left out")
        << Utf16(QStringLiteral("[General]\r\nPasswordLength=20"), true) + 'x' << Utf8 << Length20;
    // All four units are first halves and none has a second half after it, so each becomes one
    // U+FFFD, giving four characters.
    QTest::newRow("UTF-16, lone surrogates read as U+FFFD")
        << Utf16(QStringLiteral("[General]\r\nCustomChars=") + QChar(0xD800) + QChar(0xD801) +
                     QChar(0xD802) + QChar(0xD803) + QStringLiteral("\r\n"),
                 false)
        << Utf8 << Chars(U(u"\uFFFD\uFFFD\uFFFD\uFFFD"));
    // The units are DE00, D83D DE00, D83D. The first is a second half alone, the middle two form
    // U+1F600, and the last is a first half followed by a line break, so the result is U+FFFD,
    // U+1F600, U+FFFD.
    QTest::newRow("UTF-16, a pair stays, lone halves do not")
        << Utf16(QStringLiteral("[General]\r\nCustomChars=") + QChar(0xDE00) + QChar(0xD83D) +
                     QChar(0xDE00) + QChar(0xD83D) + QStringLiteral("\r\n"),
                 true)
        << Utf8 << Chars(U(u"\uFFFD\U0001F600\uFFFD"));
    // C3 must be followed by a continuation byte, and "(" is none. The mark promises UTF-8, so one
    // wrong sequence discards the whole file, the valid length of 20 included. Without a mark such
    // bytes are replaced instead, as a later row shows.
    QTest::newRow("UTF-8 mark, invalid sequence: nothing is read")
        << QByteArray("\xEF\xBB\xBF[General]\r\nPasswordLength=20\r\nCustomChars=\xC3(\r\n") << Utf8
        << Defaults;
    // C0 80 is NUL in a forbidden longer form. Taken as a NUL it would end the text and leave a
    // length of 20; the defaults show that it counts as an invalid sequence.
    QTest::newRow("UTF-8 mark, overlong NUL: nothing is read")
        << QByteArray("\xEF\xBB\xBF[General]\r\nPasswordLength=20\xC0\x80\r\n") << Utf8 << Defaults;
    // ED A0 80 would be the surrogate D800, which UTF-8 does not allow.
    QTest::newRow("UTF-8 mark, encoded surrogate: nothing is read")
        << QByteArray("\xEF\xBB\xBF[General]\r\nPasswordLength=20\r\nCustomChars=\xED\xA0\x80")
        << Utf8 << Defaults;
    QTest::newRow("no mark, UTF-8 locale") << Text.toUtf8() << Utf8 << UnicodeChars;
    // In plain ASCII neither byte of the two-byte character means anything, so each gives its own
    // U+FFFD: two characters, not one.
    QTest::newRow("no mark, C locale") << QByteArray("[General]\r\nCustomChars=\xC3\xA9\r\n")
                                       << QByteArray("ANSI_X3.4-1968") << Chars(U(u"\uFFFD\uFFFD"));
    QTest::newRow("no mark, Latin-1 locale") << QByteArray("[General]\r\nCustomChars=\xE9\r\n")
                                             << QByteArray("ISO-8859-1") << Chars(U(u"\u00E9"));
    // Without a mark the character set is just the locale's, so an invalid byte becomes U+FFFD and
    // the other settings are still read.
    QTest::newRow("no mark, invalid UTF-8 in a UTF-8 locale is still read")
        << QByteArray("[General]\r\nPasswordLength=20\r\nCustomChars=\xFF\r\n") << Utf8
        << With([](auto& O) {
               O.PasswordLength = 20;
               O.CustomChars = U(u"\uFFFD");
               O.UseCustomChars = true;
           });
    // One mark is taken off. The second becomes the character U+FEFF in front of the bracket,
    // which is not trimmed, so the line is no header and the key after it belongs to no section.
    QTest::newRow("two UTF-8 marks: the second is part of the first line")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF[General]\r\nPasswordLength=20\r\n") << Utf8
        << Defaults;
    // The leftover mark now has a line to itself before the section, where it does no harm.
    QTest::newRow("two UTF-8 marks, then a line before the section")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF\r\n[General]\r\nPasswordLength=20\r\n") << Utf8
        << Length20;
    // Utf16 adds a mark of its own, so the one in the text is the second.
    QTest::newRow("two UTF-16 marks: the second is part of the first line")
        << Utf16(QChar(0xFEFF) + QStringLiteral("[General]\r\nPasswordLength=20\r\n"), false)
        << Utf8 << Defaults;
    // EF BB without BF is ordinary text. In Latin-1 these are two characters in front of the
    // bracket, so the line is no header.
    QTest::newRow("first two bytes of the UTF-8 mark are no mark")
        << QByteArray("\xEF\xBB[General]\r\nPasswordLength=20\r\n") << QByteArray("ISO-8859-1")
        << Defaults;
}

void TestSettings::readingRules()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, codeSet);
    QFETCH(TPasswordOptions, expected);
    QCOMPARE(Read(bytes, Defaults, codeSet), expected);
}

// A changed CustomChars sets UseCustomChars by whether the text is empty, unless the file holds a
// readable flag. CustomFormat has no such link to its flag. Every row begins from "start", because
// whether a text has changed depends on what the record held before.
void TestSettings::customFlags_data()
{
    QTest::addColumn<TPasswordOptions>("start");
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<TPasswordOptions>("expected");

    QTest::newRow("custom characters without their flag switch it on")
        << Defaults << QByteArray("CustomChars=abc") << With([](auto& O) {
               O.CustomChars = QStringLiteral("abc");
               O.UseCustomChars = true;
           });
    // The expected record leaves UseCustomChars at its default, false, although the text is not
    // empty.
    QTest::newRow("a flag of 0 wins over the text")
        << Defaults << QByteArray("CustomChars=abc\r\nUseCustomChars=0")
        << With([](auto& O) { O.CustomChars = QStringLiteral("abc"); });
    QTest::newRow("the file's order of the two keys does not matter")
        << Defaults << QByteArray("UseCustomChars=0\r\nCustomChars=abc")
        << With([](auto& O) { O.CustomChars = QStringLiteral("abc"); });
    // "yes" is no number, so the flag is handled as if its key were missing and follows the text.
    QTest::newRow("an unreadable flag follows the text")
        << Defaults << QByteArray("CustomChars=abc\r\nUseCustomChars=yes") << With([](auto& O) {
               O.CustomChars = QStringLiteral("abc");
               O.UseCustomChars = true;
           });
    QTest::newRow("flag on with no text") << Defaults << QByteArray("UseCustomChars=1")
                                          << With([](auto& O) { O.UseCustomChars = true; });
    // The text changes from "xyz" to empty and takes the flag with it, which leads back to the
    // defaults.
    QTest::newRow("an emptied text switches the flag off") << With([](auto& O) {
        O.CustomChars = QStringLiteral("xyz");
        O.UseCustomChars = true;
    }) << QByteArray("CustomChars=") << Defaults;
    // The counterpart of the first row: the file gives the text the record already holds, so
    // nothing has changed and a flag that was off stays off.
    QTest::newRow("the same text leaves the flag as it was")
        << With([](auto& O) { O.CustomChars = QStringLiteral("abc"); })
        << QByteArray("CustomChars=abc")
        << With([](auto& O) { O.CustomChars = QStringLiteral("abc"); });
    QTest::newRow("no text key leaves the flag as it was")
        << With([](auto& O) { O.UseCustomChars = true; }) << QByteArray("PasswordLength=12")
        << With([](auto& O) {
               O.UseCustomChars = true;
               O.PasswordLength = 12;
           });
    // The same input shape as for CustomChars, but the format's flag stays off until the file sets
    // it.
    QTest::newRow("a format without its flag leaves the flag off")
        << Defaults << QByteArray("CustomFormat=4-*-4")
        << With([](auto& O) { O.CustomFormat = QStringLiteral("4-*-4"); });
    QTest::newRow("a format with its flag")
        << Defaults << QByteArray("CustomFormat=4-*-4\r\nUseCustomFormat=1") << With([](auto& O) {
               O.CustomFormat = QStringLiteral("4-*-4");
               O.UseCustomFormat = true;
           });
    // The reverse direction shows the same: emptying the format does not switch its flag off.
    QTest::newRow("an emptied format leaves its flag on") << With([](auto& O) {
        O.CustomFormat = QStringLiteral("2-*-*-2");
        O.UseCustomFormat = true;
    }) << QByteArray("CustomFormat=") << With([](auto& O) { O.UseCustomFormat = true; });
}

void TestSettings::customFlags()
{
    QFETCH(TPasswordOptions, start);
    QFETCH(QByteArray, lines);
    QFETCH(TPasswordOptions, expected);
    QCOMPARE(Read("[General]\r\n" + lines + "\r\n", start), expected);
}

void TestSettings::missingKeysKeepCurrentValues()
{
    const TPasswordOptions Current = With([](auto& O) {
        O.PasswordLength = 77;
        O.NumberOfPasswords = 3;
        O.UseLowerLetters = false;
        O.UseDigits = false;
        O.NoSimilarChars = false;
        // The text is set while its flag is off. A reader that worked out the flag from the text
        // without a CustomChars key in the file would switch it on and fail the comparison.
        O.CustomChars = QStringLiteral("#");
        O.UseCustomFormat = true;
        O.CustomFormat = QStringLiteral("{8-4-4-4-12}");
    });
    QCOMPARE(Read("[General]\r\nUseDigits=abc\r\n", Current), Current);
    // The record does not clamp; reading does, a missing key included.
    TPasswordOptions OutOfRange = Current;
    // Values outside 1 to 1000 can be put into the record directly. Reading an empty file still
    // brings 5000 down to 1000 and 0 up to 1.
    OutOfRange.PasswordLength = 5000;
    OutOfRange.NumberOfPasswords = 0;
    const TPasswordOptions Loaded = Read(QByteArray(), OutOfRange);
    QCOMPARE(Loaded.PasswordLength, 1000);
    QCOMPARE(Loaded.NumberOfPasswords, 1);
}

void TestSettings::furtherOptions_data()
{
    // Each value is read into all three keys; "current" starts every option
    // away from its default, to show that an unreadable value keeps it.
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("current");
    QTest::addColumn<bool>("everyClass");
    QTest::addColumn<int>("seconds");
    QTest::newRow("1") << QStringLiteral("1") << false << true << 1;
    // Starts from true and 45 seconds, so both results show that the zero was read and not just
    // left at a default.
    QTest::newRow("0") << QStringLiteral("0") << true << false << 0;
    QTest::newRow("30 seconds, 2 is true") << QStringLiteral("30") << false << true << 30;
    QTest::newRow("hex") << QStringLiteral("$1E") << false << true << 30;
    QTest::newRow("a day stays") << QStringLiteral("86400") << false << true << 86400;
    // 86400 seconds are the upper end; the row before shows that exactly this number is kept, and
    // one more is lowered to it.
    QTest::newRow("over a day is a day") << QStringLiteral("86401") << false << true << 86400;
    QTest::newRow("the largest number is a day")
        << QStringLiteral("2147483647") << false << true << 86400;
    // One text, two readings: as a flag -5 is true because it is not zero, as a number of seconds
    // it is raised to 0.
    QTest::newRow("negative is never") << QStringLiteral("-5") << false << true << 0;
    QTest::newRow("-1 in hex is never") << QStringLiteral("$FFFFFFFF") << false << true << 0;
    QTest::newRow("word is unreadable, default kept")
        << QStringLiteral("yes") << false << false << 0;
    // An unreadable word keeps the true and the 45 that furtherOptions puts in, where the row
    // before keeps the defaults.
    QTest::newRow("word is unreadable, current kept")
        << QStringLiteral("true") << true << true << 45;
    QTest::newRow("empty is unreadable") << QString() << true << true << 45;
    QTest::newRow("fraction is unreadable") << QStringLiteral("1.5") << false << false << 0;
    QTest::newRow("out of 32 bits is unreadable")
        << QStringLiteral("4294967296") << true << true << 45;
}

void TestSettings::furtherOptions()
{
    QFETCH(QString, value);
    QFETCH(bool, current);
    QFETCH(bool, everyClass);
    QFETCH(int, seconds);
    TPasswordOptions Start;
    if (current) {
        Start.EveryClassAtLeastOnce = true;
        Start.ClearClipboardSeconds = 45;
    }
    const QByteArray Value = value.toUtf8();
    // Two of the keys are spelled in other cases, since key names match regardless of case.
    const TPasswordOptions Loaded =
        Read("[General]\r\nEveryClassAtLeastOnce=" + Value + "\r\nexcludedchars=" + Value +
                 "\r\nCLEARCLIPBOARDSECONDS=" + Value + "\r\n",
             Start);
    QCOMPARE(Loaded.EveryClassAtLeastOnce, everyClass);
    // A text takes any value, as CustomChars does.
    QCOMPARE(Loaded.ExcludedChars, value);
    QCOMPARE(Loaded.ClearClipboardSeconds, seconds);
    // Nothing else moves.
    TPasswordOptions Rest = Loaded;
    // Puts back the three options that may change. If the rest then equals the defaults, no other
    // option was touched, and options added later are covered without naming them here.
    Rest.EveryClassAtLeastOnce = Defaults.EveryClassAtLeastOnce;
    Rest.ExcludedChars = Defaults.ExcludedChars;
    Rest.ClearClipboardSeconds = Defaults.ClearClipboardSeconds;
    QCOMPARE(Rest, Defaults);
}

void TestSettings::loneSurrogatesAgreeEverywhere()
{
    // A UTF-16 file from an editor may hold lone surrogates. They are read
    // as U+FFFD, so the pool, the readout, the passwords and the file saved
    // again all hold the same single character.
    const QByteArray file = Utf16(QStringLiteral("[General]\r\nUseLowerLetters=0\r\n"
                                                 "UseUpperLetters=0\r\nUseDigits=0\r\n"
                                                 "PasswordLength=12\r\nCustomChars=") +
                                      QChar(0xD800) + QChar(0xD801) + QChar(0xD802) +
                                      QChar(0xD803) + QStringLiteral("\r\n"),
                                  false);
    // The file switches the three letter and digit classes off, so the custom characters are the
    // whole pool. UseCustomChars has no key in the file and is switched on by the non-empty text.
    const TPasswordOptions options = Read(file);
    QCOMPARE(options.CustomChars, U(u"\uFFFD\uFFFD\uFFFD\uFFFD"));

    const std::optional<TPasswordStrength> strength = PasswordStrength(options);
    QVERIFY(strength.has_value());
    // The pool keeps all four entries, although they are the same character.
    QCOMPARE(strength->Characters, std::int64_t(4));
    QCOMPARE(strength->Bits, 0.0); // one character, however often it is in the pool

    TTextTarget target;
    // Starts as true so that the check for false proves that GeneratePasswords has set it.
    bool ascii = true;
    QCOMPARE(GeneratePasswords(options, target, ascii), TGenerateResult::Generated);
    QVERIFY(!ascii);
    const QString password(12, QChar::ReplacementCharacter);
    // Five passwords, the default count, of twelve characters each, the length from the file. The
    // line breaks stand between them, with none after the last.
    QCOMPARE(target.Text(), QStringList(5, password).join(QStringLiteral("\r\n")));
    QCOMPARE(EncodeText(target.Text(), TTextEncoding::Utf8),
             QStringList(5, password).join(QStringLiteral("\r\n")).toUtf8());

    const QByteArray saved = SettingsFileContent(options);
    // EF BF BD is U+FFFD in UTF-8. The line break in front matters, since "CustomChars=" is also
    // the end of "UseCustomChars=".
    QVERIFY(saved.contains("\r\nCustomChars=\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\r\n"));
    QCOMPARE(Read(saved), options);
}

// Most rows start from the file of defaults and replace single lines in a copy of it, so each
// shows exactly which bytes an option changes. A replacement whose search text is not found
// changes nothing, so the texts have to follow DefaultSettingsFile if that changes.
void TestSettings::savedBytes_data()
{
    QTest::addColumn<TPasswordOptions>("options");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("defaults") << Defaults << DefaultSettingsFile;
    QTest::newRow("every value changed")
        << With([](auto& O) {
               O.PasswordLength = 1000;
               O.NumberOfPasswords = 1;
               O.UseLowerLetters = false;
               O.UseUpperLetters = false;
               O.UseDigits = false;
               O.DoubleDigitProbability = false;
               O.NoSimilarChars = false;
               O.UseCustomChars = true;
               // The outer spaces, the equals sign and the semicolon are written as they are,
               // without quoting.
               O.CustomChars = U(u" a=b;\u00E9\U0001F600 ");
               O.UseCustomFormat = true;
               O.CustomFormat = QStringLiteral("{8-4-4-4-12}");
           })
        << QByteArray("\xEF\xBB\xBF"
                      "[General]\r\n"
                      "PasswordLength=1000\r\n"
                      "NumberOfPasswords=1\r\n"
                      "UseLowerLetters=0\r\n"
                      "UseUpperLetters=0\r\n"
                      "UseDigits=0\r\n"
                      "DoubleDigitProbability=0\r\n"
                      "NoSimilarChars=0\r\n"
                      "UseCustomChars=1\r\n"
                      "UseCustomFormat=1\r\n"
                      "CustomChars= a=b;\xC3\xA9\xF0\x9F\x98\x80 \r\n"
                      "CustomFormat={8-4-4-4-12}\r\n"
                      "\r\n");
    // Saving does not hold numbers in range, reading does: the -5 stands in the file and would be
    // read as 1.
    QTest::newRow("numbers written as held, negative included")
        << With([](auto& O) {
               O.PasswordLength = -5;
               O.NumberOfPasswords = 2147483647;
           })
        << QByteArray(DefaultSettingsFile)
               .replace("PasswordLength=10", "PasswordLength=-5")
               .replace("NumberOfPasswords=5", "NumberOfPasswords=2147483647");
    // A break kept in the text would start a new line in the file. The "[General]" inside the
    // format would then be a second section of that name, and as just the last one counts, the
    // settings above it would be lost on reading.
    QTest::newRow("line breaks in the texts are dropped")
        << With([](auto& O) {
               O.CustomChars = QStringLiteral("a\r\nb\rc\nd");
               O.CustomFormat = QStringLiteral("\n4-*-4\r\n[General]\r");
           })
        << QByteArray(DefaultSettingsFile)
               .replace("\nCustomChars=", "\nCustomChars=abcd")
               .replace("\nCustomFormat=", "\nCustomFormat=4-*-4[General]");
    // A NUL ends the text for the reader, so one written out would cut off the keys after it. The
    // search text begins with \n so that it does not match inside "UseCustomChars=".
    QTest::newRow("a NUL in a text is dropped") << With([](auto& O) {
        O.CustomChars = QStringLiteral("x") + QChar(0) + QStringLiteral("y");
    }) << QByteArray(DefaultSettingsFile).replace("\nCustomChars=", "\nCustomChars=xy");
    // The excluded characters consist of line breaks alone. These are dropped first, the rest is
    // empty and so equal to the default, and no key is written.
    QTest::newRow("further options at their defaults add no line") << With([](auto& O) {
        O.ExcludedChars = QStringLiteral("\r\n");
        O.ClearClipboardSeconds = 0;
    }) << DefaultSettingsFile;
    // The further options follow CustomFormat in a fixed order. The break inside the excluded
    // characters is dropped, while the outer spaces stay.
    QTest::newRow("every further option changed, after the eleven keys")
        << With([](auto& O) {
               O.EveryClassAtLeastOnce = true;
               O.ExcludedChars = U(u" x=y\r\n;\u00E9\U0001F600 ");
               O.ClearClipboardSeconds = 30;
           })
        << QByteArray(DefaultSettingsFile)
               .replace("CustomFormat=\r\n", "CustomFormat=\r\n"
                                             "EveryClassAtLeastOnce=1\r\n"
                                             "ExcludedChars= x=y;\xC3\xA9\xF0\x9F\x98\x80 \r\n"
                                             "ClearClipboardSeconds=30\r\n");
    QTest::newRow("only the class rule")
        << With([](auto& O) { O.EveryClassAtLeastOnce = true; })
        << QByteArray(DefaultSettingsFile)
               .replace("CustomFormat=\r\n", "CustomFormat=\r\nEveryClassAtLeastOnce=1\r\n");
    QTest::newRow("only the excluded characters")
        << With([](auto& O) { O.ExcludedChars = QStringLiteral("O0"); })
        << QByteArray(DefaultSettingsFile)
               .replace("CustomFormat=\r\n", "CustomFormat=\r\nExcludedChars=O0\r\n");
    QTest::newRow("only the clipboard time, written as held")
        << With([](auto& O) { O.ClearClipboardSeconds = -7; })
        << QByteArray(DefaultSettingsFile)
               .replace("CustomFormat=\r\n", "CustomFormat=\r\nClearClipboardSeconds=-7\r\n");
    // Language comes after the clipboard time, so both are set here to show their order.
    QTest::newRow("a language, written last")
        << With([](auto& O) {
               O.ClearClipboardSeconds = 30;
               O.Language = QStringLiteral("de");
           })
        << QByteArray(DefaultSettingsFile)
               .replace("CustomFormat=\r\n",
                        "CustomFormat=\r\nClearClipboardSeconds=30\r\nLanguage=de\r\n");
    QTest::newRow("no language, no key")
        << With([](auto& O) { O.Language = QStringLiteral("\r\n"); }) << DefaultSettingsFile;
    // DC00 is a second half without a first. Written as U+FFFD it keeps the marked file readable,
    // because a single invalid sequence makes the reader discard all of it.
    QTest::newRow("a lone surrogate becomes U+FFFD, so the file stays valid UTF-8")
        << With([](auto& O) { O.CustomChars = QStringLiteral("a") + QChar(char16_t(0xDC00)); })
        << QByteArray(DefaultSettingsFile).replace("\nCustomChars=", "\nCustomChars=a\xEF\xBF\xBD");
}

void TestSettings::savedBytes()
{
    QFETCH(TPasswordOptions, options);
    QFETCH(QByteArray, expected);
    // The expected bytes of this row come from the shared helper, so they are checked on their
    // own: one section line, eleven keys and one empty line make thirteen line ends.
    if (QByteArray(QTest::currentDataTag()) == "defaults") {
        // The file of defaults, whatever the helper builds: thirteen lines.
        QCOMPARE(expected.count("\r\n"), 13);
        QVERIFY(!expected.contains("EveryClass"));
    }
    QCOMPARE(SettingsFileContent(options), expected);
    // The same bytes are compared twice, as built in memory and as they arrive on the disk.
    const QString Path = SettingsPath();
    SaveSettingsFile(Path, options);
    QCOMPARE(ReadAll(Path), expected);
}

// The second column differs from the first where saving or reading changes a text: line breaks are
// dropped on writing and outer spaces are trimmed on reading.
void TestSettings::roundTrip_data()
{
    QTest::addColumn<TPasswordOptions>("options");
    QTest::addColumn<TPasswordOptions>("expected");
    QTest::newRow("defaults") << Defaults << Defaults;
    const TPasswordOptions Changed = With([](auto& O) {
        O.PasswordLength = 1;
        O.NumberOfPasswords = 1000;
        O.UseUpperLetters = false;
        O.DoubleDigitProbability = false;
        // The flag is off beside a non-empty text. It survives because saving writes the flag key,
        // and a readable flag wins over the text.
        O.UseCustomChars = false;
        O.CustomChars = U(u"[x]=;\u00E9\U0001F600 inner");
        O.UseCustomFormat = true;
        O.CustomFormat = QStringLiteral("2-*-*-2");
    });
    QTest::newRow("every kind of value") << Changed << Changed;
    QTest::newRow("flag on, text empty") << With([](auto& O) { O.UseCustomChars = true; })
                                         << With([](auto& O) { O.UseCustomChars = true; });
    // A semicolon or a bracket has a meaning just at the start of a line, and in the file the key
    // stands there.
    QTest::newRow("text and format begin with a semicolon or bracket") << With([](auto& O) {
        O.CustomChars = QStringLiteral(";abc");
        O.CustomFormat = QStringLiteral("[General]");
    }) << With([](auto& O) {
        O.CustomChars = QStringLiteral(";abc");
        O.CustomFormat = QStringLiteral("[General]");
    });
    // The three lines of the text are joined into "abPasswordLength=3[Other]", so on reading they
    // remain one value and neither change the length nor end the section.
    QTest::newRow("a text with line breaks splits into no keys") << With([](auto& O) {
        O.CustomChars = QStringLiteral("ab\r\nPasswordLength=3\r\n[Other]\r\n");
        O.UseCustomChars = true;
        O.CustomFormat = QStringLiteral("2-*\n-2");
        O.UseCustomFormat = true;
    }) << With([](auto& O) {
        O.CustomChars = QStringLiteral("abPasswordLength=3[Other]");
        O.UseCustomChars = true;
        O.CustomFormat = QStringLiteral("2-*-2");
        O.UseCustomFormat = true;
    });
    const TPasswordOptions Further = With([](auto& O) {
        O.EveryClassAtLeastOnce = true;
        O.ExcludedChars = U(u"0O=;[]\U0001F600 1lI");
        O.ClearClipboardSeconds = 86400;
    });
    QTest::newRow("further options") << Further << Further;
    QTest::newRow("a language") << With([](auto& O) { O.Language = QStringLiteral("pt_BR"); })
                                << With([](auto& O) { O.Language = QStringLiteral("pt_BR"); });
    QTest::newRow("excluded characters keep no outer spaces, as a text")
        << With([](auto& O) { O.ExcludedChars = QStringLiteral(" ab "); })
        << With([](auto& O) { O.ExcludedChars = QStringLiteral("ab"); });
    QTest::newRow("outer spaces are written but not read back") << With([](auto& O) {
        O.CustomChars = QStringLiteral("  a b  ");
        O.UseCustomChars = true;
    }) << With([](auto& O) {
        O.CustomChars = QStringLiteral("a b");
        O.UseCustomChars = true;
    });
}

void TestSettings::roundTrip()
{
    QFETCH(TPasswordOptions, options);
    QFETCH(TPasswordOptions, expected);
    const QString Path = SettingsPath();
    SaveSettingsFile(Path, options);
    // Starts from the defaults, so an option that was not written shows up as its default and
    // fails the comparison.
    TPasswordOptions Loaded;
    LoadSettingsFile(Path, Loaded);
    QCOMPARE(Loaded, expected);
}

// A missing file is no error: loading returns quietly and leaves the record as it was.
void TestSettings::loadMissingFile()
{
    TPasswordOptions Loaded;
    LoadSettingsFile(SettingsPath(), Loaded);
    QCOMPARE(Loaded, Defaults);
    // A path through a regular file holds no file either.
    QVERIFY(WriteAll(FDir->filePath(QStringLiteral("plain")), "x"));
    // Here the system reports that a part of the path is no folder, a different error from a
    // missing file, and it has to be treated alike.
    LoadSettingsFile(FDir->filePath(QStringLiteral("plain/kestrix.ini")), Loaded);
    QCOMPARE(Loaded, Defaults);
}

void TestSettings::loadDirectory()
{
    const QString Path = SettingsPath();
    QVERIFY(QDir().mkdir(Path));
    TPasswordOptions Loaded;
    // A length that is not the default, so a record reset or changed by the failed load would be
    // noticed.
    Loaded.PasswordLength = 33;
    QCOMPARE(QString::fromUtf8(ChildProcess::Outcome([&] { LoadSettingsFile(Path, Loaded); })),
             QStringLiteral("EFOpenError: Cannot open file \"%1\". Is a directory").arg(Path));
    QCOMPARE(Loaded.PasswordLength, 33);
}

void TestSettings::loadUnreadableFile()
{
    const QString Path = SettingsPath();
    QVERIFY(WriteAll(Path, "[General]\r\nPasswordLength=20\r\n"));
    // Root may read a file of any mode, so the load below runs as the unprivileged user.
    QVERIFY(ChangeMode(Path, 0000));
    const QByteArray Outcome = ChildProcess::OutcomeAsUnprivileged([&] {
        TPasswordOptions Loaded;
        LoadSettingsFile(Path, Loaded);
    });
    QCOMPARE(QString::fromUtf8(Outcome),
             QStringLiteral("EFOpenError: Cannot open file \"%1\". Permission denied").arg(Path));
}

void TestSettings::loadTooLargeForMemory()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer cannot run under a small address-space limit");
#endif
    // Reading a file larger than the memory left runs out of memory, which
    // start-up shows as "Out of memory"; the file must not stay open.
    const QString Path = SettingsPath();
    {
        QFile File(Path);
        QVERIFY(File.open(QIODevice::WriteOnly));
        // Growing an empty file this way sets its length without writing data, so the case is
        // quick.
        QVERIFY(File.resize(qint64(48) << 20));
    }
    // The child gets 16 MiB of address space for a file of 48 MiB. The size lies below the 64 MiB
    // that loading accepts, so it is the memory that fails and not the size check.
    const ChildProcess::TResult Result =
        ChildProcess::Run({.AddressSpaceHeadroom = rlim_t(16) << 20}, [&] {
            // Counted inside the child directly before the load, so descriptors opened earlier do
            // not enter the difference.
            const qsizetype Before = OpenDescriptors().size();
            QByteArray Outcome = "OK";
            // The error is caught here, because the descriptors have to be counted after the
            // failed load in the same child.
            try {
                TPasswordOptions Loaded;
                LoadSettingsFile(Path, Loaded);
            } catch (const std::exception& Error) {
                const TErrorReport Report = ErrorReportOf(Error);
                Outcome = (Report.TypeName + QStringLiteral(": ") + Report.Message).toUtf8();
            }
            return Outcome + ", descriptors left open: " +
                   QByteArray::number(OpenDescriptors().size() - Before);
        });
    QVERIFY2(Result.Exited && Result.Status == 0, Result.Output.constData());
    QCOMPARE(Result.Output, QByteArray("EOutOfMemory: Out of memory, descriptors left open: 0"));
}

void TestSettings::loadSizeLimit_data()
{
    QTest::addColumn<QString>("linkTo"); // the settings path is a link to it; empty: a file
    QTest::addColumn<qint64>("size");    // of the file (all NUL bytes)
    QTest::addColumn<bool>("tooLarge");
    // 64 MiB, 67108864 bytes. The rows sit on both sides of it: exactly this size is read, and one
    // byte more is refused.
    const qint64 Limit = qint64(64) << 20;
    // A device reports a size of 0 however much can be read from it, so this row needs the limit
    // to hold while reading, not just against the size known beforehand.
    QTest::newRow("link to /dev/zero") << QStringLiteral("/dev/zero") << qint64(0) << true;
    QTest::newRow("one byte over 64 MiB") << QString() << Limit + 1 << true;
    // The content is all NUL, and a NUL ends the text at the first byte, so the load succeeds
    // without finding a setting.
    QTest::newRow("64 MiB is read") << QString() << Limit << false;
}

void TestSettings::loadSizeLimit()
{
    QFETCH(QString, linkTo);
    QFETCH(qint64, size);
    QFETCH(bool, tooLarge);
    const QString Path = SettingsPath();
    if (linkTo.isEmpty()) {
        QFile File(Path);
        QVERIFY(File.open(QIODevice::WriteOnly));
        QVERIFY(File.resize(size));
    } else {
        QVERIFY2(QFile::exists(linkTo), qPrintable(linkTo));
        QVERIFY(QFile::link(linkTo, Path));
    }
    // Under a limit of the address space, so that a file read without end
    // fails at once instead of taking the machine's memory.
    ChildProcess::TOptions Options;
#if !defined(__SANITIZE_ADDRESS__)
    // 1 GiB is ample for the largest row that is read whole, and still ends an unlimited read of
    // /dev/zero. AddressSanitizer builds go without the limit, as they need far more address
    // space.
    Options.AddressSpaceHeadroom = rlim_t(1) << 30;
#endif
    const ChildProcess::TResult Result = ChildProcess::Run(Options, [&] {
        return ChildProcess::Outcome([&] {
            TPasswordOptions Loaded;
            Loaded.PasswordLength = 33;
            LoadSettingsFile(Path, Loaded);
        });
    });
    QVERIFY(Result.Exited);
    QCOMPARE(QString::fromUtf8(Result.Output),
             tooLarge
                 ? QStringLiteral("EFOpenError: Cannot open file \"%1\". File too large").arg(Path)
                 : QStringLiteral("OK"));
}

void TestSettings::loadAndSaveThroughSettingsFileName()
{
    const QString Path = SettingsPath();
    // SaveSettings and LoadSettings take no path, so without this they would use the real settings
    // file of whoever runs the tests.
    SetSettingsFileNameForTesting(Path);
    QCOMPARE(GetSettingsFileName(), Path);
    const TPasswordOptions Options = With([](auto& O) {
        O.PasswordLength = 16;
        O.CustomChars = QStringLiteral("!?");
        O.UseCustomChars = true;
    });
    SaveSettings(Options);
    QCOMPARE(ReadAll(Path), SettingsFileContent(Options));
    TPasswordOptions Loaded;
    LoadSettings(Loaded);
    QCOMPARE(Loaded, Options);
}

void TestSettings::loadAndSaveNameNotValidUtf8()
{
    // The settings file beside an executable in a folder whose name is not
    // UTF-8: the bytes of the path name it exactly.
    const QByteArray Root = QFile::encodeName(FDir->path());
    // The path stays a byte array throughout, since FF and E9 are no valid UTF-8 here and would
    // not survive conversion to a QString and back.
    const QByteArray Folder = Root + "/tools-\xff\xe9";
    const QByteArray Path = Folder + "/kestrix.ini";
    // Set up before the folder exists, so it also runs when a check below returns early. The file
    // goes first, because rmdir removes empty folders alone.
    const TAtScopeExit RemoveFolder([&] {
        ::unlink(Path.constData());
        ::rmdir(Folder.constData());
    });
    QCOMPARE(::mkdir(Folder.constData(), 0755), 0);
    const TNativeFileName Name = TNativeFileName::FromBytes(Path);
    const TPasswordOptions Options = With([](auto& O) { O.PasswordLength = 17; });
    SaveSettingsFile(Name, Options);
    // One entry under the exact bytes of the folder name: the file went where it should, and
    // nothing else was left beside it.
    QCOMPARE(NativeEntries(Folder), QList<QByteArray>{"kestrix.ini"});
    TPasswordOptions Loaded;
    LoadSettingsFile(Name, Loaded);
    QCOMPARE(Loaded, Options);
}

void TestSettings::saveReplacesWholeFile()
{
    const QString Path = SettingsPath();
    // The old file is in another encoding, has a foreign section and a comment, and is longer than
    // the new one. Anything merged, or a tail left from writing over it, would show in the
    // comparison.
    QVERIFY(WriteAll(Path, Utf16(QStringLiteral("; comment\r\n[Other]\r\nKey=Value\r\n[General]\r\n"
                                                "PasswordLength=20\r\nExtra=1\r\n") +
                                     QString(2000, u'x'),
                                 false)));
    SaveSettingsFile(Path, Defaults);
    QCOMPARE(ReadAll(Path), DefaultSettingsFile);
    // Also shows that no auxiliary file stays behind after a successful save.
    QCOMPARE(Entries(FDir->path()), QStringList{QStringLiteral("kestrix.ini")});
}

void TestSettings::saveModes_data()
{
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("existingMode"); // -1: no file before
    QTest::addColumn<int>("expected");
    // A new file gets 0666 less the umask: 022 leaves 0644, 077 leaves 0600 and 002 leaves 0664.
    QTest::newRow("new file, umask 022") << 022 << -1 << 0644;
    QTest::newRow("new file, umask 077") << 077 << -1 << 0600;
    QTest::newRow("new file, umask 002") << 002 << -1 << 0664;
    QTest::newRow("existing 0640 kept") << 022 << 0640 << 0640;
    // A file created anew under this umask would get 0600, so 0606 shows that the old mode is
    // carried over whatever the umask.
    QTest::newRow("existing 0606 kept under umask 077") << 077 << 0606 << 0606;
}

void TestSettings::saveModes()
{
    QFETCH(int, umask);
    QFETCH(int, existingMode);
    QFETCH(int, expected);
    const QString Path = SettingsPath();
    if (existingMode >= 0) {
        QVERIFY(WriteAll(Path, "old"));
        QVERIFY(ChangeMode(Path, mode_t(existingMode)));
    }
    // Set after the old file is prepared, so the umask affects the save and not the preparation.
    const TScopedUmask Mask{mode_t(umask)};
    SaveSettingsFile(Path, Defaults);
    QCOMPARE(ModeOf(Path), mode_t(expected));
    QCOMPARE(ReadAll(Path), DefaultSettingsFile);
}

void TestSettings::saveKeepsOwnerOfOthersFile()
{
    // Unlike a password list, the settings file of another user (root closing
    // the window of a user's copy) stays that user's, or the user could no
    // longer write it.
    if (::geteuid() != 0)
        QSKIP("only root can give a file to another user");
    const QString Path = SettingsPath();
    QVERIFY(WriteAll(Path, "old"));
    QCOMPARE(::chown(QFile::encodeName(Path).constData(), ChildProcess::UnprivilegedId,
                     ChildProcess::UnprivilegedId),
             0);
    QVERIFY(ChangeMode(Path, 0640));
    SaveSettingsFile(Path, Defaults);
    struct stat Info;
    QCOMPARE(::stat(QFile::encodeName(Path).constData(), &Info), 0);
    QCOMPARE(Info.st_uid, ChildProcess::UnprivilegedId);
    QCOMPARE(Info.st_gid, ChildProcess::UnprivilegedId);
    // The mask removes the file type from st_mode and leaves the permission bits.
    QCOMPARE(Info.st_mode & 07777, mode_t(0640));
    QCOMPARE(ReadAll(Path), DefaultSettingsFile);
}

// Renaming a new file over the link's own path would turn the link into a regular file and leave
// the target old. Hence the checks that the link is still one, that the target has the new
// content, and that nothing is left beside the target.
void TestSettings::saveFollowsSymbolicLink()
{
    QVERIFY(QDir(FDir->path()).mkdir(QStringLiteral("real")));
    const QString Target = SettingsPath(QStringLiteral("real"));
    QVERIFY(WriteAll(Target, "old"));
    const QString Link = SettingsPath();
    QVERIFY(QFile::link(Target, Link));
    SaveSettingsFile(Link, Defaults);
    QVERIFY(QFileInfo(Link).isSymLink());
    QCOMPARE(ReadAll(Target), DefaultSettingsFile);
    QCOMPARE(Entries(FDir->filePath(QStringLiteral("real"))),
             QStringList{QStringLiteral("kestrix.ini")});
}

void TestSettings::saveReadOnlyFile()
{
    // The folder may be written, the file may not: a rename could replace it,
    // but a read-only settings file is refused.
    const QString Folder = FDir->filePath(QStringLiteral("app"));
    QVERIFY(QDir().mkdir(Folder));
    // The folder and the file both belong to the user who saves, so the refusal can come from
    // nothing but the file's mode.
    QVERIFY(ChildProcess::GiveToUnprivileged(Folder));
    const QString Path = SettingsPath(QStringLiteral("app"));
    const QByteArray Old = "[General]\r\nPasswordLength=20\r\n";
    QVERIFY(WriteAll(Path, Old));
    QVERIFY(ChildProcess::GiveToUnprivileged(Path));
    // Comes last, as the file could not have been written with this mode by an ordinary user.
    QVERIFY(ChangeMode(Path, 0444));
    const QByteArray Outcome =
        ChildProcess::OutcomeAsUnprivileged([&] { SaveSettingsFile(Path, Defaults); });
    QCOMPARE(
        QString::fromUtf8(Outcome),
        QStringLiteral("EFCreateError: Cannot create file \"%1\". Permission denied").arg(Path));
    QCOMPARE(ReadAll(Path), Old);
    QCOMPARE(ModeOf(Path), mode_t(0444));
    QCOMPARE(Entries(Folder), QStringList{QStringLiteral("kestrix.ini")});
}

void TestSettings::saveReadOnlyFileForEveryUser_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("refused");
    QTest::newRow("0444 is refused") << 0444 << true;
    QTest::newRow("0400 is refused") << 0400 << true;
    QTest::newRow("0000 is refused") << 0000 << true;
    // The counterpart to the refused rows: with the owner's write bit present, the same call
    // succeeds and keeps the mode.
    QTest::newRow("0644 is written") << 0644 << false;
}

void TestSettings::saveReadOnlyFileForEveryUser()
{
    // Run as whoever runs the tests, root included: root may write any file,
    // but a settings file without a write bit is read-only all the same.
    QFETCH(int, mode);
    QFETCH(bool, refused);
    const QString Path = SettingsPath();
    const QByteArray Old = "[General]\r\nPasswordLength=20\r\n";
    QVERIFY(WriteAll(Path, Old));
    QVERIFY(ChangeMode(Path, mode_t(mode)));
    const QString Outcome =
        QString::fromUtf8(ChildProcess::Outcome([&] { SaveSettingsFile(Path, Defaults); }));
    // The mode is checked before the line below changes it for reading the file back.
    QCOMPARE(ModeOf(Path), mode_t(mode));
    QCOMPARE(Entries(FDir->path()), QStringList{QStringLiteral("kestrix.ini")});
    QVERIFY(ChangeMode(Path, 0644)); // for reading back as any user
    if (refused) {
        QCOMPARE(Outcome,
                 QStringLiteral("EFCreateError: Cannot create file \"%1\". Permission denied")
                     .arg(Path));
        QCOMPARE(ReadAll(Path), Old);
    } else {
        QCOMPARE(Outcome, QStringLiteral("OK"));
        QCOMPARE(ReadAll(Path), DefaultSettingsFile);
    }
}

void TestSettings::saveFolderNotWritable()
{
    const QString Folder = FDir->filePath(QStringLiteral("app"));
    QVERIFY(QDir().mkdir(Folder));
    // 0555 takes the right to create files from the owner too, so the case also holds when the
    // tests are run by an ordinary user.
    QVERIFY(ChangeMode(Folder, 0555));
    const QString Path = SettingsPath(QStringLiteral("app"));
    const QByteArray Outcome =
        ChildProcess::OutcomeAsUnprivileged([&] { SaveSettingsFile(Path, Defaults); });
    // The message names the settings file, not the file that would have gone beside it.
    QCOMPARE(
        QString::fromUtf8(Outcome),
        QStringLiteral("EFCreateError: Cannot create file \"%1\". Permission denied").arg(Path));
    // The folder stays empty: the failed save left neither a settings file nor a partial one.
    QCOMPARE(Entries(Folder), QStringList());
}

void TestSettings::saveFolderNotWritableFileWritable()
{
    // A settings File made writable in a Folder that is not (a copy in
    // /usr/local/bin): Written over, a full disk or a kill would leave it
    // cut off, so it is refused Before any of it is touched.
    if (!ChildProcess::DropsPrivileges())
        QSKIP("the writer must be another user than the folder's owner, which needs root");
    const QString Folder = FDir->filePath(QStringLiteral("app"));
    QVERIFY(QDir().mkdir(Folder));
    const QString Path = SettingsPath(QStringLiteral("app"));
    const QByteArray Old = WrittenSettings({{"PasswordLength", "20"}});
    QVERIFY(WriteAll(Path, Old));
    // Anyone may write the file itself, while the folder mode below forbids new files. Just this
    // combination leads to the longer message; with no file present, as in the case before, the
    // plain "Permission denied" comes.
    QVERIFY(ChangeMode(Path, 0666));
    QVERIFY(ChangeMode(Folder, 0555));
    const QByteArray Outcome =
        ChildProcess::OutcomeAsUnprivileged([&] { SaveSettingsFile(Path, Defaults); });
    QVERIFY(ChangeMode(Folder, 0755));
    QCOMPARE(QString::fromUtf8(Outcome),
             QStringLiteral("EFCreateError: Cannot replace file \"%1\" safely: no new file can be "
                            "created in its folder (Permission denied), and writing over the "
                            "file itself could leave it damaged. The file is left as it was; use "
                            "a folder in which you may create files")
                 .arg(Path));
    QCOMPARE(ReadAll(Path), Old);
    QCOMPARE(ModeOf(Path), mode_t(0666));
    QCOMPARE(Entries(Folder), QStringList{QStringLiteral("kestrix.ini")});
}

void TestSettings::readWaitsForWriterInPlace()
{
    // Another instance writing the file in place holds it exclusively; a
    // reader waits for the whole file instead of reading half of it.
    const QString Path = SettingsPath();
    QVERIFY(WriteAll(Path, DefaultSettingsFile));
    const QByteArray Written =
        WrittenSettings({{"PasswordLength", "30"}, {"CustomFormat", "4-*-4"}});
    // Opened without truncation, as the new content is laid over the old one. Until the second
    // half is written, the file is new at the front and still the defaults at the back.
    TFileDescriptor Writer(::open(QFile::encodeName(Path).constData(), O_WRONLY | O_CLOEXEC));
    QVERIFY(Writer.IsOpen());
    // Taken before the reader starts, so the reader cannot get in first. flock locks belong to the
    // open file and not to the process, so this one also blocks a thread that opens the file
    // itself.
    QCOMPARE(::flock(Writer.Get(), LOCK_EX), 0);
    const QByteArray Half = Written.left(Written.size() / 2);
    QCOMPARE(::pwrite(Writer.Get(), Half.constData(), size_t(Half.size()), 0), Half.size());

    TPasswordOptions Loaded;
    std::thread Reader([&] { LoadSettingsFile(Path, Loaded); });
    // The rest is written once the kernel lists the reader as waiting. Without this the writer
    // could finish before the reader has begun, and the case would prove nothing.
    const bool Waited = WaitForBlockedLock(InodeOf(Path));
    const QByteArray Rest = Written.mid(Half.size());
    // Kept in a variable instead of checked at once: a failing check returns from the function,
    // and destroying a thread that is not joined ends the whole program.
    const bool Finished =
        ::pwrite(Writer.Get(), Rest.constData(), size_t(Rest.size()), Half.size()) == Rest.size();
    // Assigning an empty descriptor closes the writer's and with it releases the lock. It must
    // happen before the join, or the reader would wait for ever.
    Writer = TFileDescriptor();
    Reader.join();

    QVERIFY(Finished);
    QVERIFY2(Waited, "the reader did not wait for the writer's lock");
    // The length stands in the first half and the format in the second, so both show up just when
    // the reader has seen the finished file. The format's flag stays off, as the file does not
    // switch it on.
    QCOMPARE(Loaded, With([](auto& o) {
                 o.PasswordLength = 30;
                 o.CustomFormat = QStringLiteral("4-*-4");
             }));
}

// Saving does not create the missing folder; the system's error is reported with the path of the
// settings file.
void TestSettings::saveMissingFolder()
{
    const QString Path = SettingsPath(QStringLiteral("nowhere"));
    QCOMPARE(QString::fromUtf8(ChildProcess::Outcome([&] { SaveSettingsFile(Path, Defaults); })),
             QStringLiteral("EFCreateError: Cannot create file \"%1\". No such file or directory")
                 .arg(Path));
}

void TestSettings::saveOverDirectory()
{
    const QString Path = SettingsPath();
    QVERIFY(QDir().mkdir(Path));
    QCOMPARE(QString::fromUtf8(ChildProcess::Outcome([&] { SaveSettingsFile(Path, Defaults); })),
             QStringLiteral("EFCreateError: Cannot create file \"%1\". Is a directory").arg(Path));
    // The folder in the way is still there, and the single entry below shows that no new file was
    // left next to it.
    QVERIFY(QFileInfo(Path).isDir());
    QCOMPARE(Entries(FDir->path()), QStringList{QStringLiteral("kestrix.ini")});
}

void TestSettings::saveDiskFull()
{
    // A file size limit below the content's size makes the write stop part
    // way, as a full disk does; the old file must survive whole.
    const QString Path = SettingsPath();
    const QByteArray Old = "[General]\r\nPasswordLength=20\r\n";
    QVERIFY(WriteAll(Path, Old));
    const ChildProcess::TResult Result = ChildProcess::Run({.FileSizeLimit = 64}, [&] {
        return ChildProcess::Outcome([&] { SaveSettingsFile(Path, Defaults); });
    });
    QVERIFY(Result.Exited);
    QCOMPARE(QString::fromUtf8(Result.Output),
             QStringLiteral("EWriteError: Stream write error: \"%1\": File too large").arg(Path));
    QCOMPARE(ReadAll(Path), Old);
    // The unfinished new file has been removed, so just the old one remains.
    QCOMPARE(Entries(FDir->path()), QStringList{QStringLiteral("kestrix.ini")});
}

void TestSettings::saveToDevice()
{
    // A device is written into, never renamed over.
    QVERIFY2(QFile::exists(QStringLiteral("/dev/full")), "this test needs /dev/full");
    const QString Link = SettingsPath();
    // /dev/full refuses every write for lack of space, so this particular error proves that the
    // data went to the device itself.
    QVERIFY(QFile::link(QStringLiteral("/dev/full"), Link));
    QCOMPARE(QString::fromUtf8(ChildProcess::Outcome([&] { SaveSettingsFile(Link, Defaults); })),
             QStringLiteral("EWriteError: Stream write error: \"%1\": No space left on device")
                 .arg(Link));
    struct stat St;
    // Root could replace the device by a regular file with a rename, so the case checks that it is
    // still a character device.
    QCOMPARE(::stat("/dev/full", &St), 0);
    QVERIFY(S_ISCHR(St.st_mode));
    QVERIFY(QFileInfo(Link).isSymLink());
}

void TestSettings::saveToFifo_data()
{
    QTest::addColumn<bool>("reader");
    QTest::newRow("no reader: refused at once") << false;
    QTest::newRow("with a reader: written into") << true;
}

void TestSettings::saveToFifo()
{
    // Closing the window must never wait for a reader that does not come.
    QFETCH(bool, reader);
    const QString Path = SettingsPath();
    QCOMPARE(::mkfifo(QFile::encodeName(Path).constData(), 0600), 0);
    // Declared outside the condition so that the reading end stays open while the child writes;
    // closed earlier, the second row would be the same as the first.
    TFileDescriptor ReadEnd;
    if (reader) {
        // O_NONBLOCK lets the open return although nobody has the other end open yet; without it
        // the test itself would hang here.
        ReadEnd = TFileDescriptor(
            ::open(QFile::encodeName(Path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        QVERIFY(ReadEnd.IsOpen());
    }
    // In a child that a hang cannot keep: the alarm ends it.
    const ChildProcess::TResult Result = ChildProcess::Run({}, [&] {
        ::alarm(20);
        return ChildProcess::Outcome([&] { SaveSettingsFile(Path, Defaults); });
    });
    // A child ended by the alarm has not exited by itself, so Exited is false just in the case of
    // a hang.
    QVERIFY2(Result.Exited, "the write hung");
    if (reader) {
        QCOMPARE(Result.Output, QByteArray("OK"));
        QByteArray Written(4096, Qt::Uninitialized);
        // Read after the child has ended. That works because the file of defaults fits in the
        // pipe's buffer, so the writer need not wait, and 4096 bytes take it in one read.
        const ssize_t Got = ::read(ReadEnd.Get(), Written.data(), size_t(Written.size()));
        // A failed read gives -1 and an empty one 0; both leave an empty array, which then fails
        // the comparison.
        Written.truncate(Got > 0 ? Got : 0);
        QCOMPARE(Written, DefaultSettingsFile);
    } else {
        // Opening a pipe for writing without waiting fails with this error when it has no reader.
        QCOMPARE(
            QString::fromUtf8(Result.Output),
            QStringLiteral("EFCreateError: Cannot create file \"%1\". No such device or address")
                .arg(Path));
    }
    struct stat Info;
    // lstat looks at the path itself, which must still be the pipe and not a regular file renamed
    // over it.
    QCOMPARE(::lstat(QFile::encodeName(Path).constData(), &Info), 0);
    QVERIFY(S_ISFIFO(Info.st_mode));
    QCOMPARE(Entries(FDir->path()), QStringList{QStringLiteral("kestrix.ini")});
}

// Supplies a main that creates no application object, so everything the cases call has to work
// without one. The moc output is included below because the class with Q_OBJECT is defined in a
// source file and not in a header.
QTEST_APPLESS_MAIN(TestSettings)
#include "tst_settings.moc"
