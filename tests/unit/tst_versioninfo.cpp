// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/VersionTesting.h"
#include "versioninfo/MyVersionInfo.h"

#include "KestrixBuildConfig.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Checks that a four-number version is read from a note inside ELF files and turned into display
// text. The input is real executables, files that hold no such note, shortened copies of this
// binary, and small ELF images that BuildElf makes from a TElfFixture. Failing reads start from
// the value below, so they must be seen to reset the result to zero. Order matters: initTestCase
// loads the binary that the shortened copies come from, and the application's own version is read
// before versionString replaces it for the rest of the run.
const TFileVersion Garbage{7, 7, 7, 7};

// A small ELF file written byte by byte, so that each case can break exactly
// one thing. The note goes into a note section and a note segment that cover
// the same bytes; either table can be left out.
struct TElfFixture
{
    bool Is64 = true;
    bool BigEndian = false;
    bool Sections = true;
    bool Segments = true;
    // Used for the padding inside the note and also written to both tables, where a reader can
    // learn it.
    quint64 Alignment = 4;
    QByteArray NotesBefore; // complete notes laid out before ours
    // Written to the note header as it stands, independently of the length of Name, so a case can
    // declare a size that does not match the bytes. DescSize works the same way with Desc.
    quint32 NameSize = 8;
    quint32 DescSize = 8;
    quint32 Type = 1;
    // Eight bytes with the terminating zero, which the note format counts in the name size. The
    // length is explicit because the array would otherwise stop before that zero.
    QByteArray Name = QByteArray("Kestrix\0", 8);
    // Four 16-bit numbers, written in the byte order of the file: 8 bytes, matching DescSize.
    QList<quint16> Desc{1, 2, 3, 4};
    qint64 RegionSizeDelta = 0; // added to the size in both tables
    // Left unset, this and the optionals below take the value BuildElf works out. A set value
    // changes what the headers claim, while the bytes stay where they are.
    std::optional<quint64> RegionOffset;
    std::optional<quint64> ShOffset;
    std::optional<quint16> ShEntrySize;
    std::optional<quint64> PhOffset;
};

// Collects bytes and writes integers in the byte order chosen at construction, whatever the order
// of the machine running the test.
class TBytes
{
public:
    explicit TBytes(bool BigEndian) : FBigEndian(BigEndian) {}

    void U8(quint8 V) { FData.append(char(V)); }
    void U16(quint16 V) { Put(V, 2); }
    void U32(quint32 V) { Put(V, 4); }
    void U64(quint64 V) { Put(V, 8); }
    void Raw(const QByteArray& B) { FData.append(B); }
    // Pads relative to the start of this buffer, so a part built in its own buffer stays aligned
    // only if it is later placed at a multiple of Alignment. Alignment must not be zero.
    void PadTo(qsizetype Alignment)
    {
        while (FData.size() % Alignment != 0)
            FData.append('\0');
    }
    qsizetype Size() const { return FData.size(); }
    const QByteArray& Data() const { return FData; }

private:
    void Put(quint64 V, int Bytes)
    {
        for (int I = 0; I < Bytes; ++I) {
            // For 0x0102 in two bytes, big-endian shifts by 8 and then 0, giving 01 02;
            // little-endian shifts by 0 and then 8, giving 02 01.
            const int Shift = 8 * (FBigEndian ? Bytes - 1 - I : I);
            FData.append(char((V >> Shift) & 0xff));
        }
    }

    bool FBigEndian;
    QByteArray FData;
};

// One note laid out as a linker does: name and description each padded to Alignment.
QByteArray Note(bool BigEndian, quint64 Alignment, quint32 NameSize, quint32 DescSize, quint32 Type,
                const QByteArray& Name, const QByteArray& Desc)
{
    // The header is three 32-bit numbers, 12 bytes in both ELF classes. With the default fixture
    // the note is 12 + 8 + 8 = 28 bytes.
    TBytes B(BigEndian);
    B.U32(NameSize);
    B.U32(DescSize);
    B.U32(Type);
    B.Raw(Name);
    // With alignment 8 the name of our note ends at 20 and the description starts at 24; with
    // alignment 4 it starts at 20 directly.
    B.PadTo(qsizetype(Alignment));
    B.Raw(Desc);
    B.PadTo(qsizetype(Alignment));
    return B.Data();
}

