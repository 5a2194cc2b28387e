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

Q_DECLARE_METATYPE(TPasswordOptions)

namespace QTest {
template <> char* toString(const TPasswordOptions& O)
{
    const auto b = [](bool V) { return V ? '1' : '0'; };
    const QString text =
        QStringLiteral("{len %1, count %2, lower %3 upper %4 digits %5 double %6 nosimilar %7, "
                       "usechars %8 chars \"%9\", useformat %10 format \"%11\"}")
            .arg(O.PasswordLength)
            .arg(O.NumberOfPasswords)
            .arg(QChar::fromLatin1(b(O.UseLowerLetters)))
            .arg(QChar::fromLatin1(b(O.UseUpperLetters)))
            .arg(QChar::fromLatin1(b(O.UseDigits)))
            .arg(QChar::fromLatin1(b(O.DoubleDigitProbability)))
            .arg(QChar::fromLatin1(b(O.NoSimilarChars)))
            .arg(QChar::fromLatin1(b(O.UseCustomChars)))
            .arg(O.CustomChars)
            .arg(QChar::fromLatin1(b(O.UseCustomFormat)))
            .arg(O.CustomFormat);
    return qstrdup(text.toUtf8().constData());
}
} // namespace QTest

namespace {

using TChange = std::function<void(TPasswordOptions&)>;

TPasswordOptions With(const TChange& Change)
{
    TPasswordOptions options;
    Change(options);
    return options;
}

const TPasswordOptions Defaults;

// Waits until a process waits for a lock (flock) on the file with inode
// Inode, as /proc/locks shows it; false if none does within ten seconds.
bool WaitForBlockedLock(ino_t Inode)
{
    const QByteArray inode = ':' + QByteArray::number(quint64(Inode));
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        QFile locks(QStringLiteral("/proc/locks"));
        if (locks.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : locks.readAll().split('\n')) {
                const QList<QByteArray> fields = line.simplified().split(' ');
                // "N: -> FLOCK ADVISORY READ PID MAJOR:MINOR:INODE 0 EOF"
                if (fields.size() >= 7 && fields[1] == "->" && fields[2] == "FLOCK" &&
                    fields[6].endsWith(inode))
                    return true;
            }
        }
        QThread::msleep(2);
    }
    return false;
}

ino_t InodeOf(const QString& Path)
{
    struct stat info;
    return ::stat(QFile::encodeName(Path).constData(), &info) == 0 ? info.st_ino : 0;
}

// The descriptors the process has open.
QStringList OpenDescriptors()
{
    return QDir(QStringLiteral("/proc/self/fd"))
        .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
}
const QByteArray Nul(1, '\0');

QByteArray Utf16(const QString& Text, bool BigEndian)
{
    QByteArray bytes = BigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (const QChar c : Text) {
        const char hi = char(c.unicode() >> 8);
        const char lo = char(c.unicode() & 0xFF);
        bytes += BigEndian ? hi : lo;
        bytes += BigEndian ? lo : hi;
    }
    return bytes;
}

QString U(const char16_t* Text)
{
    return QString::fromUtf16(Text);
}

TPasswordOptions Read(const QByteArray& Bytes, TPasswordOptions Start = Defaults,
                      const QByteArray& CodeSet = "UTF-8")
{
    ApplySettings(TSettingsReader::FromBytes(Bytes, CodeSet), Start);
    return Start;
}

} // namespace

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

    std::unique_ptr<QTemporaryDir> FDir;
};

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
    for (const QString& entry : Entries(FDir->path())) {
        const QFileInfo info(FDir->filePath(entry));
        if (info.isDir() && !info.isSymLink())
            ChangeMode(info.filePath(), 0755);
    }
    FDir.reset();
    SetSettingsFileNameForTesting(QString());
}

QString TestSettings::SettingsPath(const QString& Folder) const
{
    return Folder.isEmpty() ? FDir->filePath(QStringLiteral("kestrix.ini"))
                            : FDir->filePath(Folder + QStringLiteral("/kestrix.ini"));
}

void TestSettings::integer_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<int>("expected");
    QTest::newRow("zero") << QStringLiteral("0") << true << 0;
    QTest::newRow("decimal") << QStringLiteral("10") << true << 10;
    QTest::newRow("leading zeros") << QStringLiteral("000000000000012") << true << 12;
    QTest::newRow("plus sign") << QStringLiteral("+7") << true << 7;
    QTest::newRow("minus sign") << QStringLiteral("-3") << true << -3;
    QTest::newRow("largest") << QStringLiteral("2147483647") << true << 2147483647;
    QTest::newRow("smallest") << QStringLiteral("-2147483648") << true << int(-2147483647 - 1);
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
    QTest::newRow("eight F digits") << QStringLiteral("$FFFFFFFF") << true << -1;
    QTest::newRow("sign bit pattern")
        << QStringLiteral("0x80000000") << true << int(-2147483647 - 1);
    QTest::newRow("minus dollar hex") << QStringLiteral("-$10") << true << -16;
    QTest::newRow("minus of minus one") << QStringLiteral("-$FFFFFFFF") << true << 1;
    QTest::newRow("plus 0x hex") << QStringLiteral("+0x10") << true << 16;
    QTest::newRow("hex, leading zeros") << QStringLiteral("$0000000000FF") << true << 255;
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
    QTest::newRow("surrounding space") << QStringLiteral(" 5") << false << 0;
    QTest::newRow("two signs") << QStringLiteral("--1") << false << 0;
    QTest::newRow("sign after prefix") << QStringLiteral("$-1") << false << 0;
    QTest::newRow("two prefixes") << QStringLiteral("0x$1") << false << 0;
    QTest::newRow("00x is no prefix") << QStringLiteral("00x10") << false << 0;
    QTest::newRow("hex digit without prefix") << QStringLiteral("1F") << false << 0;
    QTest::newRow("not hex after prefix") << QStringLiteral("$1G") << false << 0;
    QTest::newRow("decimal point") << QStringLiteral("1.0") << false << 0;
    QTest::newRow("exponent") << QStringLiteral("1e3") << false << 0;
    QTest::newRow("word true") << QStringLiteral("true") << false << 0;
    QTest::newRow("fullwidth digit") << U(u"\uFF11") << false << 0;
    QTest::newRow("Arabic-Indic digit") << U(u"\u0663") << false << 0;
}

