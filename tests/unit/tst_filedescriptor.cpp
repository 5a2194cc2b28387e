// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/FileDescriptor.h"

#include <QByteArray>
#include <QFile>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A write(2) that a case scripts: how much it takes per call, which calls are
// interrupted, and where it stops with an error.
struct TScriptedWrite
{
    // The cap applies to a single call, so the 10,000 bytes at Step 7 take 1428 calls of 7 bytes
    // and a last one of 4.
    qsizetype Step = 0;       // bytes taken per call at most; 0: all
    int InterruptCalls = 0;   // the first calls fail with EINTR
    qsizetype StopAfter = -1; // bytes taken before every further call fails
    int StopError = 0;        // the errno of those calls; 0: they return 0
    // What was accepted, in order of arrival. StopAfter is measured against its size, so it has to
    // start empty in a new row.
    QByteArray Taken;
    int Calls = 0;
};

// A replacement with the signature of write(2) has no parameter for a context, so the script and
// its record live here. A case fills it before the call, and cleanup() resets it.
TScriptedWrite GScript;

// Interruptions come first and take no bytes. After them a call takes the smallest of Size, Step
// and the room left below StopAfter. With Step 100 and StopAfter 300, three calls take 100 bytes
// each and the fourth finds no room.
ssize_t ScriptedWrite(int, const void* Data, std::size_t Size)
{
    ++GScript.Calls;
    if (GScript.InterruptCalls > 0) {
        --GScript.InterruptCalls;
        errno = EINTR;
        return -1;
    }
    qsizetype Take = static_cast<qsizetype>(Size);
    if (GScript.Step > 0)
        Take = qMin(Take, GScript.Step);
    // A negative StopAfter means no limit, and 0 makes the first uninterrupted call fail.
    if (GScript.StopAfter >= 0) {
        const qsizetype Room = GScript.StopAfter - GScript.Taken.size();
        if (Room <= 0) {
            if (GScript.StopError == 0)
                return 0;
            errno = GScript.StopError;
            return -1;
        }
        // Cutting to the room left makes Taken end exactly at StopAfter: a request for 10,000
        // bytes with StopAfter 6000 takes 6000, and the next one fails.
        Take = qMin(Take, Room);
    }
    GScript.Taken.append(static_cast<const char*>(Data), Take);
    return Take;
}

// Asks the kernel, not the owning object. The answer is about the number, which a later open may
// reuse, so ask before anything else is opened.
bool IsOpenDescriptor(int Fd)
{
    return ::fcntl(Fd, F_GETFD) != -1;
}

} // namespace

// Tests WriteAllBytes() against the scripted write and against /dev/full, and the ownership rules
// of TFileDescriptor with real descriptors whose state is read back from the kernel.
class TestFileDescriptor : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void writeAllBytes_data();
    void writeAllBytes();
    void writeAllBytesToFullDevice();

    void closedWhenDestroyed();
    void moveHandsOverOwnership();
    void releaseLeavesOpen();
    void closeReports();
};

// Qt Test runs this after each test function and data row, also after a failed check, so no script
// reaches the next row or the /dev/full case, which needs the real device.
void TestFileDescriptor::cleanup()
{
    SetWriteCallForTesting(nullptr);
    GScript = TScriptedWrite();
}

void TestFileDescriptor::writeAllBytes_data()
{
    QTest::addColumn<qsizetype>("step");
    QTest::addColumn<int>("interruptCalls");
    QTest::addColumn<qsizetype>("stopAfter");
    QTest::addColumn<int>("stopError");
    QTest::addColumn<int>("expectedResult");
    QTest::addColumn<qsizetype>("expectedTaken");

    // 10,000 bytes each time.
    QTest::newRow("one call takes all")
        << qsizetype(0) << 0 << qsizetype(-1) << 0 << 0 << qsizetype(10000);
    QTest::newRow("short writes are resumed")
        << qsizetype(7) << 0 << qsizetype(-1) << 0 << 0 << qsizetype(10000);
    // Three calls fail before a byte is taken, then 4096, 4096 and 1808 bytes follow.
    QTest::newRow("interrupted writes are repeated")
        << qsizetype(4096) << 3 << qsizetype(-1) << 0 << 0 << qsizetype(10000);
    QTest::newRow("disk full part way")
        << qsizetype(0) << 0 << qsizetype(6000) << ENOSPC << ENOSPC << qsizetype(6000);
    QTest::newRow("input/output error at once")
        << qsizetype(0) << 0 << qsizetype(0) << EIO << EIO << qsizetype(0);
    // Three calls take 100 bytes each and the fourth returns 0 without setting errno. The caller
    // must turn that into an error of its own, ENOSPC, as trying again could loop forever.
    QTest::newRow("a write that takes nothing is no progress")
        << qsizetype(100) << 0 << qsizetype(300) << 0 << ENOSPC << qsizetype(300);
}

