// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/MyFunctions.h"
#include "generation/PasswordGenerator.h"
#include "platform/RandomSource.h"
#include "platform/SystemRandom.h"
#include "support/ScriptedRandom.h"

#include <QFile>

#include <QTest>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <vector>

using TDraws = std::function<void()>;
Q_DECLARE_METATYPE(TDraws)

// A forked child ends through exit() on purpose; what the libraries of the
// parent still hold then is no leak for LeakSanitizer to report.
static bool GInChildProcess = false;
extern "C" int __lsan_is_turned_off()
{
    return GInChildProcess ? 1 : 0;
}

namespace {

constexpr std::int32_t Min32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t Max32 = std::numeric_limits<std::int32_t>::max();

// The bytes of Raw as a draw of ByteCount bytes reads them, the first byte the
// least significant.
TBytes BytesOf(std::uint64_t Raw, unsigned ByteCount)
{
    TBytes Bytes;
    for (unsigned I = 0; I < ByteCount; ++I)
        Bytes.push_back(static_cast<unsigned char>(Raw >> (8 * I)));
    return Bytes;
}

// What a child process left behind: its exit status and its standard error.
struct TChildResult
{
    int Status = -1;
    QByteArray Error;
};

template <typename TBody> TChildResult RunInChild(TBody Body)
{
    int Pipe[2];
    if (pipe(Pipe) != 0)
        return {};
    const pid_t Child = fork();
    if (Child == 0) {
        GInChildProcess = true;
        const rlimit NoCore{0, 0}; // an abort leaves no core file behind
        setrlimit(RLIMIT_CORE, &NoCore);
        dup2(Pipe[1], STDERR_FILENO);
        close(Pipe[0]);
        close(Pipe[1]);
        Body();
        _exit(0);
    }
    close(Pipe[1]);
    TChildResult Result;
    char Chunk[512];
    ssize_t Got;
    while ((Got = read(Pipe[0], Chunk, sizeof Chunk)) > 0)
        Result.Error.append(Chunk, Got);
    close(Pipe[0]);
    int Status = 0;
    waitpid(Child, &Status, 0);
    Result.Status = Status;
    return Result;
}

// Makes every getrandom call of this process fail with ENOSYS, as on a kernel
// without it or under a strict sandbox.
bool BreakGetrandom()
{
    sock_filter Filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_getrandom, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog Program{static_cast<unsigned short>(std::size(Filter)), Filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &Program) == 0;
}

TPasswordOptions BatchOptions(qint32 Length, qint32 Count, const QString& Template = {})
{
    TPasswordOptions Options;
    Options.PasswordLength = Length;
    Options.NumberOfPasswords = Count;
    Options.UseCustomFormat = !Template.isEmpty();
    Options.CustomFormat = Template;
    return Options;
}

void GenerateBatches(const TPasswordOptions& Options, int Batches)
{
    for (int I = 0; I < Batches; ++I) {
        TTextTarget Target;
        bool IsPasswordAscii = false;
        GeneratePasswords(Options, Target, IsPasswordAscii);
    }
}

bool AllZero(const unsigned char* From, const unsigned char* To)
{
    return std::all_of(From, To, [](unsigned char Byte) { return Byte == 0; });
}

// The flags of the mapping that holds Address, from /proc/self/smaps.
QList<QByteArray> MappingFlags(const void* Address)
{
    QFile Maps(QStringLiteral("/proc/self/smaps"));
    if (!Maps.open(QIODevice::ReadOnly))
        return {};
    const auto Wanted = reinterpret_cast<quintptr>(Address);
    bool Inside = false;
    for (const QByteArray& Line : Maps.readAll().split('\n')) {
        QList<QByteArray> Fields = Line.simplified().split(' ');
        const QByteArray First = Fields.takeFirst();
        if (!First.endsWith(':')) {
            // A mapping begins: "from-to perms offset device inode [name]".
            const qsizetype Dash = First.indexOf('-');
            bool OkFrom = false;
            bool OkTo = false;
            const quintptr From = First.left(Dash).toULongLong(&OkFrom, 16);
            const quintptr To = First.mid(Dash + 1).toULongLong(&OkTo, 16);
            Inside = Dash > 0 && OkFrom && OkTo && From <= Wanted && Wanted < To;
        } else if (Inside && First == "VmFlags:") {
            return Fields;
        }
    }
    return {};
}

} // namespace