void TestSettings::integer()
{
    QFETCH(QString, value);
    QFETCH(bool, readable);
    QFETCH(int, expected);
    const std::optional<qint32> parsed = ParseSettingsInteger(value);
    QCOMPARE(parsed.has_value(), readable);
    if (readable)
        QCOMPARE(*parsed, expected);
}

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
    QTest::newRow("-1 in hex gives 1") << QStringLiteral("$FFFFFFFF") << 1 << 1;
    QTest::newRow("out of 32 bits leaves the current value")
        << QStringLiteral("4294967296") << 10 << 5;
}

void TestSettings::numbersHeldInRange()
{
    QFETCH(QString, value);
    QFETCH(int, expected);
    QFETCH(int, expectedCount);
    const QByteArray file = "[General]\r\nPasswordLength=" + value.toUtf8() +
                            "\r\nNumberOfPasswords=" + value.toUtf8() + "\r\n";
    const TPasswordOptions read = Read(file);
    QCOMPARE(read.PasswordLength, expected);
    QCOMPARE(read.NumberOfPasswords, expectedCount);
}

void TestSettings::booleans_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("fromTrue");  // UseDigits, whose current value is true
    QTest::addColumn<bool>("fromFalse"); // UseCustomFormat, whose current value is false
    QTest::newRow("0") << QStringLiteral("0") << false << false;
    QTest::newRow("1") << QStringLiteral("1") << true << true;
    QTest::newRow("2") << QStringLiteral("2") << true << true;
    QTest::newRow("-1") << QStringLiteral("-1") << true << true;
    QTest::newRow("hex zero") << QStringLiteral("$0") << false << false;
    QTest::newRow("hex one") << QStringLiteral("0x1") << true << true;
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
    const TPasswordOptions read = Read("[General]\r\nUseDigits=" + value.toUtf8() +
                                       "\r\nUseCustomFormat=" + value.toUtf8() + "\r\n");
    QCOMPARE(read.UseDigits, fromTrue);
    QCOMPARE(read.UseCustomFormat, fromFalse);
}