void TestFileDescriptor::writeAllBytes()
{
    QFETCH(qsizetype, step);
    QFETCH(int, interruptCalls);
    QFETCH(qsizetype, stopAfter);
    QFETCH(int, stopError);
    QFETCH(int, expectedResult);
    QFETCH(qsizetype, expectedTaken);

    QByteArray Bytes(10000, Qt::Uninitialized);
    // The pattern repeats after 251 bytes, so a write resumed at a wrong offset shows in the
    // comparison unless it is off by a multiple of 251.
    for (qsizetype I = 0; I < Bytes.size(); ++I)
        Bytes[I] = char(I * 31 % 251);
    GScript.Step = step;
    GScript.InterruptCalls = interruptCalls;
    GScript.StopAfter = stopAfter;
    GScript.StopError = stopError;
    SetWriteCallForTesting(ScriptedWrite);

    // No file is behind descriptor -1: the bytes can arrive in Taken only through the scripted
    // call.
    QCOMPARE(WriteAllBytes(-1, Bytes), expectedResult);
    // Checked for failing rows too: what was taken before the error must be the unbroken start of
    // the data.
    QCOMPARE(GScript.Taken, Bytes.left(expectedTaken));
}

void TestFileDescriptor::writeAllBytesToFullDevice()
{
    QVERIFY2(QFile::exists(QStringLiteral("/dev/full")), "this test needs /dev/full");
    const TFileDescriptor Full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
    QVERIFY(Full.IsOpen());
    QCOMPARE(WriteAllBytes(Full.Get(), "password"), ENOSPC);
    // With no bytes to write there is nothing that can fail, so even the full device gives 0.
    QCOMPARE(WriteAllBytes(Full.Get(), QByteArrayView()), 0);
}

void TestFileDescriptor::closedWhenDestroyed()
{
    // Declared outside the block, so that the number outlives the object that owned it.
    int Fd = -1;
    {
        const TFileDescriptor Null(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        Fd = Null.Get();
        QVERIFY(Fd >= 0);
        QVERIFY(IsOpenDescriptor(Fd));
    }
    QVERIFY(!IsOpenDescriptor(Fd));

    // The same on the way out through an exception.
    try {
        const TFileDescriptor Null(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        Fd = Null.Get();
        throw std::bad_alloc();
    } catch (const std::bad_alloc&) {
    }
    QVERIFY(!IsOpenDescriptor(Fd));
}

void TestFileDescriptor::moveHandsOverOwnership()
{
    TFileDescriptor First(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    const int Fd = First.Get();
    TFileDescriptor Second(std::move(First));
    // The source must be empty after the move, or both destructors would close the same number.
    QVERIFY(!First.IsOpen());
    QCOMPARE(Second.Get(), Fd);

    // Assigning closes what the target held, and only that.
    TFileDescriptor Third(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    const int Replaced = Third.Get();
    Third = std::move(Second);
    QVERIFY(!IsOpenDescriptor(Replaced));
    QCOMPARE(Third.Get(), Fd);
    QVERIFY(IsOpenDescriptor(Fd));

    // A failed open is an empty object, which closes nothing.
    const TFileDescriptor Failed(::open("/nonexistent/kestrix", O_RDONLY | O_CLOEXEC));
    QVERIFY(!Failed.IsOpen());
    QCOMPARE(Failed.Get(), -1);
}

void TestFileDescriptor::releaseLeavesOpen()
{
    TFileDescriptor Owner(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    const int Fd = Owner.Release();
    QVERIFY(!Owner.IsOpen());
    QVERIFY(IsOpenDescriptor(Fd));
    // After Release() the number belongs to the test, which has to close it.
    QCOMPARE(::close(Fd), 0);
}

void TestFileDescriptor::closeReports()
{
    TFileDescriptor Owner(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    const int Fd = Owner.Get();
    QCOMPARE(Owner.Close(), 0);
    QVERIFY(!Owner.IsOpen());
    QVERIFY(!IsOpenDescriptor(Fd));
    // The first Close() emptied the owner, so a second one has no descriptor to close and says so.
    QCOMPARE(Owner.Close(), EBADF);

    // A descriptor closed behind the owner's back is reported, not ignored.
    int Pipe[2];
    QCOMPARE(::pipe(Pipe), 0);
    TFileDescriptor ReadEnd(Pipe[0]);
    QCOMPARE(::close(Pipe[0]), 0);
    // Nothing may open a descriptor between the two closes: it could get the freed number, and
    // this Close() would then succeed.
    QCOMPARE(ReadEnd.Close(), EBADF);
    QCOMPARE(::close(Pipe[1]), 0);
}

QTEST_APPLESS_MAIN(TestFileDescriptor)
#include "tst_filedescriptor.moc"