class TestRandom : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void randomBetween_data();
    void randomBetween();

    void reductionIsExactRemainder_data();
    void reductionIsExactRemainder();

    void rangeDrawsAsRandomBetween();
    void drawEachDrawsAgainAfterRejects_data();
    void drawEachDrawsAgainAfterRejects();
    void drawEachReadsTheBlockInOrder_data();
    void drawEachReadsTheBlockInOrder();

    void randomBoolean_data();
    void randomBoolean();

    void blockAccountsForEveryByte();
    void systemSourceLooksUniform();

    void takenBytesAreWiped_data();
    void takenBytesAreWiped();
    void forkedChildDrawsFreshBytes();
    void blockIsLockedAndKeptFromDumps();

    void getrandomFailureStopsTheProgram();
    void secondReaderStopsTheProgram();
};

void TestRandom::cleanup()
{
    SetRandomByteSourceForTesting(nullptr);
}

void TestRandom::randomBetween_data()
{
    QTest::addColumn<std::int32_t>("A");
    QTest::addColumn<std::int32_t>("B");
    QTest::addColumn<TBytes>("Bytes");
    QTest::addColumn<std::int32_t>("Value");
    QTest::addColumn<std::size_t>("BytesUsed");

    QTest::newRow("a equals b takes no byte") << 7 << 7 << TBytes{} << 7 << std::size_t(0);
    QTest::newRow("a equals b, negative") << -3 << -3 << TBytes{} << -3 << std::size_t(0);

    // 1 to 5: one byte, raw numbers from 255 (= 51 * 5) up are drawn again.
    QTest::newRow("1..5, byte 0") << 1 << 5 << TBytes{0} << 1 << std::size_t(1);
    QTest::newRow("1..5, byte 4") << 1 << 5 << TBytes{4} << 5 << std::size_t(1);
    QTest::newRow("1..5, byte 254, the last kept") << 1 << 5 << TBytes{254} << 5 << std::size_t(1);
    QTest::newRow("1..5, byte 255 rejected") << 1 << 5 << TBytes{255, 7} << 3 << std::size_t(2);
    QTest::newRow("5..1 reads as 1..5") << 5 << 1 << TBytes{255, 7} << 3 << std::size_t(2);
    QTest::newRow("-2..2") << 2 << -2 << TBytes{13} << 1 << std::size_t(1);

    // The default pool: 63 entries, raw numbers from 252 up drawn again.
    QTest::newRow("1..63, byte 251") << 1 << 63 << TBytes{251} << 63 << std::size_t(1);
    QTest::newRow("1..63, bytes 252 to 255 rejected")
        << 1 << 63 << TBytes{252, 253, 254, 255, 64} << 2 << std::size_t(5);
    QTest::newRow("63..1, same bytes")
        << 63 << 1 << TBytes{252, 253, 254, 255, 64} << 2 << std::size_t(5);

    QTest::newRow("0..255, a power of two, never rejects")
        << 0 << 255 << TBytes{255} << 255 << std::size_t(1);
    // 257 values need two bytes; 65535 = 255 * 257 is the first rejected.
    QTest::newRow("0..256, 65534 kept") << 0 << 256 << TBytes{0xFE, 0xFF} << 256 << std::size_t(2);
    QTest::newRow("0..256, 65535 rejected")
        << 0 << 256 << TBytes{0xFF, 0xFF, 0x01, 0x01} << 0 << std::size_t(4);
    QTest::newRow("0..65535, first byte least significant")
        << 0 << 65535 << TBytes{0x34, 0x12} << 0x1234 << std::size_t(2);
    QTest::newRow("0..65536 takes three bytes")
        << 0 << 65536 << TBytes{0x00, 0x00, 0x01} << 65536 << std::size_t(3);
    QTest::newRow("three bytes in order")
        << 0 << 0xFFFFFF << TBytes{0x01, 0x02, 0x03} << 0x030201 << std::size_t(3);

    // The full 32-bit span has 2^32 values: four bytes, nothing rejected.
    QTest::newRow("full span, zero")
        << Min32 << Max32 << TBytes{0, 0, 0, 0} << Min32 << std::size_t(4);
    QTest::newRow("full span, all ones")
        << Max32 << Min32 << TBytes{0xFF, 0xFF, 0xFF, 0xFF} << Max32 << std::size_t(4);
    QTest::newRow("full span, middle")
        << Min32 << Max32 << TBytes{0, 0, 0, 0x80} << 0 << std::size_t(4);
    // 2^32 - 1 values: only the raw number 2^32 - 1 is rejected.
    QTest::newRow("2^32 - 1 values, last kept")
        << Min32 << Max32 - 1 << TBytes{0xFE, 0xFF, 0xFF, 0xFF} << Max32 - 1 << std::size_t(4);
    QTest::newRow("2^32 - 1 values, all ones rejected")
        << Min32 << Max32 - 1 << TBytes{0xFF, 0xFF, 0xFF, 0xFF, 5, 0, 0, 0} << Min32 + 5
        << std::size_t(8);
    // 2^31 + 1 values: half of all raw numbers are drawn again.
    QTest::newRow("2^31 + 1 values, 2^31 kept")
        << -1 << Max32 << TBytes{0, 0, 0, 0x80} << Max32 << std::size_t(4);
    QTest::newRow("2^31 + 1 values, 2^31 + 1 rejected")
        << -1 << Max32 << TBytes{1, 0, 0, 0x80, 0xFF, 0xFF, 0xFF, 0x7F} << Max32 - 1
        << std::size_t(8);
}