void TestSettings::readingRules_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("codeSet"); // the locale's character set, for files without a mark
    QTest::addColumn<TPasswordOptions>("expected");
    const QByteArray utf8 = "UTF-8";
    const auto length20 = With([](auto& o) { o.PasswordLength = 20; });
    const auto length20count7 = With([](auto& o) {
        o.PasswordLength = 20;
        o.NumberOfPasswords = 7;
    });
    const auto chars = [](const QString& Text) {
        return With([=](auto& o) {
            o.CustomChars = Text;
            o.UseCustomChars = !Text.isEmpty();
        });
    };

    QTest::newRow("empty file") << QByteArray() << utf8 << Defaults;
    QTest::newRow("keys before the first section are ignored")
        << QByteArray("PasswordLength=20\r\n[General]\r\nNumberOfPasswords=7\r\n") << utf8
        << With([](auto& o) { o.NumberOfPasswords = 7; });
    QTest::newRow("another section is ignored")
        << QByteArray("[Other]\r\nPasswordLength=20\r\n") << utf8 << Defaults;
    QTest::newRow("a later section ends General")
        << QByteArray("[General]\r\nPasswordLength=20\r\n[Other]\r\nNumberOfPasswords=7\r\n")
        << utf8 << length20;
    QTest::newRow("only the last General section counts")
        << QByteArray("[General]\r\nPasswordLength=20\r\nNumberOfPasswords=7\r\n[Other]\r\n"
                      "UseDigits=0\r\n[General]\r\nPasswordLength=30\r\n")
        << utf8 << With([](auto& o) { o.PasswordLength = 30; });
    QTest::newRow("the later of two keys wins")
        << QByteArray("[General]\r\nPasswordLength=20\r\nPasswordLength=30\r\n") << utf8
        << With([](auto& o) { o.PasswordLength = 30; });
    QTest::newRow("the later key wins even when unreadable")
        << QByteArray("[General]\r\nPasswordLength=20\r\nPasswordLength=abc\r\n") << utf8
        << Defaults;
    QTest::newRow("section and key names in another case")
        << QByteArray("[gEnErAl]\r\npasswordLENGTH=20\r\nNUMBEROFPASSWORDS=7\r\n") << utf8
        << length20count7;
    QTest::newRow("section name trimmed inside the brackets")
        << QByteArray("[ \tGeneral ]\r\nPasswordLength=20\r\n") << utf8 << length20;
    QTest::newRow("General with something after is another section")
        << QByteArray("[General2]\r\nPasswordLength=20\r\n") << utf8 << Defaults;
    QTest::newRow("header line indented")
        << QByteArray("   [General]  \r\nPasswordLength=20\r\n") << utf8 << length20;
    QTest::newRow("header not closed opens nothing")
        << QByteArray("[General\r\nPasswordLength=20\r\n") << utf8 << Defaults;
    QTest::newRow("bracket text with more after it is a key line")
        << QByteArray("[General]\r\n[Other]x=1\r\nPasswordLength=20\r\n") << utf8 << length20;
    QTest::newRow("empty section name []")
        << QByteArray("[General]\r\nPasswordLength=20\r\n[]\r\nNumberOfPasswords=7\r\n") << utf8
        << length20;
    QTest::newRow("spaces and tabs around key, equals sign and value")
        << QByteArray("[General]\r\n  PasswordLength \t=  20  \r\n") << utf8 << length20;
    QTest::newRow("DEL is not trimmed")
        << QByteArray("[General]\r\nPasswordLength=20\x7F\r\n") << utf8 << Defaults;
    QTest::newRow("codes 1 to 32 trimmed")
        << QByteArray("[General]\r\n\x01\x1F PasswordLength\x02=\x03 20\x1F\r\n") << utf8
        << length20;
    QTest::newRow("comment lines")
        << QByteArray("[General]\r\n;PasswordLength=20\r\n  ; NumberOfPasswords=7\r\n") << utf8
        << Defaults;
    QTest::newRow("semicolon inside a value is kept")
        << QByteArray("[General]\r\nCustomChars=a;b\r\n") << utf8 << chars(QStringLiteral("a;b"));
    QTest::newRow("line without an equals sign")
        << QByteArray("[General]\r\nPasswordLength\r\nPasswordLength 20\r\n") << utf8 << Defaults;
    QTest::newRow("value holding equals signs") << QByteArray("[General]\r\nCustomChars===a=b=\r\n")
                                                << utf8 << chars(QStringLiteral("==a=b="));
    QTest::newRow("value trimmed, inner spaces kept")
        << QByteArray("[General]\r\nCustomChars=  a  b  \r\n") << utf8
        << chars(QStringLiteral("a  b"));
    QTest::newRow("empty key matches nothing")
        << QByteArray("[General]\r\n=20\r\n") << utf8 << Defaults;
    QTest::newRow("LF line ends") << QByteArray(
                                         "[General]\nPasswordLength=20\nNumberOfPasswords=7\n")
                                  << utf8 << length20count7;
    QTest::newRow("lone CR line ends")
        << QByteArray("[General]\rPasswordLength=20\rNumberOfPasswords=7\r") << utf8
        << length20count7;
    QTest::newRow("mixed line ends")
        << QByteArray("[General]\r\rPasswordLength=20\n\r\nNumberOfPasswords=7") << utf8
        << length20count7;
    QTest::newRow("no line break at the end")
        << QByteArray("[General]\r\nPasswordLength=20") << utf8 << length20;
    QTest::newRow("NUL ends the text")
        << "[General]\r\nPasswordLength=20\r\n" + Nul + "NumberOfPasswords=7\r\n"
        << utf8 << length20;
    QTest::newRow("NUL inside a value") << "[General]\r\nPasswordLength=2" + Nul + "0\r\n"
                                        << utf8 << With([](auto& o) { o.PasswordLength = 2; });

    const QString text =
        U(u"[General]\r\nPasswordLength=20\r\nCustomChars=\u00E9\u20AC\U0001F600\r\n");
    const auto unicodeChars = With([](auto& o) {
        o.PasswordLength = 20;
        o.CustomChars = U(u"\u00E9\u20AC\U0001F600");
        o.UseCustomChars = true;
    });
    QTest::newRow("UTF-8 mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8()
                                << QByteArray("US-ASCII") << unicodeChars;
    QTest::newRow("UTF-16 little-endian mark") << Utf16(text, false) << utf8 << unicodeChars;
    QTest::newRow("UTF-16 big-endian mark") << Utf16(text, true) << utf8 << unicodeChars;
    QTest::newRow("UTF-16, NUL ends the text")
        << Utf16(QStringLiteral("[General]\r\nPasswordLength=20\r\n") + QChar(0) +
                     QStringLiteral("NumberOfPasswords=7\r\n"),
                 false)
        << utf8 << length20;
    QTest::newRow("UTF-16, odd last byte left out")
        << Utf16(QStringLiteral("[General]\r\nPasswordLength=20"), true) + 'x' << utf8 << length20;
    QTest::newRow("UTF-16, lone surrogates read as U+FFFD")
        << Utf16(QStringLiteral("[General]\r\nCustomChars=") + QChar(0xD800) + QChar(0xD801) +
                     QChar(0xD802) + QChar(0xD803) + QStringLiteral("\r\n"),
                 false)
        << utf8 << chars(U(u"\uFFFD\uFFFD\uFFFD\uFFFD"));
    QTest::newRow("UTF-16, a pair stays, lone halves do not")
        << Utf16(QStringLiteral("[General]\r\nCustomChars=") + QChar(0xDE00) + QChar(0xD83D) +
                     QChar(0xDE00) + QChar(0xD83D) + QStringLiteral("\r\n"),
                 true)
        << utf8 << chars(U(u"\uFFFD\U0001F600\uFFFD"));
    QTest::newRow("UTF-8 mark, invalid sequence: nothing is read")
        << QByteArray("\xEF\xBB\xBF[General]\r\nPasswordLength=20\r\nCustomChars=\xC3(\r\n") << utf8
        << Defaults;
    QTest::newRow("UTF-8 mark, overlong NUL: nothing is read")
        << QByteArray("\xEF\xBB\xBF[General]\r\nPasswordLength=20\xC0\x80\r\n") << utf8 << Defaults;
    QTest::newRow("UTF-8 mark, encoded surrogate: nothing is read")
        << QByteArray("\xEF\xBB\xBF[General]\r\nPasswordLength=20\r\nCustomChars=\xED\xA0\x80")
        << utf8 << Defaults;
    QTest::newRow("no mark, UTF-8 locale") << text.toUtf8() << utf8 << unicodeChars;
    QTest::newRow("no mark, C locale") << QByteArray("[General]\r\nCustomChars=\xC3\xA9\r\n")
                                       << QByteArray("ANSI_X3.4-1968") << chars(U(u"\uFFFD\uFFFD"));
    QTest::newRow("no mark, Latin-1 locale") << QByteArray("[General]\r\nCustomChars=\xE9\r\n")
                                             << QByteArray("ISO-8859-1") << chars(U(u"\u00E9"));
    QTest::newRow("no mark, invalid UTF-8 in a UTF-8 locale is still read")
        << QByteArray("[General]\r\nPasswordLength=20\r\nCustomChars=\xFF\r\n") << utf8
        << With([](auto& o) {
               o.PasswordLength = 20;
               o.CustomChars = U(u"\uFFFD");
               o.UseCustomChars = true;
           });
    QTest::newRow("two UTF-8 marks: the second is part of the first line")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF[General]\r\nPasswordLength=20\r\n") << utf8
        << Defaults;
    QTest::newRow("two UTF-8 marks, then a line before the section")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF\r\n[General]\r\nPasswordLength=20\r\n") << utf8
        << length20;
    QTest::newRow("two UTF-16 marks: the second is part of the first line")
        << Utf16(QChar(0xFEFF) + QStringLiteral("[General]\r\nPasswordLength=20\r\n"), false)
        << utf8 << Defaults;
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

void TestSettings::customFlags_data()
{
    QTest::addColumn<TPasswordOptions>("start");
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<TPasswordOptions>("expected");

    QTest::newRow("custom characters without their flag switch it on")
        << Defaults << QByteArray("CustomChars=abc") << With([](auto& o) {
               o.CustomChars = QStringLiteral("abc");
               o.UseCustomChars = true;
           });
    QTest::newRow("a flag of 0 wins over the text")
        << Defaults << QByteArray("CustomChars=abc\r\nUseCustomChars=0")
        << With([](auto& o) { o.CustomChars = QStringLiteral("abc"); });
    QTest::newRow("the file's order of the two keys does not matter")
        << Defaults << QByteArray("UseCustomChars=0\r\nCustomChars=abc")
        << With([](auto& o) { o.CustomChars = QStringLiteral("abc"); });
    QTest::newRow("an unreadable flag follows the text")
        << Defaults << QByteArray("CustomChars=abc\r\nUseCustomChars=yes") << With([](auto& o) {
               o.CustomChars = QStringLiteral("abc");
               o.UseCustomChars = true;
           });
    QTest::newRow("flag on with no text") << Defaults << QByteArray("UseCustomChars=1")
                                          << With([](auto& o) { o.UseCustomChars = true; });
    QTest::newRow("an emptied text switches the flag off") << With([](auto& o) {
        o.CustomChars = QStringLiteral("xyz");
        o.UseCustomChars = true;
    }) << QByteArray("CustomChars=") << Defaults;
    QTest::newRow("the same text leaves the flag as it was")
        << With([](auto& o) { o.CustomChars = QStringLiteral("abc"); })
        << QByteArray("CustomChars=abc")
        << With([](auto& o) { o.CustomChars = QStringLiteral("abc"); });
    QTest::newRow("no text key leaves the flag as it was")
        << With([](auto& o) { o.UseCustomChars = true; }) << QByteArray("PasswordLength=12")
        << With([](auto& o) {
               o.UseCustomChars = true;
               o.PasswordLength = 12;
           });
    QTest::newRow("a format without its flag leaves the flag off")
        << Defaults << QByteArray("CustomFormat=4-*-4")
        << With([](auto& o) { o.CustomFormat = QStringLiteral("4-*-4"); });
    QTest::newRow("a format with its flag")
        << Defaults << QByteArray("CustomFormat=4-*-4\r\nUseCustomFormat=1") << With([](auto& o) {
               o.CustomFormat = QStringLiteral("4-*-4");
               o.UseCustomFormat = true;
           });
    QTest::newRow("an emptied format leaves its flag on") << With([](auto& o) {
        o.CustomFormat = QStringLiteral("2-*-*-2");
        o.UseCustomFormat = true;
    }) << QByteArray("CustomFormat=") << With([](auto& o) { o.UseCustomFormat = true; });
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
    const TPasswordOptions current = With([](auto& o) {
        o.PasswordLength = 77;
        o.NumberOfPasswords = 3;
        o.UseLowerLetters = false;
        o.UseDigits = false;
        o.NoSimilarChars = false;
        o.CustomChars = QStringLiteral("#");
        o.UseCustomFormat = true;
        o.CustomFormat = QStringLiteral("{8-4-4-4-12}");
    });
    QCOMPARE(Read("[General]\r\nUseDigits=abc\r\n", current), current);
    // The record does not clamp; reading does, a missing key included.
    TPasswordOptions outOfRange = current;
    outOfRange.PasswordLength = 5000;
    outOfRange.NumberOfPasswords = 0;
    const TPasswordOptions read = Read(QByteArray(), outOfRange);
    QCOMPARE(read.PasswordLength, 1000);
    QCOMPARE(read.NumberOfPasswords, 1);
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
    const TPasswordOptions options = Read(file);
    QCOMPARE(options.CustomChars, U(u"\uFFFD\uFFFD\uFFFD\uFFFD"));

    const std::optional<TPasswordStrength> strength = PasswordStrength(options);
    QVERIFY(strength.has_value());
    QCOMPARE(strength->Characters, std::int64_t(4));
    QCOMPARE(strength->Bits, 0.0); // one character, however often it is in the pool

    TTextTarget target;
    bool ascii = true;
    QCOMPARE(GeneratePasswords(options, target, ascii), TGenerateResult::Generated);
    QVERIFY(!ascii);
    const QString password(12, QChar::ReplacementCharacter);
    QCOMPARE(target.Text(), QStringList(5, password).join(QStringLiteral("\r\n")));
    QCOMPARE(EncodeText(target.Text(), TTextEncoding::Utf8),
             QStringList(5, password).join(QStringLiteral("\r\n")).toUtf8());

    const QByteArray saved = SettingsFileContent(options);
    QVERIFY(saved.contains("\r\nCustomChars=\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\r\n"));
    QCOMPARE(Read(saved), options);
}

void TestSettings::savedBytes_data()
{
    QTest::addColumn<TPasswordOptions>("options");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("defaults") << Defaults << DefaultSettingsFile;
    QTest::newRow("every value changed")
        << With([](auto& o) {
               o.PasswordLength = 1000;
               o.NumberOfPasswords = 1;
               o.UseLowerLetters = false;
               o.UseUpperLetters = false;
               o.UseDigits = false;
               o.DoubleDigitProbability = false;
               o.NoSimilarChars = false;
               o.UseCustomChars = true;
               o.CustomChars = U(u" a=b;\u00E9\U0001F600 ");
               o.UseCustomFormat = true;
               o.CustomFormat = QStringLiteral("{8-4-4-4-12}");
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
    QTest::newRow("numbers written as held, negative included")
        << With([](auto& o) {
               o.PasswordLength = -5;
               o.NumberOfPasswords = 2147483647;
           })
        << QByteArray(DefaultSettingsFile)
               .replace("PasswordLength=10", "PasswordLength=-5")
               .replace("NumberOfPasswords=5", "NumberOfPasswords=2147483647");
    QTest::newRow("line breaks in the texts are dropped")
        << With([](auto& o) {
               o.CustomChars = QStringLiteral("a\r\nb\rc\nd");
               o.CustomFormat = QStringLiteral("\n4-*-4\r\n[General]\r");
           })
        << QByteArray(DefaultSettingsFile)
               .replace("\nCustomChars=", "\nCustomChars=abcd")
               .replace("\nCustomFormat=", "\nCustomFormat=4-*-4[General]");
    QTest::newRow("a NUL in a text is dropped") << With([](auto& o) {
        o.CustomChars = QStringLiteral("x") + QChar(0) + QStringLiteral("y");
    }) << QByteArray(DefaultSettingsFile).replace("\nCustomChars=", "\nCustomChars=xy");
    QTest::newRow("a lone surrogate becomes U+FFFD, so the file stays valid UTF-8")
        << With([](auto& o) { o.CustomChars = QStringLiteral("a") + QChar(char16_t(0xDC00)); })
        << QByteArray(DefaultSettingsFile).replace("\nCustomChars=", "\nCustomChars=a\xEF\xBF\xBD");
}

void TestSettings::savedBytes()
{
    QFETCH(TPasswordOptions, options);
    QFETCH(QByteArray, expected);
    QCOMPARE(SettingsFileContent(options), expected);
    const QString path = SettingsPath();
    SaveSettingsFile(path, options);
    QCOMPARE(ReadAll(path), expected);
}

void TestSettings::roundTrip_data()
{
    QTest::addColumn<TPasswordOptions>("options");
    QTest::addColumn<TPasswordOptions>("expected");
    QTest::newRow("defaults") << Defaults << Defaults;
    const TPasswordOptions changed = With([](auto& o) {
        o.PasswordLength = 1;
        o.NumberOfPasswords = 1000;
        o.UseUpperLetters = false;
        o.DoubleDigitProbability = false;
        o.UseCustomChars = false;
        o.CustomChars = U(u"[x]=;\u00E9\U0001F600 inner");
        o.UseCustomFormat = true;
        o.CustomFormat = QStringLiteral("2-*-*-2");
    });
    QTest::newRow("every kind of value") << changed << changed;
    QTest::newRow("flag on, text empty") << With([](auto& o) { o.UseCustomChars = true; })
                                         << With([](auto& o) { o.UseCustomChars = true; });
    QTest::newRow("text and format begin with a semicolon or bracket") << With([](auto& o) {
        o.CustomChars = QStringLiteral(";abc");
        o.CustomFormat = QStringLiteral("[General]");
    }) << With([](auto& o) {
        o.CustomChars = QStringLiteral(";abc");
        o.CustomFormat = QStringLiteral("[General]");
    });
    QTest::newRow("a text with line breaks splits into no keys") << With([](auto& o) {
        o.CustomChars = QStringLiteral("ab\r\nPasswordLength=3\r\n[Other]\r\n");
        o.UseCustomChars = true;
        o.CustomFormat = QStringLiteral("2-*\n-2");
        o.UseCustomFormat = true;
    }) << With([](auto& o) {
        o.CustomChars = QStringLiteral("abPasswordLength=3[Other]");
        o.UseCustomChars = true;
        o.CustomFormat = QStringLiteral("2-*-2");
        o.UseCustomFormat = true;
    });
    QTest::newRow("outer spaces are written but not read back") << With([](auto& o) {
        o.CustomChars = QStringLiteral("  a b  ");
        o.UseCustomChars = true;
    }) << With([](auto& o) {
        o.CustomChars = QStringLiteral("a b");
        o.UseCustomChars = true;
    });
}

void TestSettings::roundTrip()
{
    QFETCH(TPasswordOptions, options);
    QFETCH(TPasswordOptions, expected);
    const QString path = SettingsPath();
    SaveSettingsFile(path, options);
    TPasswordOptions read;
    LoadSettingsFile(path, read);
    QCOMPARE(read, expected);
}

void TestSettings::loadMissingFile()
{
    TPasswordOptions read;
    LoadSettingsFile(SettingsPath(), read);
    QCOMPARE(read, Defaults);
    // A path through a regular file holds no file either.
    QVERIFY(WriteAll(FDir->filePath(QStringLiteral("plain")), "x"));
    LoadSettingsFile(FDir->filePath(QStringLiteral("plain/kestrix.ini")), read);
    QCOMPARE(read, Defaults);
}

void TestSettings::loadDirectory()
{
    const QString path = SettingsPath();
    QVERIFY(QDir().mkdir(path));
    TPasswordOptions read;
    read.PasswordLength = 33;
    QCOMPARE(QString::fromUtf8(ChildProcess::Outcome([&] { LoadSettingsFile(path, read); })),
             QStringLiteral("EFOpenError: Cannot open file \"%1\". Is a directory").arg(path));
    QCOMPARE(read.PasswordLength, 33);
}

void TestSettings::loadUnreadableFile()
{
    const QString path = SettingsPath();
    QVERIFY(WriteAll(path, "[General]\r\nPasswordLength=20\r\n"));
    QVERIFY(ChangeMode(path, 0000));
    const QByteArray outcome = ChildProcess::OutcomeAsUnprivileged([&] {
        TPasswordOptions read;
        LoadSettingsFile(path, read);
    });
    QCOMPARE(QString::fromUtf8(outcome),
             QStringLiteral("EFOpenError: Cannot open file \"%1\". Permission denied").arg(path));
}

void TestSettings::loadTooLargeForMemory()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer cannot run under a small address-space limit");
#endif
    // Reading a file larger than the memory left runs out of memory, which
    // start-up shows as "Out of memory"; the file must not stay open.
    const QString path = SettingsPath();
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(qint64(48) << 20));
    }
    const ChildProcess::TResult result =
        ChildProcess::Run({.AddressSpaceHeadroom = rlim_t(16) << 20}, [&] {
            const qsizetype before = OpenDescriptors().size();
            QByteArray outcome = "OK";
            try {
                TPasswordOptions read;
                LoadSettingsFile(path, read);
            } catch (const std::exception& error) {
                const TErrorReport report = ErrorReportOf(error);
                outcome = (report.TypeName + QStringLiteral(": ") + report.Message).toUtf8();
            }
            return outcome + ", descriptors left open: " +
                   QByteArray::number(OpenDescriptors().size() - before);
        });
    QVERIFY2(result.Exited && result.Status == 0, result.Output.constData());
    QCOMPARE(result.Output, QByteArray("EOutOfMemory: Out of memory, descriptors left open: 0"));
}