// Lays out the ELF header, one program header if wanted, the notes, and a section table of two
// entries if wanted. The header comes first but holds offsets of later parts, so these are worked
// out in advance.
QByteArray BuildElf(const TElfFixture& F)
{
    // Sizes fixed by the ELF format for its 64-bit and 32-bit classes.
    const quint16 EhSize = F.Is64 ? 64 : 52;
    const quint16 PhEntrySize = F.Is64 ? 56 : 32;
    const quint16 ShEntrySize = F.Is64 ? 64 : 40;

    TBytes DescBytes(F.BigEndian);
    for (quint16 V : F.Desc)
        DescBytes.U16(V);
    const QByteArray Notes = F.NotesBefore + Note(F.BigEndian, F.Alignment, F.NameSize, F.DescSize,
                                                  F.Type, F.Name, DescBytes.Data());

    const quint64 PhOffset = EhSize;
    quint64 NotesOffset = PhOffset + (F.Segments ? PhEntrySize : 0);
    // Rounds up to a multiple of 8, so that notes aligned to 4 or 8 both fit. In the 64-bit case
    // 64 + 56 = 120 stays; in the 32-bit case 52 + 32 = 84 becomes 88.
    NotesOffset = (NotesOffset + 7) & ~quint64(7);
    const quint64 ShOffset = (NotesOffset + quint64(Notes.size()) + 7) & ~quint64(7);
    const quint64 RegionOffset = F.RegionOffset.value_or(NotesOffset);
    // The sum is signed so that a negative delta works: 28 bytes with -4 gives 24.
    const quint64 RegionSize = quint64(qint64(Notes.size()) + F.RegionSizeDelta);

    TBytes B(F.BigEndian);
    // Addresses, offsets and some sizes are 8 bytes wide in 64-bit files and 4 in 32-bit ones. The
    // 32-bit form drops the upper half of V.
    const auto Word = [&](quint64 V) { F.Is64 ? B.U64(V) : B.U32(quint32(V)); };
    // Split because "E" is a hexadecimal digit and would join the escape before it.
    B.Raw("\x7f"
          "ELF");
    B.U8(F.Is64 ? 2 : 1);
    B.U8(F.BigEndian ? 2 : 1);
    B.U8(1);
    // The identification bytes fill 16 bytes; the fields after them are the first to follow the
    // chosen byte order.
    B.PadTo(16);
    B.U16(2);               // e_type: executable
    B.U16(F.Is64 ? 62 : 3); // e_machine
    B.U32(1);               // e_version
    Word(0);                // e_entry
    // A table that is left out has both offset 0 here and count 0 below.
    Word(F.Segments ? F.PhOffset.value_or(PhOffset) : 0);
    Word(F.Sections ? F.ShOffset.value_or(ShOffset) : 0);
    B.U32(0); // e_flags
    B.U16(EhSize);
    B.U16(PhEntrySize);
    B.U16(F.Segments ? 1 : 0);
    // The override reaches the header alone; the entries further down are still written at their
    // real size.
    B.U16(F.ShEntrySize.value_or(ShEntrySize));
    B.U16(F.Sections ? 2 : 0);
    B.U16(0); // e_shstrndx
    if (F.Segments) {
        B.U32(4); // PT_NOTE
        // The two classes order the fields differently: the flags come second in a 64-bit program
        // header but next to last in a 32-bit one.
        if (F.Is64) {
            B.U32(4); // p_flags
            B.U64(RegionOffset);
            B.U64(0);
            B.U64(0);
            B.U64(RegionSize);
            B.U64(RegionSize);
            B.U64(F.Alignment);
        } else {
            B.U32(quint32(RegionOffset));
            B.U32(0);
            B.U32(0);
            B.U32(quint32(RegionSize));
            B.U32(quint32(RegionSize));
            B.U32(4);
            B.U32(quint32(F.Alignment));
        }
    }
    // This padding and the one after the notes must match the rounding of NotesOffset and ShOffset
    // above, or the headers point to the wrong bytes.
    B.PadTo(8);
    B.Raw(Notes);
    B.PadTo(8);
    if (F.Sections) {
        // Entry 0 of a section table is reserved and all zero, so the note section is entry 1 and
        // the count in the header is 2.
        for (int I = 0; I < ShEntrySize; ++I) // the null section
            B.U8(0);
        B.U32(1); // sh_name
        B.U32(7); // SHT_NOTE
        Word(2);  // sh_flags: allocated
        Word(0);  // sh_addr
        Word(RegionOffset);
        Word(RegionSize);
        B.U32(0); // sh_link
        B.U32(0); // sh_info
        Word(F.Alignment);
        Word(0); // sh_entsize
    }
    return B.Data();
}