void TestRandom::randomBetween()
{
    QFETCH(std::int32_t, A);
    QFETCH(std::int32_t, B);
    QFETCH(TBytes, Bytes);
    QFETCH(std::int32_t, Value);
    QFETCH(std::size_t, BytesUsed);

    TScriptedBytes Source(Bytes);
    SetRandomByteSourceForTesting(&Source);
    QCOMPARE(RandomBetween(A, B), Value);
    QCOMPARE(Source.Used(), BytesUsed);
    QVERIFY(!Source.Overrun);
    // Each attempt is one read of its own, never a block ahead.
    std::size_t Requested = 0;
    for (std::size_t Request : Source.Requests) {
        QCOMPARE(Request, Source.Requests.front());
        Requested += Request;
    }
    QCOMPARE(Requested, BytesUsed);
}

void TestRandom::reductionIsExactRemainder_data()
{
    QTest::addColumn<std::int64_t>("Span");

    for (std::int64_t Span :
         {2LL,          3LL,          7LL,          10LL,         63LL,         200LL,
          255LL,        256LL,        257LL,        1000LL,       65535LL,      65537LL,
          16777215LL,   16777216LL,   16777217LL,   2147483647LL, 2147483648LL, 2147483649LL,
          3221225472LL, 4294967291LL, 4294967295LL, 4294967296LL})
        QTest::addRow("span %lld", static_cast<long long>(Span)) << Span;
}

void TestRandom::reductionIsExactRemainder()
{
    // Every kept raw number gives lo + raw % span, tried on the edges of the
    // kept range and on many numbers in between.
    QFETCH(std::int64_t, Span);

    const std::uint64_t USpan = static_cast<std::uint64_t>(Span);
    unsigned ByteCount = 0;
    std::uint64_t Range = 1;
    while (Range < USpan) {
        Range <<= 8;
        ++ByteCount;
    }
    const std::uint64_t Limit = Range / USpan * USpan;
    const std::int32_t Lo = Span >= (std::int64_t(1) << 31) ? Min32 : -12345;
    const std::int32_t Hi = static_cast<std::int32_t>(Lo + Span - 1);

    std::vector<std::uint64_t> Raws = {0, 1, USpan - 1, Limit - 1, Limit - USpan, USpan / 2};
    if (USpan < Limit)
        Raws.push_back(USpan);
    std::mt19937_64 Numbers(20150225);
    for (int I = 0; I < 2000; ++I)
        Raws.push_back(Numbers() % Limit);

    for (std::uint64_t Raw : Raws) {
        TScriptedBytes Source(BytesOf(Raw, ByteCount));
        SetRandomByteSourceForTesting(&Source);
        const std::int64_t Expected = Lo + static_cast<std::int64_t>(Raw % USpan);
        QCOMPARE(RandomBetween(Lo, Hi), static_cast<std::int32_t>(Expected));
        QCOMPARE(Source.Used(), std::size_t(ByteCount));
    }
}