void TestSettings::loadSizeLimit_data()
{
    QTest::addColumn<QString>("linkTo"); // the settings path is a link to it; empty: a file
    QTest::addColumn<qint64>("size");    // of the file (all NUL bytes)
    QTest::addColumn<bool>("tooLarge");
    const qint64 limit = qint64(64) << 20;
    QTest::newRow("link to /dev/zero") << QStringLiteral("/dev/zero") << qint64(0) << true;
    QTest::newRow("one byte over 64 MiB") << QString() << limit + 1 << true;
    QTest::newRow("64 MiB is read") << QString() << limit << false;
}

void TestSettings::loadSizeLimit()
{
    QFETCH(QString, linkTo);
    QFETCH(qint64, size);
    QFETCH(bool, tooLarge);
    const QString path = SettingsPath();
    if (linkTo.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(size));
    } else {
        QVERIFY2(QFile::exists(linkTo), qPrintable(linkTo));
        QVERIFY(QFile::link(linkTo, path));
    }
    // Under a limit of the address space, so that a file read without end
    // fails at once instead of taking the machine's memory.
    ChildProcess::TOptions options;
#if !defined(__SANITIZE_ADDRESS__)
    options.AddressSpaceHeadroom = rlim_t(1) << 30;
#endif
    const ChildProcess::TResult result = ChildProcess::Run(options, [&] {
        return ChildProcess::Outcome([&] {
            TPasswordOptions read;
            read.PasswordLength = 33;
            LoadSettingsFile(path, read);
        });
    });
    QVERIFY(result.Exited);
    QCOMPARE(QString::fromUtf8(result.Output),
             tooLarge
                 ? QStringLiteral("EFOpenError: Cannot open file \"%1\". File too large").arg(path)
                 : QStringLiteral("OK"));
}