// A file that cannot be opened gives an empty array, the same as an empty file, so the caller has
// to check the size.
QByteArray ReadWhole(const QString& FileName)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        return {};
    return File.readAll();
}

} // namespace

// The declared order is the run order. Nothing after versionString asks for the application's own
// version, which that test overwrites.
class TestVersionInfo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    // Runs first: reads the note of this test binary before the seam fills the cache.
    void applicationVersionReadsRunningExecutable();

    void versionString_data();
    void versionString();

    void builtExecutable_data();
    void builtExecutable();
    void otherFiles_data();
    void otherFiles();
    void truncatedExecutable_data();
    void truncatedExecutable();
    void handMadeElf_data();
    void handMadeElf();

private:
    QString WriteFile(const QString& Name, const QByteArray& Data);
    QByteArray OwnExecutable;
    QTemporaryDir TempDir;
};

void TestVersionInfo::initTestCase()
{
    QVERIFY(TempDir.isValid());
    OwnExecutable = ReadWhole(QCoreApplication::applicationFilePath());
    // Catches a failed read, which gives an empty array, and ensures that the fixed sizes in
    // truncatedExecutable_data, up to 1024, really shorten the file.
    QVERIFY(OwnExecutable.size() > 4096);
}

// Truncates an existing file, so rows can reuse one name. The file is closed on return, before a
// reader opens the path.
QString TestVersionInfo::WriteFile(const QString& Name, const QByteArray& Data)
{
    const QString Path = TempDir.filePath(Name);
    QFile File(Path);
    // A short write counts as failure too. QVERIFY cannot be used here because it returns without
    // a value, so the run is aborted instead.
    if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate) || File.write(Data) != Data.size())
        qFatal("cannot write %s", qPrintable(Path));
    return Path;
}

void TestVersionInfo::applicationVersionReadsRunningExecutable()
{
    QCOMPARE(GetApplicationVersion(), ProjectVersion);
    // The second call must give the same answer as the first, which had to read the executable.
    QCOMPARE(GetApplicationVersion(), ProjectVersion);
    // The build names its package, metainfo and History.txt entry with the
    // text it derives from the project version; the About window must show
    // the very same.
    QCOMPARE(GetVersionString(), QStringLiteral(KESTRIX_VERSION_TEXT));
}

// A build other than 0 shows all four numbers and adds Beta. With build 0 the release is shown
// only if it is not 0, and major and minor always appear.
void TestVersionInfo::versionString_data()
{
    QTest::addColumn<TFileVersion>("version");
    QTest::addColumn<QString>("expected");
    QTest::newRow("release 0, build 0") << TFileVersion{1, 3, 0, 0} << QStringLiteral("1.3");
    QTest::newRow("release only") << TFileVersion{1, 3, 2, 0} << QStringLiteral("1.3.2");
    QTest::newRow("build gives four numbers and Beta")
        << TFileVersion{1, 3, 0, 7} << QStringLiteral("1.3.0.7 Beta");
    QTest::newRow("release 0 still shown before a build")
        << TFileVersion{1, 3, 0, 5} << QStringLiteral("1.3.0.5 Beta");
    QTest::newRow("all four") << TFileVersion{2, 0, 1, 4} << QStringLiteral("2.0.1.4 Beta");
    QTest::newRow("zero") << TFileVersion{} << QStringLiteral("0.0");
    QTest::newRow("build alone") << TFileVersion{0, 0, 0, 1} << QStringLiteral("0.0.0.1 Beta");
    QTest::newRow("no grouping of large numbers")
        << TFileVersion{10, 200, 3000, 40000} << QStringLiteral("10.200.3000.40000 Beta");
    // 65535 is the largest value a 16-bit number in the note can hold.
    QTest::newRow("largest") << TFileVersion{65535, 65535, 65535, 65535}
                             << QStringLiteral("65535.65535.65535.65535 Beta");
    QTest::newRow("largest without build")
        << TFileVersion{65535, 65535, 65535, 0} << QStringLiteral("65535.65535.65535");
}

