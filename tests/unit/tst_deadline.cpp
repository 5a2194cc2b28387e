// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The one wait with a time limit that every wait of the program uses: it ends
// when the descriptor is ready, never before its deadline otherwise, and a
// signal does not end it early.

#include "platform/Deadline.h"

#include <QTest>

#include <atomic>
#include <csignal>
#include <poll.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

struct TPipe
{
    TPipe() { QVERIFY(pipe(Fds) == 0); }
    ~TPipe()
    {
        close(Fds[0]);
        close(Fds[1]);
    }
    int Read() const { return Fds[0]; }
    int Write() const { return Fds[1]; }
    int Fds[2] = {-1, -1};
};

void Ignore(int) {}

} // namespace

class TestDeadline : public QObject
{
    Q_OBJECT

private slots:
    void millisecondsLeftRoundsUp_data();
    void millisecondsLeftRoundsUp();
    void readyDescriptorEndsTheWait();
    void waitLastsUntilTheDeadline();
    void passedDeadlineEndsAtOnce();
    void signalDoesNotEndTheWait();
};

void TestDeadline::millisecondsLeftRoundsUp_data()
{
    QTest::addColumn<qint64>("Microseconds");
    QTest::addColumn<int>("AtLeast");

    QTest::newRow("past") << qint64(-5000) << 0;
    // Far enough ahead that the time the test itself takes cannot matter.
    QTest::newRow("an hour and 0.4 ms ahead") << qint64(3600000400) << 3600001;
    QTest::newRow("whole seconds ahead") << qint64(2000000000) << 2000000;
}

void TestDeadline::millisecondsLeftRoundsUp()
{
    QFETCH(qint64, Microseconds);
    QFETCH(int, AtLeast);
    const TDeadline Deadline = TDeadline::In(std::chrono::microseconds(Microseconds));
    const int Left = Deadline.MillisecondsLeft();
    if (AtLeast == 0)
        QCOMPARE(Left, 0);
    else
        QVERIFY2(Left >= AtLeast - 1000 && Left <= AtLeast, qPrintable(QString::number(Left)));
    QCOMPARE(Deadline.Passed(), AtLeast == 0);
}

void TestDeadline::readyDescriptorEndsTheWait()
{
    TPipe Pipe;
    QCOMPARE(write(Pipe.Write(), "x", 1), ssize_t(1));
    QCOMPARE(WaitForDescriptor(Pipe.Read(), POLLIN, TDeadline::In(60s)), TDescriptorWait::Ready);
    // A closed writer is a hang-up: ready, for the read that tells it.
    TPipe Closed;
    close(Closed.Fds[1]);
    Closed.Fds[1] = -1;
    QCOMPARE(WaitForDescriptor(Closed.Read(), POLLIN, TDeadline::In(60s)), TDescriptorWait::Ready);
}

void TestDeadline::waitLastsUntilTheDeadline()
{
    TPipe Pipe;
    const TDeadline Deadline = TDeadline::In(50ms);
    QCOMPARE(WaitForDescriptor(Pipe.Read(), POLLIN, Deadline), TDescriptorWait::TimedOut);
    QVERIFY(Deadline.Passed());
}

void TestDeadline::passedDeadlineEndsAtOnce()
{
    TPipe Pipe;
    QCOMPARE(WaitForDescriptor(Pipe.Read(), POLLIN, TDeadline::In(-1ms)),
             TDescriptorWait::TimedOut);
}

void TestDeadline::signalDoesNotEndTheWait()
{
    // A handler without SA_RESTART makes poll fail with EINTR.
    struct sigaction Action = {};
    Action.sa_handler = Ignore;
    struct sigaction Old = {};
    QCOMPARE(sigaction(SIGUSR1, &Action, &Old), 0);

    TPipe Pipe;
    const pthread_t Waiter = pthread_self();
    std::atomic<bool> Written = false;
    std::thread Other([&] {
        for (int I = 0; I < 5; ++I) {
            std::this_thread::sleep_for(20ms);
            pthread_kill(Waiter, SIGUSR1);
        }
        Written = true;
        static_cast<void>(write(Pipe.Write(), "x", 1));
    });
    const TDescriptorWait Got = WaitForDescriptor(Pipe.Read(), POLLIN, TDeadline::In(60s));
    const bool EndedAfterTheWrite = Written;
    Other.join();
    sigaction(SIGUSR1, &Old, nullptr);
    QCOMPARE(Got, TDescriptorWait::Ready);
    QVERIFY2(EndedAfterTheWrite, "the wait ended at a signal");
    char Byte = 0;
    QCOMPARE(read(Pipe.Read(), &Byte, 1), ssize_t(1));
}

QTEST_GUILESS_MAIN(TestDeadline)
#include "tst_deadline.moc"