void TestSettings::loadAndSaveThroughSettingsFileName()
{
    const QString path = SettingsPath();
    SetSettingsFileNameForTesting(path);
    QCOMPARE(GetSettingsFileName(), path);
    const TPasswordOptions options = With([](auto& o) {
        o.PasswordLength = 16;
        o.CustomChars = QStringLiteral("!?");
        o.UseCustomChars = true;
    });
    SaveSettings(options);
    QCOMPARE(ReadAll(path), SettingsFileContent(options));
    TPasswordOptions read;
    LoadSettings(read);
    QCOMPARE(read, options);
}

void TestSettings::loadAndSaveNameNotValidUtf8()
{
    // The settings file beside an executable in a folder whose name is not
    // UTF-8: the bytes of the path name it exactly.
    const QByteArray root = QFile::encodeName(FDir->path());
    const QByteArray folder = root + "/tools-\xff\xe9";
    const QByteArray path = folder + "/kestrix.ini";
    const TAtScopeExit removeFolder([&] {
        ::unlink(path.constData());
        ::rmdir(folder.constData());
    });
    QCOMPARE(::mkdir(folder.constData(), 0755), 0);
    const TNativeFileName name = TNativeFileName::FromBytes(path);
    const TPasswordOptions options = With([](auto& o) { o.PasswordLength = 17; });
    SaveSettingsFile(name, options);
    QCOMPARE(NativeEntries(folder), QList<QByteArray>{"kestrix.ini"});
    TPasswordOptions read;
    LoadSettingsFile(name, read);
    QCOMPARE(read, options);
}