void TestVersionInfo::versionString()
{
    QFETCH(TFileVersion, version);
    QFETCH(QString, expected);
    // Replaces the version for the whole process; nothing here puts the real one back.
    SetApplicationVersionForTesting(version);
    QCOMPARE(GetApplicationVersion(), version);
    QCOMPARE(GetVersionString(), expected);
    // The line of --version and of the About window's copy.
    const QDate Released(KESTRIX_RELEASE_YEAR, KESTRIX_RELEASE_MONTH, KESTRIX_RELEASE_DAY);
    QCOMPARE(GetVersionLine(), QStringLiteral("Kestrix ") + expected + QStringLiteral(" (") +
                                   Released.toString(Qt::ISODate) + u')');
}

void TestVersionInfo::builtExecutable_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("this test") << QCoreApplication::applicationFilePath();
    // A symbolic link that Linux provides to the running executable, so this must give the same
    // version as the row above.
    QTest::newRow("through /proc/self/exe") << QStringLiteral("/proc/self/exe");
#ifdef KESTRIX_BINARY
    QTest::newRow("kestrix") << QStringLiteral(KESTRIX_BINARY);
#endif
}

void TestVersionInfo::builtExecutable()
{
    QFETCH(QString, fileName);
    TFileVersion Version = Garbage;
    QVERIFY(ReadFileVersion(fileName, Version));
    QCOMPARE(Version, ProjectVersion);
}

void TestVersionInfo::otherFiles_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("executable without the note") << QStringLiteral("/bin/true");
    // Starts with the four ELF magic bytes, so a check of the magic alone does not turn it away;
    // what follows is no ELF header.
    QTest::newRow("text file") << WriteFile(QStringLiteral("text.txt"), "\x7f"
                                                                        "ELF is not here\n");
    QTest::newRow("empty file") << WriteFile(QStringLiteral("empty"), {});
    QTest::newRow("missing file") << TempDir.filePath(QStringLiteral("missing"));
    QTest::newRow("folder") << TempDir.path();
    // This device never reaches an end, so a reader that collects bytes until end of file would
    // not return.
    QTest::newRow("device") << QStringLiteral("/dev/zero");
    QTest::newRow("empty name") << QString();
    // As a C string this name would end at the zero and open the test binary, which does hold a
    // version. It has to be refused as a whole.
    QTest::newRow("name with a zero")
        << QCoreApplication::applicationFilePath() + QChar(0) + QStringLiteral("x");
    const QString Fifo = TempDir.filePath(QStringLiteral("fifo"));
    // Opening a fifo for reading normally waits for a writer. None ever comes, so a reader that
    // opens it plainly would hang the test.
    QCOMPARE(mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);
    QTest::newRow("fifo without a writer") << Fifo;
}

void TestVersionInfo::otherFiles()
{
    QFETCH(QString, fileName);
    TFileVersion Version = Garbage;
    QVERIFY(!ReadFileVersion(fileName, Version));
    // On failure the result is set to zero numbers; the caller's earlier value does not survive.
    QCOMPARE(Version, TFileVersion());
}

