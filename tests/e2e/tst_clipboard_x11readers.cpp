// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The clipboard server of /clipboard against X readers that ask in every way
// the ICCCM allows and misbehave as real ones do: many at once, two transfers
// on one window, MULTIPLE, a reader that dies in the middle of an INCR
// transfer, a client that sends a SelectionClear of its own. Every reader that
// stays must get the whole batch, byte for byte.

#include "support/KestrixRun.h"
#include "support/X11Readers.h"

#include <QElapsedTimer>
#include <QTest>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// 1000 passwords of 1000 four-byte characters: 4,001,998 bytes, sixteen INCR
// pieces, known to the byte.
const QString WideChar = u"\U0001F600"_s;

QString Describe(const TXRead& Read)
{
    static const char* const States[] = {"asked", "in pieces", "done", "refused", "stopped"};
    return u"state %1, %2 bytes, %3 pieces, first difference at %4"_s.arg(
        QString::fromLatin1(States[int(Read.State)]), QString::number(Read.Size),
        QString::number(Read.Pieces), QString::number(Read.FirstDifference));
}

#define VERIFY_WHOLE(Read) QVERIFY2((Read).Whole(), qPrintable(Describe(Read)))

} // namespace

class TestClipboardX11Readers : public TKestrixRunTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void readerKilledMidTransfer_data();
    void readerKilledMidTransfer();
    void twoTransfersOnOneWindow_data();
    void twoTransfersOnOneWindow();
    void multipleTargets_data();
    void multipleTargets();
    void manyReadersAtOnce();
    void transferOutlivesOwnership();
    void lastReaderGoneEndsServer_data();
    void lastReaderGoneEndsServer();
    void sentSelectionClearIgnored();

private:
    // /clipboard run with the batch of Settings; true once its server owns
    // the clipboard.
    bool Serve(const QByteArray& Settings)
    {
        FBox = std::make_unique<TSandbox>(Settings);
        if (!FBox->IsValid())
            return false;
        const TRun Run = FBox->Run({u"/clipboard"_s}, DisplayEnvironment());
        return Run.Finished && !Run.Crashed && Run.ExitCode == 0 &&
               ProcessesOf(FBox->Exe()).size() == 1;
    }
    bool ServeLargeBatch() { return Serve(OnlyCustomChars(WideChar, 1000, 1000)); }
    QByteArray Display() const { return FXvfb.Display().toUtf8(); }

    QByteArray FLarge;
    std::unique_ptr<TSandbox> FBox;
};

void TestClipboardX11Readers::initTestCase()
{
    VERIFY_KESTRIX_BUILT();
    QVERIFY2(!RequireXvfb().isEmpty(), "Xvfb could not be started");
    FLarge = OneCharBatch(WideChar, 1000, 1000);
    QCOMPARE(FLarge.size(), 4001998);
}

void TestClipboardX11Readers::cleanupTestCase()
{
    FXvfb.Stop();
}

void TestClipboardX11Readers::init()
{
    QVERIFY(TakeClipboard("before"));
}

void TestClipboardX11Readers::cleanup()
{
    // Each test leaves a server that still owns the clipboard: it ends once
    // another program takes it.
    if (FBox) {
        TakeClipboard("after");
        QTRY_VERIFY_WITH_TIMEOUT(ProcessesOf(FBox->Exe()).isEmpty(), 10000);
        FBox.reset();
    }
}

// A reader that is killed while it takes the pieces of an INCR transfer
// leaves its transfer behind; the next reader, even one whose window gets the
// same id, must get its own whole batch.
void TestClipboardX11Readers::readerKilledMidTransfer_data()
{
    QTest::addColumn<bool>("sameWindowId");

    QTest::newRow("next reader on the dead one's window id") << true;
    QTest::newRow("next reader xclip") << false;
}