void TestSettings::saveReplacesWholeFile()
{
    const QString path = SettingsPath();
    QVERIFY(WriteAll(path, Utf16(QStringLiteral("; comment\r\n[Other]\r\nKey=Value\r\n[General]\r\n"
                                                "PasswordLength=20\r\nExtra=1\r\n") +
                                     QString(2000, u'x'),
                                 false)));
    SaveSettingsFile(path, Defaults);
    QCOMPARE(ReadAll(path), DefaultSettingsFile);
    QCOMPARE(Entries(FDir->path()), QStringList{QStringLiteral("kestrix.ini")});
}

void TestSettings::saveModes_data()
{
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("existingMode"); // -1: no file before
    QTest::addColumn<int>("expected");
    QTest::newRow("new file, umask 022") << 022 << -1 << 0644;
    QTest::newRow("new file, umask 077") << 077 << -1 << 0600;
    QTest::newRow("new file, umask 002") << 002 << -1 << 0664;
    QTest::newRow("existing 0640 kept") << 022 << 0640 << 0640;
    QTest::newRow("existing 0606 kept under umask 077") << 077 << 0606 << 0606;
}

void TestSettings::saveModes()
{
    QFETCH(int, umask);
    QFETCH(int, existingMode);
    QFETCH(int, expected);
    const QString path = SettingsPath();
    if (existingMode >= 0) {
        QVERIFY(WriteAll(path, "old"));
        QVERIFY(ChangeMode(path, mode_t(existingMode)));
    }
    const TScopedUmask mask{mode_t(umask)};
    SaveSettingsFile(path, Defaults);
    QCOMPARE(ModeOf(path), mode_t(expected));
    QCOMPARE(ReadAll(path), DefaultSettingsFile);
}