void TestRandom::rangeDrawsAsRandomBetween()
{
    // A batch draws through TRandomRange and one reader; the bytes it takes and
    // the values it gives are those of separate RandomBetween calls.
    std::mt19937 Numbers(7);
    TBytes Bytes(4000);
    for (unsigned char& Byte : Bytes)
        Byte = static_cast<unsigned char>(Numbers());

    for (const auto& [A, B] : {std::pair{1, 63}, {1, 300}, {-5, 5}, {1, 70000}, {Min32, Max32}}) {
        TScriptedBytes One(Bytes);
        SetRandomByteSourceForTesting(&One);
        std::vector<std::int32_t> Expected;
        for (int I = 0; I < 200; ++I)
            Expected.push_back(RandomBetween(A, B));

        TScriptedBytes Many(Bytes);
        SetRandomByteSourceForTesting(&Many);
        std::vector<std::int32_t> Drawn;
        {
            const TRandomRange Range(A, B);
            TRandomBlockReader Reader;
            for (int I = 0; I < 200; ++I)
                Drawn.push_back(Range.Draw(Reader));
        }
        QCOMPARE(Drawn, Expected);
        QCOMPARE(Many.Used(), One.Used());
        QVERIFY(!Many.Overrun);
    }
}

void TestRandom::drawEachDrawsAgainAfterRejects_data()
{
    QTest::addColumn<std::int32_t>("A");
    QTest::addColumn<std::int32_t>("B");
    QTest::addColumn<TBytes>("Bytes");
    QTest::addColumn<QList<std::int32_t>>("Values");

    // One byte a draw (the batch's own loop); 1..63 keeps raw numbers below 252.
    QTest::newRow("two rejected in a row")
        << 1 << 63 << TBytes{252, 255, 10, 20} << QList<std::int32_t>{11, 21};
    QTest::newRow("rejected before the first and before the last")
        << 1 << 63 << TBytes{255, 0, 7, 253, 254, 62} << QList<std::int32_t>{1, 8, 63};
    QTest::newRow("three rejected in a row, 1..5")
        << 1 << 5 << TBytes{255, 255, 255, 4, 0} << QList<std::int32_t>{5, 1};
    // Two bytes a draw, the first the least significant: the same rule.
    QTest::newRow("two bytes, two rejected in a row")
        << 0 << 256 << TBytes{0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x01} << QList<std::int32_t>{0};
}

void TestRandom::drawEachDrawsAgainAfterRejects()
{
    QFETCH(std::int32_t, A);
    QFETCH(std::int32_t, B);
    QFETCH(TBytes, Bytes);
    QFETCH(QList<std::int32_t>, Values);

    TScriptedBytes One(Bytes);
    SetRandomByteSourceForTesting(&One);
    QList<std::int32_t> Separately;
    for (qsizetype I = 0; I < Values.size(); ++I)
        Separately.append(RandomBetween(A, B));
    QCOMPARE(Separately, Values);

    TScriptedBytes Many(Bytes);
    SetRandomByteSourceForTesting(&Many);
    QList<std::int32_t> Drawn(Values.size(), -1);
    {
        const TRandomRange Range(A, B);
        TRandomBlockReader Reader;
        Range.DrawEach(Reader, Values.size(),
                       [&](qsizetype I, std::int32_t Value) { Drawn[I] = Value; });
    }
    QCOMPARE(Drawn, Values);
    QCOMPARE(Many.Used(), Bytes.size());
    QVERIFY(!Many.Overrun);
}

void TestRandom::drawEachReadsTheBlockInOrder_data()
{
    QTest::addColumn<std::int32_t>("A");
    QTest::addColumn<std::int32_t>("B");
    QTest::addColumn<int>("Skip");

    QTest::newRow("one byte, 1..63") << 1 << 63 << 0;
    QTest::newRow("two bytes, 1..10000") << 1 << 10000 << 0;
    QTest::newRow("two bytes, 1..10000, from an odd offset") << 1 << 10000 << 1;
    QTest::newRow("two bytes, 0..65535, nothing rejected") << 0 << 65535 << 1;
}