void TestClipboardX11Readers::readerKilledMidTransfer()
{
    QFETCH(bool, sameWindowId);

    QVERIFY(ServeLargeBatch());
    TXClient Dead;
    QVERIFY(Dead.Connect(Display()));
    const xcb_window_t Window = Dead.NewWindow();
    const xcb_atom_t Property = Dead.Atom("KESTRIX_TEST_READ");
    TXRead& Killed = Dead.Ask(Window, Dead.Atom("UTF8_STRING"), Property, &FLarge);
    Killed.StopAfter = 3;
    QVERIFY2(Dead.Run(30000), qPrintable(Describe(Killed)));
    QCOMPARE(Killed.State, TXRead::TState::Stopped);
    QCOMPARE(Killed.FirstDifference, -1);
    Dead.Disconnect();

    if (!sameWindowId) {
        QCOMPARE(ReadClipboard(), FLarge);
        return;
    }
    // The server hands a client's ids to the next client once it has seen
    // it go.
    TXClient Next;
    xcb_window_t Reused = XCB_NONE;
    const QDeadlineTimer Deadline(10000);
    while (Reused != Window && !Deadline.hasExpired()) {
        Next.Disconnect();
        QVERIFY(Next.Connect(Display()));
        Reused = Next.NewWindow();
        if (Reused != Window)
            QTest::qWait(20);
    }
    QCOMPARE(Reused, Window);
    TXRead& Read = Next.Ask(Window, Next.Atom("UTF8_STRING"), Property, &FLarge);
    QVERIFY2(Next.Run(30000), qPrintable(Describe(Read)));
    VERIFY_WHOLE(Read);
}

// Two transfers on one requestor window: the end of one must not stall the
// other, nor the first's last deletion start the second's pieces.
void TestClipboardX11Readers::twoTransfersOnOneWindow_data()
{
    QTest::addColumn<bool>("atOnce");

    QTest::newRow("at once, into two properties") << true;
    QTest::newRow("one after the other, into one property") << false;
}

void TestClipboardX11Readers::twoTransfersOnOneWindow()
{
    QFETCH(bool, atOnce);

    QVERIFY(ServeLargeBatch());
    TXClient Reader;
    QVERIFY(Reader.Connect(Display()));
    const xcb_window_t Window = Reader.NewWindow();
    const xcb_atom_t First = Reader.Atom("KESTRIX_TEST_FIRST");
    const xcb_atom_t Second = atOnce ? Reader.Atom("KESTRIX_TEST_SECOND") : First;
    TXRead& One = Reader.Ask(Window, Reader.Atom("UTF8_STRING"), First, &FLarge);
    if (!atOnce) {
        QVERIFY2(Reader.Run(30000), qPrintable(Describe(One)));
        VERIFY_WHOLE(One);
    }
    TXRead& Two = Reader.Ask(Window, Reader.Atom("text/plain;charset=utf-8"), Second, &FLarge);
    QVERIFY2(Reader.Run(30000), qPrintable(Describe(One) + u"; "_s + Describe(Two)));
    VERIFY_WHOLE(One);
    VERIFY_WHOLE(Two);
}

// MULTIPLE (ICCCM 2.6.2): the pairs of the list converted in turn, the
// property of each pair that cannot be converted set to None in the list.
void TestClipboardX11Readers::multipleTargets_data()
{
    QTest::addColumn<bool>("large");

    QTest::newRow("small batch") << false;
    QTest::newRow("largest batch, in INCR pieces") << true;
}