void TestSettings::saveKeepsOwnerOfOthersFile()
{
    // Unlike a password list, the settings file of another user (root closing
    // the window of a user's copy) stays that user's, or the user could no
    // longer write it.
    if (::geteuid() != 0)
        QSKIP("only root can give a file to another user");
    const QString path = SettingsPath();
    QVERIFY(WriteAll(path, "old"));
    QCOMPARE(::chown(QFile::encodeName(path).constData(), ChildProcess::UnprivilegedId,
                     ChildProcess::UnprivilegedId),
             0);
    QVERIFY(ChangeMode(path, 0640));
    SaveSettingsFile(path, Defaults);
    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    QCOMPARE(info.st_uid, ChildProcess::UnprivilegedId);
    QCOMPARE(info.st_gid, ChildProcess::UnprivilegedId);
    QCOMPARE(info.st_mode & 07777, mode_t(0640));
    QCOMPARE(ReadAll(path), DefaultSettingsFile);
}

void TestSettings::saveFollowsSymbolicLink()
{
    QVERIFY(QDir(FDir->path()).mkdir(QStringLiteral("real")));
    const QString target = SettingsPath(QStringLiteral("real"));
    QVERIFY(WriteAll(target, "old"));
    const QString link = SettingsPath();
    QVERIFY(QFile::link(target, link));
    SaveSettingsFile(link, Defaults);
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(ReadAll(target), DefaultSettingsFile);
    QCOMPARE(Entries(FDir->filePath(QStringLiteral("real"))),
             QStringList{QStringLiteral("kestrix.ini")});
}

void TestSettings::saveReadOnlyFile()
{
    // The folder may be written, the file may not: a rename could replace it,
    // but a read-only settings file is refused.
    const QString folder = FDir->filePath(QStringLiteral("app"));
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(ChildProcess::GiveToUnprivileged(folder));
    const QString path = SettingsPath(QStringLiteral("app"));
    const QByteArray old = "[General]\r\nPasswordLength=20\r\n";
    QVERIFY(WriteAll(path, old));
    QVERIFY(ChildProcess::GiveToUnprivileged(path));
    QVERIFY(ChangeMode(path, 0444));
    const QByteArray outcome =
        ChildProcess::OutcomeAsUnprivileged([&] { SaveSettingsFile(path, Defaults); });
    QCOMPARE(
        QString::fromUtf8(outcome),
        QStringLiteral("EFCreateError: Cannot create file \"%1\". Permission denied").arg(path));
    QCOMPARE(ReadAll(path), old);
    QCOMPARE(ModeOf(path), mode_t(0444));
    QCOMPARE(Entries(folder), QStringList{QStringLiteral("kestrix.ini")});
}

void TestSettings::saveReadOnlyFileForEveryUser_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("refused");
    QTest::newRow("0444 is refused") << 0444 << true;
    QTest::newRow("0400 is refused") << 0400 << true;
    QTest::newRow("0000 is refused") << 0000 << true;
    QTest::newRow("0644 is written") << 0644 << false;
}

void TestSettings::saveReadOnlyFileForEveryUser()
{
    // Run as whoever runs the tests, root included: root may write any file,
    // but a settings file without a write bit is read-only all the same.
    QFETCH(int, mode);
    QFETCH(bool, refused);
    const QString path = SettingsPath();
    const QByteArray old = "[General]\r\nPasswordLength=20\r\n";
    QVERIFY(WriteAll(path, old));
    QVERIFY(ChangeMode(path, mode_t(mode)));
    const QString outcome =
        QString::fromUtf8(ChildProcess::Outcome([&] { SaveSettingsFile(path, Defaults); }));
    QCOMPARE(ModeOf(path), mode_t(mode));
    QCOMPARE(Entries(FDir->path()), QStringList{QStringLiteral("kestrix.ini")});
    QVERIFY(ChangeMode(path, 0644)); // for reading back as any user
    if (refused) {
        QCOMPARE(outcome,
                 QStringLiteral("EFCreateError: Cannot create file \"%1\". Permission denied")
                     .arg(path));
        QCOMPARE(ReadAll(path), old);
    } else {
        QCOMPARE(outcome, QStringLiteral("OK"));
        QCOMPARE(ReadAll(path), DefaultSettingsFile);
    }
}

void TestSettings::saveFolderNotWritable()
{
    const QString folder = FDir->filePath(QStringLiteral("app"));
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(ChangeMode(folder, 0555));
    const QString path = SettingsPath(QStringLiteral("app"));
    const QByteArray outcome =
        ChildProcess::OutcomeAsUnprivileged([&] { SaveSettingsFile(path, Defaults); });
    // The message names the settings file, not the file that would have gone beside it.
    QCOMPARE(
        QString::fromUtf8(outcome),
        QStringLiteral("EFCreateError: Cannot create file \"%1\". Permission denied").arg(path));
    QCOMPARE(Entries(folder), QStringList());
}

void TestSettings::saveFolderNotWritableFileWritable()
{
    // A settings file made writable in a folder that is not (a copy in
    // /usr/local/bin): written over, a full disk or a kill would leave it
    // cut off, so it is refused before any of it is touched.
    if (!ChildProcess::DropsPrivileges())
        QSKIP("the writer must be another user than the folder's owner, which needs root");
    const QString folder = FDir->filePath(QStringLiteral("app"));
    QVERIFY(QDir().mkdir(folder));
    const QString path = SettingsPath(QStringLiteral("app"));
    const QByteArray old = WrittenSettings({{"PasswordLength", "20"}});
    QVERIFY(WriteAll(path, old));
    QVERIFY(ChangeMode(path, 0666));
    QVERIFY(ChangeMode(folder, 0555));
    const QByteArray outcome =
        ChildProcess::OutcomeAsUnprivileged([&] { SaveSettingsFile(path, Defaults); });
    QVERIFY(ChangeMode(folder, 0755));
    QCOMPARE(QString::fromUtf8(outcome),
             QStringLiteral("EFCreateError: Cannot replace file \"%1\" safely: no new file can be "
                            "created in its folder (Permission denied), and writing over the "
                            "file itself could leave it damaged. The file is left as it was; use "
                            "a folder in which you may create files")
                 .arg(path));
    QCOMPARE(ReadAll(path), old);
    QCOMPARE(ModeOf(path), mode_t(0666));
    QCOMPARE(Entries(folder), QStringList{QStringLiteral("kestrix.ini")});
}