void TestRandom::drawEachReadsTheBlockInOrder()
{
    // From the system's block, read in place by the batch's loop: each draw
    // is the next bytes of the block, the first the least significant,
    // rejected and drawn again exactly as a lone RandomBetween would.
    QFETCH(std::int32_t, A);
    QFETCH(std::int32_t, B);
    QFETCH(int, Skip);

    WipeRandomBufferForTesting();
    for (int I = 0; I <= Skip; ++I)
        RandomBetween(0, 255);
    const TRandomBlockState Block = RandomBlockStateForTesting();
    const std::uint64_t Span = std::uint64_t(B) - std::uint64_t(A) + 1;
    const unsigned Bytes = Span <= 256 ? 1 : 2;
    const std::uint64_t Limit = (std::uint64_t(1) << (8 * Bytes)) / Span * Span;
    QList<std::int32_t> Expected;
    std::size_t At = Block.Next;
    while (Expected.size() < 1000) {
        QVERIFY(At + Bytes <= Block.End);
        std::uint64_t Raw = Block.Data[At];
        if (Bytes == 2)
            Raw |= std::uint64_t(Block.Data[At + 1]) << 8;
        At += Bytes;
        if (Raw < Limit)
            Expected.append(std::int32_t(A + std::int64_t(Raw % Span)));
    }

    QList<std::int32_t> Drawn(Expected.size(), -1);
    {
        const TRandomRange Range(A, B);
        TRandomBlockReader Reader;
        Range.DrawEach(Reader, Drawn.size(),
                       [&](qsizetype I, std::int32_t Value) { Drawn[I] = Value; });
    }
    QCOMPARE(Drawn, Expected);
    QCOMPARE(RandomBlockStateForTesting().Next, At);
}

void TestRandom::randomBoolean_data()
{
    QTest::addColumn<unsigned char>("Byte");
    QTest::addColumn<bool>("Value");

    QTest::newRow("0x00") << static_cast<unsigned char>(0x00) << false;
    QTest::newRow("0x01") << static_cast<unsigned char>(0x01) << true;
    QTest::newRow("0xFE") << static_cast<unsigned char>(0xFE) << false;
    QTest::newRow("0xFF") << static_cast<unsigned char>(0xFF) << true;
    QTest::newRow("0x80") << static_cast<unsigned char>(0x80) << false;
}

void TestRandom::randomBoolean()
{
    QFETCH(unsigned char, Byte);
    QFETCH(bool, Value);

    TScriptedBytes Source({Byte, 0xAA});
    SetRandomByteSourceForTesting(&Source);
    QCOMPARE(RandomBoolean(), Value);
    QCOMPARE(Source.Used(), std::size_t(1));
}

void TestRandom::blockAccountsForEveryByte()
{
    // Through several refills of the system block, mixing every way of reading:
    // no byte is handed out twice or skipped in the count.
    const std::uint64_t Before = RandomBytesUsedForTesting();
    std::uint64_t Expected = 0;
    unsigned char Buffer[1000];
    for (int Round = 0; Round < 60; ++Round) {
        for (int I = 0; I < 997; ++I)
            RandomBetween(0, 255);
        Expected += 997;
        RandomBetween(Min32, Max32);
        RandomBetween(0, 65535);
        RandomBetween(0, 0xFFFFFF);
        Expected += 4 + 2 + 3;
        ReadRandomBytes(Buffer, sizeof Buffer);
        Expected += sizeof Buffer;
        RandomBoolean();
        Expected += 1;
        {
            const TRandomRange Range(0, 65535);
            TRandomBlockReader Reader;
            for (int I = 0; I < 501; ++I)
                Range.Draw(Reader);
        }
        Expected += 2 * 501;
    }
    QCOMPARE(RandomBytesUsedForTesting() - Before, Expected);
    QVERIFY(Expected > 2 * 64 * 1024);
}