void TestClipboardX11Readers::multipleTargets()
{
    QFETCH(bool, large);

    const QByteArray Small = OneCharBatch(u"m"_s, 3, 3);
    const QByteArray& Text = large ? FLarge : Small;
    QVERIFY(large ? ServeLargeBatch() : Serve(OnlyCustomChars(u"m"_s, 3, 3)));
    QVERIFY(ReadClipboard(u"TARGETS"_s).split('\n').contains("MULTIPLE"));

    TXClient Reader;
    QVERIFY(Reader.Connect(Display()));
    const xcb_window_t Window = Reader.NewWindow();
    const QList<QByteArray> Targets = {"UTF8_STRING",    "x-kde-passwordManagerHint",
                                       "NO_SUCH_TARGET", "text/plain;charset=utf-8",
                                       "TARGETS",        "MULTIPLE"};
    // Into None is no conversion either.
    const QList<bool> Served = {true, true, false, true, true, false};
    std::vector<xcb_atom_t> Pairs;
    for (qsizetype I = 0; I < Targets.size(); ++I) {
        Pairs.push_back(Reader.Atom(Targets[I]));
        Pairs.push_back(Reader.Atom("KESTRIX_TEST_PAIR_" + QByteArray::number(I)));
    }
    Pairs.push_back(Reader.Atom("UTF8_STRING"));
    Pairs.push_back(XCB_NONE);
    const xcb_atom_t List = Reader.Atom("KESTRIX_TEST_MULTIPLE");
    xcb_change_property(Reader.Connection(), XCB_PROP_MODE_REPLACE, Window, List,
                        Reader.Atom("ATOM_PAIR"), 32, uint32_t(Pairs.size()), Pairs.data());
    TXRead& Multiple = Reader.Ask(Window, Reader.Atom("MULTIPLE"), List);
    QVERIFY(Reader.Run(10000));
    QCOMPARE(Multiple.State, TXRead::TState::Done);
    QCOMPARE(Multiple.Type, Reader.Atom("ATOM_PAIR"));

    // The list as it came back.
    std::vector<xcb_atom_t> Expected = Pairs;
    for (qsizetype I = 0; I < Targets.size(); ++I)
        if (!Served[I])
            Expected[2 * I + 1] = XCB_NONE;
    QCOMPARE(Multiple.Data.size(), qsizetype(Expected.size() * sizeof(xcb_atom_t)));
    std::vector<xcb_atom_t> Got(Expected.size());
    std::memcpy(Got.data(), Multiple.Data.constData(), size_t(Multiple.Data.size()));
    QCOMPARE(Got, Expected);

    // Each served pair's property holds its answer, large ones in pieces.
    std::vector<TXRead*> Reads;
    for (qsizetype I = 0; I < Targets.size(); ++I) {
        if (!Served[I])
            continue;
        const bool IsText = Targets[I] != "x-kde-passwordManagerHint" && Targets[I] != "TARGETS";
        TXRead& Read = Reader.Expect(Window, Pairs[2 * I], Pairs[2 * I + 1],
                                     IsText && large ? &Text : nullptr);
        Reader.Arrived(Read);
        Reads.push_back(&Read);
    }
    QVERIFY(Reader.Run(30000));
    for (TXRead* Read : Reads) {
        const QByteArray Target = Reader.AtomName(Read->Target);
        QVERIFY2(Read->State == TXRead::TState::Done, Target.constData());
        if (Target == "x-kde-passwordManagerHint") {
            QCOMPARE(Read->Data, QByteArray("secret"));
        } else if (Target == "TARGETS") {
            QList<QByteArray> Names;
            for (qsizetype At = 0; At + 4 <= Read->Data.size(); At += 4) {
                xcb_atom_t Atom = XCB_NONE;
                std::memcpy(&Atom, Read->Data.constData() + At, 4);
                Names << Reader.AtomName(Atom);
            }
            QVERIFY(Names.contains("MULTIPLE"));
            QVERIFY(Names.contains("UTF8_STRING"));
        } else if (large) {
            VERIFY_WHOLE(*Read);
        } else {
            QCOMPARE(Read->Data, Text);
        }
    }
}

// Readers at once are limited only by memory: each of 200 gets the whole
// batch, and one that stops taking pieces holds up no other.
void TestClipboardX11Readers::manyReadersAtOnce()
{
    constexpr int Count = 200;
    QVERIFY(ServeLargeBatch());
    std::vector<std::unique_ptr<TXClient>> Clients;
    std::vector<TXClient*> Running;
    std::vector<TXRead*> Reads;
    TXClient Stalled;
    QVERIFY(Stalled.Connect(Display()));
    TXRead& Stalls = Stalled.Ask(Stalled.NewWindow(), Stalled.Atom("UTF8_STRING"),
                                 Stalled.Atom("KESTRIX_TEST_READ"), &FLarge);
    Stalls.StopAfter = 1;
    Running.push_back(&Stalled);

    QElapsedTimer Timer;
    Timer.start();
    for (int I = 0; I < Count; ++I) {
        Clients.push_back(std::make_unique<TXClient>());
        TXClient& Client = *Clients.back();
        QVERIFY(Client.Connect(Display()));
        Reads.push_back(&Client.Ask(Client.NewWindow(), Client.Atom("UTF8_STRING"),
                                    Client.Atom("KESTRIX_TEST_READ"), &FLarge));
        Running.push_back(&Client);
    }
    QVERIFY(TXClient::RunAll(Running, 240000));
    const qint64 Elapsed = Timer.elapsed();
    int Whole = 0;
    for (TXRead* Read : Reads)
        Whole += Read->Whole() ? 1 : 0;
    qInfo("%d readers at once: %d got all %lld bytes in %lld ms", Count, Whole,
          static_cast<long long>(FLarge.size()), static_cast<long long>(Elapsed));
    for (TXRead* Read : Reads)
        VERIFY_WHOLE(*Read);
    QCOMPARE(Stalls.State, TXRead::TState::Stopped);
}