void TestSettings::readWaitsForWriterInPlace()
{
    // Another instance writing the file in place holds it exclusively; a
    // reader waits for the whole file instead of reading half of it.
    const QString path = SettingsPath();
    QVERIFY(WriteAll(path, DefaultSettingsFile));
    const QByteArray written =
        WrittenSettings({{"PasswordLength", "30"}, {"CustomFormat", "4-*-4"}});
    TFileDescriptor writer(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC));
    QVERIFY(writer.IsOpen());
    QCOMPARE(::flock(writer.Get(), LOCK_EX), 0);
    const QByteArray half = written.left(written.size() / 2);
    QCOMPARE(::pwrite(writer.Get(), half.constData(), size_t(half.size()), 0), half.size());

    TPasswordOptions read;
    std::thread reader([&] { LoadSettingsFile(path, read); });
    const bool waited = WaitForBlockedLock(InodeOf(path));
    const QByteArray rest = written.mid(half.size());
    const bool finished =
        ::pwrite(writer.Get(), rest.constData(), size_t(rest.size()), half.size()) == rest.size();
    writer = TFileDescriptor();
    reader.join();

    QVERIFY(finished);
    QVERIFY2(waited, "the reader did not wait for the writer's lock");
    QCOMPARE(read, With([](auto& o) {
                 o.PasswordLength = 30;
                 o.CustomFormat = QStringLiteral("4-*-4");
             }));
}

void TestSettings::saveMissingFolder()
{
    const QString path = SettingsPath(QStringLiteral("nowhere"));
    QCOMPARE(QString::fromUtf8(ChildProcess::Outcome([&] { SaveSettingsFile(path, Defaults); })),
             QStringLiteral("EFCreateError: Cannot create file \"%1\". No such file or directory")
                 .arg(path));
}

void TestSettings::saveOverDirectory()
{
    const QString path = SettingsPath();
    QVERIFY(QDir().mkdir(path));
    QCOMPARE(QString::fromUtf8(ChildProcess::Outcome([&] { SaveSettingsFile(path, Defaults); })),
             QStringLiteral("EFCreateError: Cannot create file \"%1\". Is a directory").arg(path));
    QVERIFY(QFileInfo(path).isDir());
    QCOMPARE(Entries(FDir->path()), QStringList{QStringLiteral("kestrix.ini")});
}

void TestSettings::saveDiskFull()
{
    // A file size limit below the content's size makes the write stop part
    // way, as a full disk does; the old file must survive whole.
    const QString path = SettingsPath();
    const QByteArray old = "[General]\r\nPasswordLength=20\r\n";
    QVERIFY(WriteAll(path, old));
    const ChildProcess::TResult result = ChildProcess::Run({.FileSizeLimit = 64}, [&] {
        return ChildProcess::Outcome([&] { SaveSettingsFile(path, Defaults); });
    });
    QVERIFY(result.Exited);
    QCOMPARE(QString::fromUtf8(result.Output),
             QStringLiteral("EWriteError: Stream write error: \"%1\": File too large").arg(path));
    QCOMPARE(ReadAll(path), old);
    QCOMPARE(Entries(FDir->path()), QStringList{QStringLiteral("kestrix.ini")});
}

void TestSettings::saveToDevice()
{
    // A device is written into, never renamed over.
    QVERIFY2(QFile::exists(QStringLiteral("/dev/full")), "this test needs /dev/full");
    const QString link = SettingsPath();
    QVERIFY(QFile::link(QStringLiteral("/dev/full"), link));
    QCOMPARE(QString::fromUtf8(ChildProcess::Outcome([&] { SaveSettingsFile(link, Defaults); })),
             QStringLiteral("EWriteError: Stream write error: \"%1\": No space left on device")
                 .arg(link));
    struct stat st;
    QCOMPARE(::stat("/dev/full", &st), 0);
    QVERIFY(S_ISCHR(st.st_mode));
    QVERIFY(QFileInfo(link).isSymLink());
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
    const QString path = SettingsPath();
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    TFileDescriptor readEnd;
    if (reader) {
        readEnd = TFileDescriptor(
            ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        QVERIFY(readEnd.IsOpen());
    }
    // In a child that a hang cannot keep: the alarm ends it.
    const ChildProcess::TResult result = ChildProcess::Run({}, [&] {
        ::alarm(20);
        return ChildProcess::Outcome([&] { SaveSettingsFile(path, Defaults); });
    });
    QVERIFY2(result.Exited, "the write hung");
    if (reader) {
        QCOMPARE(result.Output, QByteArray("OK"));
        QByteArray written(4096, Qt::Uninitialized);
        const ssize_t got = ::read(readEnd.Get(), written.data(), size_t(written.size()));
        written.truncate(got > 0 ? got : 0);
        QCOMPARE(written, DefaultSettingsFile);
    } else {
        QCOMPARE(
            QString::fromUtf8(result.Output),
            QStringLiteral("EFCreateError: Cannot create file \"%1\". No such device or address")
                .arg(path));
    }
    struct stat info;
    QCOMPARE(::lstat(QFile::encodeName(path).constData(), &info), 0);
    QVERIFY(S_ISFIFO(info.st_mode));
    QCOMPARE(Entries(FDir->path()), QStringList{QStringLiteral("kestrix.ini")});
}

QTEST_APPLESS_MAIN(TestSettings)
#include "tst_settings.moc"