void TestVersionInfo::truncatedExecutable_data()
{
    QTest::addColumn<qsizetype>("size");
    const qsizetype Full = OwnExecutable.size();
    // The casts are needed because a row value must have exactly the column's type, and a plain 4
    // is an int.
    QTest::newRow("magic only") << qsizetype(4);
    QTest::newRow("part of the header") << qsizetype(40);
    QTest::newRow("header and program headers") << qsizetype(1024);
    QTest::newRow("half") << Full / 2;
    QTest::newRow("last byte missing") << Full - 1;
}

// The note itself lies near the start, so a cut copy still holds it; such a
// copy is damaged all the same and is not read.
void TestVersionInfo::truncatedExecutable()
{
    QFETCH(qsizetype, size);
    const QByteArray Data = OwnExecutable.left(size);
    const QString Path = WriteFile(QStringLiteral("truncated"), Data);
    TFileVersion Version = Garbage;
    QVERIFY(!ReadFileVersion(Path, Version));
    QCOMPARE(Version, TFileVersion());
    // Set again because the first read has already zeroed it, and the second call could otherwise
    // pass without touching it.
    Version = Garbage;
    QVERIFY(!ReadFileVersionFromBytes(reinterpret_cast<const unsigned char*>(Data.constData()),
                                      std::size_t(Data.size()), Version));
    QCOMPARE(Version, TFileVersion());
}