void TestRandom::systemSourceLooksUniform()
{
    // A loose sanity check of the real generator, not a statistical test: the
    // bounds are far out (beyond ten standard deviations), so it cannot fail by
    // chance, only when draws are stuck or plainly lopsided.
    constexpr int Draws = 100000;
    int Counts[10] = {};
    for (int I = 0; I < Draws; ++I) {
        const std::int32_t Value = RandomBetween(10, 1);
        QVERIFY(Value >= 1 && Value <= 10);
        ++Counts[Value - 1];
    }
    double ChiSquare = 0;
    for (int Count : Counts)
        ChiSquare += (Count - Draws / 10.0) * (Count - Draws / 10.0) / (Draws / 10.0);
    // Nine degrees of freedom: mean 9, standard deviation about 4.2.
    QVERIFY2(ChiSquare < 80, qPrintable(QString::number(ChiSquare)));

    int Heads = 0;
    for (int I = 0; I < Draws; ++I)
        Heads += RandomBoolean() ? 1 : 0;
    // Standard deviation about 158.
    QVERIFY2(Heads > 48000 && Heads < 52000, qPrintable(QString::number(Heads)));

    // The top bit of full-span draws is as fair as the bottom one.
    int Negative = 0;
    for (int I = 0; I < Draws; ++I)
        Negative += RandomBetween(Min32, Max32) < 0 ? 1 : 0;
    QVERIFY2(Negative > 48000 && Negative < 52000, qPrintable(QString::number(Negative)));
}

void TestRandom::takenBytesAreWiped_data()
{
    QTest::addColumn<TDraws>("draws");

    QTest::newRow("one batch of the design values") << TDraws([] { GenerateBatches({}, 1); });
    // Three presses of F5: the block would otherwise hold all three batches.
    QTest::newRow("three batches") << TDraws([] { GenerateBatches({}, 3); });
    QTest::newRow("batch with a format")
        << TDraws([] { GenerateBatches(BatchOptions(12, 20, QStringLiteral("4-*-4")), 1); });
    QTest::newRow("largest batch, across refills")
        << TDraws([] { GenerateBatches(BatchOptions(1000, 1000), 1); });
    QTest::newRow("RandomBetween, one byte") << TDraws([] { RandomBetween(1, 63); });
    QTest::newRow("RandomBetween, four bytes") << TDraws([] { RandomBetween(Min32, Max32); });
    QTest::newRow("RandomBoolean") << TDraws([] {
        for (int I = 0; I < 100; ++I)
            RandomBoolean();
    });
    QTest::newRow("ReadRandomBytes") << TDraws([] {
        unsigned char Buffer[300];
        ReadRandomBytes(Buffer, sizeof Buffer);
    });
    QTest::newRow("reader, two-byte draws") << TDraws([] {
        const TRandomRange Range(0, 60000);
        TRandomBlockReader Reader;
        for (int I = 0; I < 500; ++I)
            Range.Draw(Reader);
    });
    QTest::newRow("reader, multi-byte draws across a refill") << TDraws([] {
        const TRandomRange Range(0, 0xFFFFFF);
        TRandomBlockReader Reader;
        for (int I = 0; I < 30000; ++I)
            Range.Draw(Reader);
    });
    QTest::newRow("reader, the batch's two-byte loop") << TDraws([] {
        const TRandomRange Range(1, 10000);
        TRandomBlockReader Reader;
        Range.DrawEach(Reader, 40000, [](qsizetype, std::int32_t) {});
    });
}

void TestRandom::takenBytesAreWiped()
{
    // Every byte that made a password, or was drawn and rejected on the way,
    // is zero once its draws are done; the bytes still to come are random.
    QFETCH(TDraws, draws);

    WipeRandomBufferForTesting();
    draws();
    const TRandomBlockState Block = RandomBlockStateForTesting();
    QVERIFY(Block.Next > 0);
    QVERIFY(Block.Next <= Block.End && Block.End <= Block.Size);
    QVERIFY2(
        AllZero(Block.Data, Block.Data + Block.Next),
        qPrintable(QStringLiteral("a taken byte is left in the block (%1 taken)").arg(Block.Next)));
    if (Block.End - Block.Next >= 32)
        QVERIFY(!AllZero(Block.Data + Block.Next, Block.Data + Block.End));
}