// A reader in the middle of its transfer when another program copies asked
// while the batch was on the clipboard: it gets the batch whole, and the
// server ends after it.
void TestClipboardX11Readers::transferOutlivesOwnership()
{
    QVERIFY(ServeLargeBatch());
    TXClient Reader;
    QVERIFY(Reader.Connect(Display()));
    TXRead& Read = Reader.Ask(Reader.NewWindow(), Reader.Atom("UTF8_STRING"),
                              Reader.Atom("KESTRIX_TEST_READ"), &FLarge);
    Read.StopAfter = 2;
    QVERIFY2(Reader.Run(30000), qPrintable(Describe(Read)));
    QCOMPARE(Read.State, TXRead::TState::Stopped);

    // The display told the server of its loss before the reader's next
    // deletion, which comes after this read.
    QVERIFY(TakeClipboard("after"));
    QCOMPARE(ReadClipboard(), QByteArray("after"));
    Reader.Resume(Read);
    QVERIFY2(Reader.Run(30000), qPrintable(Describe(Read)));
    VERIFY_WHOLE(Read);
    QTRY_VERIFY_WITH_TIMEOUT(ProcessesOf(FBox->Exe()).isEmpty(), 10000);
    FBox.reset();
}

// Once another program has copied, the transfers under way are all that
// keeps the server: a reader that is killed ends its transfer at once, one
// that stops taking pieces after 30 seconds, so that the batch is never held
// for a reader that has gone.
void TestClipboardX11Readers::lastReaderGoneEndsServer_data()
{
    QTest::addColumn<bool>("killed");

    QTest::newRow("reader killed") << true;
    QTest::newRow("reader stops taking pieces") << false;
}

void TestClipboardX11Readers::lastReaderGoneEndsServer()
{
    QFETCH(bool, killed);

    QVERIFY(ServeLargeBatch());
    TXClient Reader;
    QVERIFY(Reader.Connect(Display()));
    TXRead& Read = Reader.Ask(Reader.NewWindow(), Reader.Atom("UTF8_STRING"),
                              Reader.Atom("KESTRIX_TEST_READ"), &FLarge);
    Read.StopAfter = 2;
    QVERIFY2(Reader.Run(30000), qPrintable(Describe(Read)));
    QCOMPARE(Read.State, TXRead::TState::Stopped);
    QElapsedTimer Stalled;
    Stalled.start();
    if (killed)
        Reader.Disconnect();
    QVERIFY(TakeClipboard("after"));
    if (killed) {
        QTRY_VERIFY_WITH_TIMEOUT(ProcessesOf(FBox->Exe()).isEmpty(), 10000);
    } else {
        // Well within the 30 seconds, the reader's transfer keeps the server.
        QCOMPARE(ProcessesOf(FBox->Exe()).size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(ProcessesOf(FBox->Exe()).isEmpty(), 90000);
        QVERIFY2(Stalled.elapsed() >= 29000, qPrintable(QString::number(Stalled.elapsed())));
    }
    FBox.reset();
}

// A SelectionClear that another client sends is no word of the display's:
// the server keeps the clipboard and serves on.
void TestClipboardX11Readers::sentSelectionClearIgnored()
{
    QVERIFY(Serve(OnlyCustomChars(u"m"_s, 3, 3)));
    TXClient Client;
    QVERIFY(Client.Connect(Display()));
    const xcb_window_t Owner = Client.ClipboardOwner();
    QVERIFY(Owner != XCB_NONE);
    xcb_selection_clear_event_t Clear = {};
    Clear.response_type = XCB_SELECTION_CLEAR;
    Clear.time = XCB_CURRENT_TIME;
    Clear.owner = Owner;
    Clear.selection = Client.Atom("CLIPBOARD");
    xcb_send_event(Client.Connection(), 0, Owner, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&Clear));
    xcb_flush(Client.Connection());

    // The server reads its events in order: the request comes after the
    // clear, and is answered.
    TXRead& Read = Client.Ask(Client.NewWindow(), Client.Atom("UTF8_STRING"),
                              Client.Atom("KESTRIX_TEST_READ"));
    QVERIFY(Client.Run(10000));
    QCOMPARE(Read.State, TXRead::TState::Done);
    QCOMPARE(Read.Data, OneCharBatch(u"m"_s, 3, 3));
    QCOMPARE(Client.ClipboardOwner(), Owner);
    QCOMPARE(ProcessesOf(FBox->Exe()).size(), 1);
}

QTEST_GUILESS_MAIN(TestClipboardX11Readers)
#include "tst_clipboard_x11readers.moc"
