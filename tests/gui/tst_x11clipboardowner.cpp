// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The X clipboard owner of the clipboard server itself, in this process: its
// connection to displays that do not answer, and the clearing of the
// clipboard after a time, on an Xvfb of the test's own.

#include "windowsystem/X11ClipboardOwner.h"

#include "platform/ClipboardServerLink.h"
#include "support/ScopedEnvironment.h"
#include "support/TestFiles.h"
#include "support/X11Readers.h"
#include "support/XvfbSession.h"
#include "windowsystem/ClipboardText.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <future>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A listening socket that takes connections into its queue and never
// answers them: a display server that has hung, or a host behind a link
// that carries nothing back.
class TMuteListener
{
public:
    TMuteListener() = default;
    ~TMuteListener() { Close(); }
    TMuteListener(const TMuteListener&) = delete;
    TMuteListener& operator=(const TMuteListener&) = delete;

    // The display number of a TCP listener on 127.0.0.1, or -1.
    int ListenTcp()
    {
        for (int Number = 200; Number < 400; ++Number) {
            sockaddr_in Address{};
            Address.sin_family = AF_INET;
            Address.sin_port = htons(uint16_t(6000 + Number));
            Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (Listen(AF_INET, reinterpret_cast<const sockaddr*>(&Address), sizeof Address))
                return Number;
        }
        return -1;
    }

    // The display number of a listener on the abstract socket that the
    // client library tries first for a local display, or -1.
    int ListenLocal()
    {
        for (int Number = 200; Number < 400; ++Number) {
            if (QFileInfo::exists(u"/tmp/.X11-unix/X%1"_s.arg(Number)))
                continue;
            sockaddr_un Address{};
            Address.sun_family = AF_UNIX;
            const QByteArray Path = "/tmp/.X11-unix/X" + QByteArray::number(Number);
            std::memcpy(Address.sun_path + 1, Path.constData(), size_t(Path.size()));
            const auto Length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + Path.size());
            if (Listen(AF_UNIX, reinterpret_cast<const sockaddr*>(&Address), Length))
                return Number;
        }
        return -1;
    }

    // Closing the socket resets the connections in its queue, which ends
    // any wait on them.
    void Close()
    {
        if (FFd >= 0)
            close(FFd);
        FFd = -1;
    }

private:
    bool Listen(int Domain, const sockaddr* Address, socklen_t Length)
    {
        Close();
        FFd = socket(Domain, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (FFd < 0)
            return false;
        if (bind(FFd, Address, Length) != 0 || listen(FFd, 16) != 0) {
            Close();
            return false;
        }
        return true;
    }

    int FFd = -1;
};

// The text as the server receives it, from a file in the link's form.
bool ReceiveText(TClipboardText& Text, const QTemporaryDir& Dir, const QByteArray& Bytes)
{
    const std::uint64_t Seconds = 0;
    const std::uint64_t Size = std::uint64_t(Bytes.size());
    const QString Path = Dir.filePath(u"text"_s);
    if (!WriteAll(Path, QByteArray(ClipboardTextMark, sizeof ClipboardTextMark) +
                            QByteArray(reinterpret_cast<const char*>(&Seconds), sizeof Seconds) +
                            QByteArray(reinterpret_cast<const char*>(&Size), sizeof Size) + Bytes))
        return false;
    const int Fd = open(QFile::encodeName(Path).constData(), O_RDONLY | O_CLOEXEC);
    const bool Ok = Fd >= 0 && Text.Receive(Fd);
    if (Fd >= 0)
        close(Fd);
    return Ok;
}

} // namespace

class TestX11ClipboardOwner : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void connectAnswersOrGivesUp_data();
    void connectAnswersOrGivesUp();
    void clearingAfterSeconds_data();
    void clearingAfterSeconds();

private:
    TXvfbSession FXvfb;
    QTemporaryDir FDir;
};

void TestX11ClipboardOwner::initTestCase()
{
    QVERIFY(FDir.isValid());
    QVERIFY2(FXvfb.Start(), "Xvfb could not be started");
}

void TestX11ClipboardOwner::cleanupTestCase()
{
    FXvfb.Stop();
}

// Connect says at once whether a display answers, and gives up on one that
// does not within the display check's 3 seconds (10 allowed here, for a
// loaded machine); a display that hangs must never hold the server.
void TestX11ClipboardOwner::connectAnswersOrGivesUp_data()
{
    QTest::addColumn<QString>("display"); // "tcp", "local": a mute listener; "-": unset
    QTest::addColumn<bool>("answers");

    QTest::newRow("the test's Xvfb") << u"xvfb"_s << true;
    QTest::newRow("no display named") << u"-"_s << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("not a display name") << u"nonsense"_s << false;
    QTest::newRow("nothing listens") << u":%1"_s.arg(UnusedXDisplayNumber()) << false;
    QTest::newRow("mute server over TCP") << u"tcp"_s << false;
    QTest::newRow("mute local server") << u"local"_s << false;
}