void TestVersionInfo::handMadeElf_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("found");
    QTest::addColumn<TFileVersion>("expected");
    const TFileVersion V{1, 2, 3, 4};
    const TFileVersion None;

    const auto Row = [](const char* Name, const TElfFixture& F, bool Found, TFileVersion Expected) {
        QTest::newRow(Name) << BuildElf(F) << Found << Expected;
    };
    // Gives each case a fresh default fixture with one change applied, so the row states just what
    // differs from a readable file.
    const auto With = [](auto Change) {
        TElfFixture F;
        Change(F);
        return F;
    };

    Row("64-bit little-endian", TElfFixture(), true, V);
    Row("64-bit big-endian", With([](TElfFixture& F) { F.BigEndian = true; }), true, V);
    Row("32-bit little-endian", With([](TElfFixture& F) { F.Is64 = false; }), true, V);
    Row("32-bit big-endian", With([](TElfFixture& F) {
            F.Is64 = false;
            F.BigEndian = true;
        }),
        true, V);
    // Either table alone is enough to find the note.
    Row("section table only", With([](TElfFixture& F) { F.Segments = false; }), true, V);
    Row("program headers only", With([](TElfFixture& F) { F.Sections = false; }), true, V);
    Row("largest numbers", With([](TElfFixture& F) {
            F.Desc = {65535, 65535, 65535, 65535};
        }),
        true, TFileVersion{65535, 65535, 65535, 65535});
    // The first note is 12 + 4 + 5 = 21 bytes, padded to 24. A reader that steps on by the
    // declared sizes alone would land three bytes short of ours.
    Row("after another note", With([](TElfFixture& F) {
            F.NotesBefore = Note(false, 4, 4, 5, 3, QByteArray("GNU\0", 4), "abcde");
        }),
        true, V);
    // The first note ends at 20 and is padded to 24, and our description follows four padding
    // bytes after the name. Stepping by 4 would miss both places.
    Row("8-aligned notes", With([](TElfFixture& F) {
            F.Alignment = 8;
            F.NotesBefore = Note(false, 8, 4, 4, 5, QByteArray("GNU\0", 4), "abcd");
        }),
        true, V);
    // Here the name needs padding as well: 12 + 3 = 15 becomes 16, and one byte of description
    // ends at 17 and is padded to 20.
    Row("big-endian 32-bit after another note", With([](TElfFixture& F) {
            F.Is64 = false;
            F.BigEndian = true;
            F.NotesBefore = Note(true, 4, 3, 1, 9, QByteArray("Go\0", 3), "z");
        }),
        true, V);

    Row("no note tables", With([](TElfFixture& F) { F.Sections = F.Segments = false; }), false,
        None);
    // Has the same length and the same first five letters as the right name, so the whole name
    // must be compared.
    Row("other owner", With([](TElfFixture& F) { F.Name = QByteArray("Kestrel\0", 8); }), false,
        None);
    // Padding puts a zero where the missing one was, so the bytes equal those of a good note. Only
    // the declared size, 7 instead of 8, tells them apart.
    Row("owner without its zero", With([](TElfFixture& F) {
            F.NameSize = 7;
            F.Name = "Kestrix";
        }),
        false, None);
    Row("other type", With([](TElfFixture& F) { F.Type = 2; }), false, None);
    Row("short description", With([](TElfFixture& F) {
            F.DescSize = 6;
            F.Desc = {1, 2, 3};
        }),
        false, None);
    // The region is 24 bytes but the note needs 28, so its last two numbers lie outside although
    // the file contains them.
    Row("note cut by its section", With([](TElfFixture& F) { F.RegionSizeDelta = -4; }), false,
        None);
    Row("section beyond the file", With([](TElfFixture& F) { F.RegionSizeDelta = 4096; }), false,
        None);
    // The offset is 2^64 - 9. Adding the size 28 wraps to 19, which looks as if it lies inside the
    // file, so the sum cannot be used as the bounds check.
    Row("section offset wraps around",
        With([](TElfFixture& F) { F.RegionOffset = ~quint64(0) - 8; }), false, None);
    // Rounding this up to a multiple of 4 in 32 bits would wrap to 0 and make the name look empty.
    Row("huge name size", With([](TElfFixture& F) { F.NameSize = 0xffffffff; }), false, None);
    Row("huge description size", With([](TElfFixture& F) { F.DescSize = 0xffffffff; }), false,
        None);
    // The program header still leads to a good note, yet the read must fail: a section table
    // outside the file rejects the whole file.
    Row("section table beyond the file", With([](TElfFixture& F) { F.ShOffset = 1u << 20; }), false,
        None);
    Row("section table offset wraps around",
        With([](TElfFixture& F) { F.ShOffset = ~quint64(0) - 16; }), false, None);
    // The section table is left out, so the program header is the only way to the note. Its offset
    // 2^64 - 17 plus the 56-byte entry wraps to 39.
    Row("program header offset wraps around", With([](TElfFixture& F) {
            F.Sections = false;
            F.PhOffset = ~quint64(0) - 16;
        }),
        false, None);
    // A 64-bit section entry takes 64 bytes. With 16, reading a full entry would run into the next
    // one.
    Row("section entries too small", With([](TElfFixture& F) { F.ShEntrySize = 16; }), false, None);

    // These rows patch or cut the finished bytes, for faults the fixture has no field for. Each
    // patch works on a copy because replace changes the array in place.
    QByteArray Elf = BuildElf(TElfFixture());
    QTest::newRow("bad magic") << QByteArray(Elf).replace(1, 1, "e") << false << None;
    QTest::newRow("unknown class") << QByteArray(Elf).replace(4, 1, "\x03") << false << None;
    // The explicit length 1 keeps the zero. As a plain C string the replacement would be empty,
    // and the byte would be removed and the rest shifted.
    QTest::newRow("unknown byte order")
        << QByteArray(Elf).replace(5, 1, "\x00", 1) << false << None;
    QTest::newRow("header cut short") << Elf.left(60) << false << None;
    // The section table is the last part of the image, so the missing byte belongs to its second
    // entry; the program header and the note are complete.
    QTest::newRow("section table cut short") << Elf.left(Elf.size() - 1) << false << None;
}

void TestVersionInfo::handMadeElf()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, found);
    QFETCH(TFileVersion, expected);

    TFileVersion Version = Garbage;
    // The same bytes go through a file here and straight from memory below, and both ways must
    // agree on the return value and on the numbers.
    QCOMPARE(ReadFileVersion(WriteFile(QStringLiteral("elf"), data), Version), found);
    QCOMPARE(Version, expected);

    Version = Garbage;
    QCOMPARE(ReadFileVersionFromBytes(reinterpret_cast<const unsigned char*>(data.constData()),
                                      std::size_t(data.size()), Version),
             found);
    QCOMPARE(Version, expected);
}

// Creates a QCoreApplication without a GUI, which applicationFilePath() needs to find this binary.
QTEST_GUILESS_MAIN(TestVersionInfo)
#include "tst_versioninfo.moc"