void TestRandom::forkedChildDrawsFreshBytes()
{
    // The bytes the parent would hand out next, read where they lie.
    WipeRandomBufferForTesting();
    RandomBetween(0, 255);
    const TRandomBlockState Block = RandomBlockStateForTesting();
    QVERIFY(Block.End - Block.Next >= 64);
    const QByteArray Next(reinterpret_cast<const char*>(Block.Data + Block.Next), 64);

    // The child reports its first 64 bytes through its standard error, as hex.
    const TChildResult Result = RunInChild([] {
        const TRandomBlockState ChildBlock = RandomBlockStateForTesting();
        if (ChildBlock.Next != ChildBlock.End)
            _exit(3);
        if (!AllZero(ChildBlock.Data, ChildBlock.Data + ChildBlock.Size))
            _exit(4);
        unsigned char Drawn[64];
        ReadRandomBytes(Drawn, sizeof Drawn);
        const QByteArray Hex = QByteArray(reinterpret_cast<const char*>(Drawn), 64).toHex();
        if (write(STDERR_FILENO, Hex.constData(), size_t(Hex.size())) != Hex.size())
            _exit(5);
    });
    QVERIFY2(WIFEXITED(Result.Status), Result.Error.constData());
    QVERIFY2(WEXITSTATUS(Result.Status) != 3, "the child inherited the parent's read position");
    QVERIFY2(WEXITSTATUS(Result.Status) != 4, "the child inherited the parent's random bytes");
    QCOMPARE(WEXITSTATUS(Result.Status), 0);
    const QByteArray ChildBytes = QByteArray::fromHex(Result.Error);
    QCOMPARE(ChildBytes.size(), 64);
    QVERIFY2(ChildBytes != Next, "the child drew the bytes its parent had buffered");

    // The parent's own block is untouched by the fork.
    unsigned char Drawn[64];
    ReadRandomBytes(Drawn, sizeof Drawn);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(Drawn), 64), Next);
}

void TestRandom::blockIsLockedAndKeptFromDumps()
{
    RandomBetween(0, 255);
    const QList<QByteArray> Names = MappingFlags(RandomBlockStateForTesting().Data);
    QVERIFY2(!Names.isEmpty(), "the block's mapping is not in /proc/self/smaps");
    const QByteArray Flags = Names.join(' ');
    QVERIFY2(Names.contains("dd"), Flags.constData()); // left out of core dumps
    QVERIFY2(Names.contains("wf"), Flags.constData()); // zeroed in a forked child
    QVERIFY(RandomBlockGuardsForTesting().KeptOutOfDumps);
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer turns mlock into nothing.
    return;
#endif
    if (!Names.contains("lo")) {
        // Refused only for a user without the right to lock that much memory.
        rlimit Limit{};
        getrlimit(RLIMIT_MEMLOCK, &Limit);
        QVERIFY2(geteuid() != 0 && Limit.rlim_cur < 128 * 1024, Flags.constData());
    }
}

void TestRandom::getrandomFailureStopsTheProgram()
{
    const TChildResult Result = RunInChild([] {
        WipeRandomBufferForTesting(); // the next draw must go to the system
        if (!BreakGetrandom())
            _exit(77);
        RandomBetween(1, 6);
        _exit(0); // never reached: there is no weaker fallback
    });
    if (WIFEXITED(Result.Status) && WEXITSTATUS(Result.Status) == 77)
        QSKIP("seccomp filters are not available here, so getrandom cannot be made to fail");
    QVERIFY2(WIFEXITED(Result.Status), Result.Error.constData());
    QCOMPARE(WEXITSTATUS(Result.Status), 1);
    QVERIFY2(Result.Error.startsWith("Kestrix: the system random generator failed (getrandom: "),
             Result.Error.constData());
    QVERIFY2(Result.Error.contains("the program stops"), Result.Error.constData());
}

void TestRandom::secondReaderStopsTheProgram()
{
    // While a reader holds the block, a draw that bypasses it would hand out
    // the same bytes again; the program stops instead.
    const TChildResult Result = RunInChild([] {
        TRandomBlockReader Reader;
        RandomBetween(1, 6);
    });
    QVERIFY(WIFSIGNALED(Result.Status));
    QCOMPARE(WTERMSIG(Result.Status), SIGABRT);
    QVERIFY2(Result.Error.contains("used while a reader held it"), Result.Error.constData());
}

QTEST_APPLESS_MAIN(TestRandom)
#include "tst_random.moc"