void TestX11ClipboardOwner::connectAnswersOrGivesUp()
{
    QFETCH(QString, display);
    QFETCH(bool, answers);

    TMuteListener Mute;
    // Set, and set to nothing for the empty name; a null name unsets it.
    QByteArray Name = display.isEmpty() ? QByteArray("") : display.toUtf8();
    if (display == u"xvfb"_s) {
        Name = FXvfb.Display().toUtf8();
    } else if (display == u"-"_s) {
        Name = QByteArray();
    } else if (display == u"tcp"_s) {
        const int Number = Mute.ListenTcp();
        QVERIFY(Number >= 0);
        Name = "127.0.0.1:" + QByteArray::number(Number);
    } else if (display == u"local"_s) {
        const int Number = Mute.ListenLocal();
        QVERIFY(Number >= 0);
        Name = ":" + QByteArray::number(Number);
    }
    const TScopedEnvironment Variable("DISPLAY", Name);
    TClipboardText Text;
    TX11ClipboardOwner Owner(Text);
    std::promise<bool> Connected;
    std::future<bool> Outcome = Connected.get_future();
    std::thread Connecting([&] { Connected.set_value(Owner.Connect()); });
    const bool Ended = Outcome.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // A connection that still waits ends with the listener's socket.
    Mute.Close();
    Connecting.join();
    QVERIFY2(Ended, "Connect still waits after 10 s");
    QCOMPARE(Outcome.get(), answers);
}

// With a time, the clipboard is given up once that time has passed while it
// is still ours, and left alone when another program has copied meanwhile;
// a reader in the middle of its transfer gets its batch whole either way.
void TestX11ClipboardOwner::clearingAfterSeconds_data()
{
    QTest::addColumn<bool>("copiedMeanwhile");
    QTest::addColumn<bool>("readerMidTransfer");

    QTest::newRow("still ours") << false << false;
    QTest::newRow("still ours, a reader mid-transfer") << false << true;
    QTest::newRow("another program copied") << true << false;
}

void TestX11ClipboardOwner::clearingAfterSeconds()
{
    QFETCH(bool, copiedMeanwhile);
    QFETCH(bool, readerMidTransfer);

    const QByteArray Batch = QList<QByteArray>(1000, QByteArray(1000, 'n')).join("\r\n");
    TClipboardText Text;
    QVERIFY(ReceiveText(Text, FDir, Batch));
    const QProcessEnvironment Tools = FXvfb.ToolEnvironment();
    QVERIFY(TakeClipboard(Tools, "before"));
    const TScopedEnvironment Variable("DISPLAY", FXvfb.Display().toUtf8());
    TX11ClipboardOwner Owner(Text);
    QVERIFY(Owner.Connect());
    QVERIFY(Owner.Take());
    // Long enough for a loaded machine to read before the clearing; a
    // copy by another program ends the serving long before.
    const int Seconds = copiedMeanwhile ? 60 : 4;
    std::promise<void> Served;
    std::future<void> Ended = Served.get_future();
    std::thread Serving([&] {
        Owner.Serve(Seconds);
        Served.set_value();
    });
    const auto Join = qScopeGuard([&] {
        // A serving that goes on ends with the clipboard taken.
        if (Ended.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            TakeClipboard(Tools, "end");
        Serving.join();
    });

    TXClient Reader;
    QVERIFY(Reader.Connect(FXvfb.Display().toUtf8()));
    TXRead* Read = nullptr;
    if (readerMidTransfer) {
        Read = &Reader.Ask(Reader.NewWindow(), Reader.Atom("UTF8_STRING"),
                           Reader.Atom("KESTRIX_TEST_READ"), &Batch);
        Read->StopAfter = 2;
        QVERIFY(Reader.Run(30000));
        QCOMPARE(Read->State, TXRead::TState::Stopped);
    }
    if (copiedMeanwhile)
        QVERIFY(TakeClipboard(Tools, "after"));
    if (copiedMeanwhile) {
        QCOMPARE(ReadClipboard(Tools), QByteArray("after"));
    } else {
        // Given up: the clipboard has no owner, and holds nothing.
        QTRY_COMPARE_WITH_TIMEOUT(Reader.ClipboardOwner(), xcb_window_t(XCB_NONE), 20000);
        QVERIFY(ReadClipboard(Tools).isNull());
    }
    if (Read != nullptr) {
        Reader.Resume(*Read);
        QVERIFY(Reader.Run(30000));
        QVERIFY(Read->Whole());
    }
    QVERIFY2(Ended.wait_for(std::chrono::seconds(20)) == std::future_status::ready,
             "Serve goes on");
    if (copiedMeanwhile)
        QCOMPARE(ReadClipboard(Tools), QByteArray("after"));
    else
        QVERIFY(ReadClipboard(Tools).isNull());
}

QTEST_GUILESS_MAIN(TestX11ClipboardOwner)
#include "tst_x11clipboardowner.moc"
