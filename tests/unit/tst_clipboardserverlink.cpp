// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/ClipboardServerLink.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Checks how a starting process takes two pipe ends from an environment variable, and that the
// variable is gone afterwards. TDescriptors opens real descriptors, Fill() writes their numbers
// into a row's pattern, and TakeClipboardServerLink() has to accept only a readable pipe end
// followed by a writable one, with no further parameter. The last test feeds it the entry that
// ClipboardServerVariable() builds, so that writer and reader agree on the format.
const char* const Variable = "KESTRIX_CLIPBOARD_SERVER";

// Descriptors of every kind a variable might name, open while the test runs.
class TDescriptors
{
public:
    TDescriptors()
    {
        int Fds[2] = {-1, -1};
        if (pipe(Fds) == 0) {
            Read = Fds[0];
            Write = Fds[1];
        }
        File = open("/dev/null", O_RDONLY);
        const QByteArray Fifo = QFile::encodeName(FDir.filePath(QStringLiteral("fifo")));
        // Opening a FIFO for reading and writing does not wait for a second party on Linux,
        // whereas O_RDONLY alone would block here.
        if (mkfifo(Fifo.constData(), 0600) == 0)
            ReadWriteFifo = open(Fifo.constData(), O_RDWR);
    }
    ~TDescriptors()
    {
        // Members still at -1 were never opened. FDir is destroyed after this body, so the FIFO is
        // closed before its folder is removed.
        for (int Fd : {Read, Write, File, ReadWriteFifo})
            if (Fd >= 0)
                close(Fd);
    }
    bool IsValid() const { return Read >= 0 && Write >= 0 && File >= 0 && ReadWriteFifo >= 0; }

    // Pattern with R, W, F and X replaced by the descriptors' numbers.
    QByteArray Fill(QByteArray Pattern) const
    {
        // With Read 3 and Write 4, "R,W" becomes "3,4". The inserted numbers contain no letters,
        // so a later replacement cannot touch an earlier one.
        return Pattern.replace('R', QByteArray::number(Read))
            .replace('W', QByteArray::number(Write))
            .replace('F', QByteArray::number(File))
            .replace('X', QByteArray::number(ReadWriteFifo));
    }

    int Read = -1;
    int Write = -1;
    int File = -1;
    int ReadWriteFifo = -1;

private:
    QTemporaryDir FDir;
};

} // namespace

class TestClipboardServerLink : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void takeLink_data();
    void takeLink();
    void variableNamesTheLink();
};

void TestClipboardServerLink::cleanup()
{
    // Runs after each row, also a failed one, so a value left behind cannot reach the next row.
    unsetenv(Variable);
}

void TestClipboardServerLink::takeLink_data()
{
    QTest::addColumn<QByteArray>("value"); // null: no variable
    QTest::addColumn<int>("argumentCount");
    QTest::addColumn<bool>("isServerStart");

    QTest::newRow("the text pipe and the answer pipe") << QByteArray("R,W") << 1 << true;
    QTest::newRow("with a parameter") << QByteArray("R,W") << 2 << false;
    QTest::newRow("no variable") << QByteArray() << 1 << false;
    QTest::newRow("empty") << QByteArray("") << 1 << false;
    QTest::newRow("the pipes swapped") << QByteArray("W,R") << 1 << false;
    QTest::newRow("one pipe twice") << QByteArray("R,R") << 1 << false;
    QTest::newRow("a file, not a pipe") << QByteArray("F,W") << 1 << false;
    // This is a pipe by type, so only its access mode, read and write at once, can rule it out.
    QTest::newRow("a FIFO open both ways") << QByteArray("X,W") << 1 << false;
    QTest::newRow("the standard streams") << QByteArray("0,1") << 1 << false;
    QTest::newRow("a closed descriptor") << QByteArray("999,W") << 1 << false;
    QTest::newRow("negative") << QByteArray("-1,W") << 1 << false;
    QTest::newRow("one number") << QByteArray("R") << 1 << false;
    QTest::newRow("three numbers") << QByteArray("R,W,W") << 1 << false;
    // Number parsers such as strtol() skip a leading blank and accept a plus sign; here both must
    // be refused.
    QTest::newRow("a space before") << QByteArray(" R,W") << 1 << false;
    QTest::newRow("a sign") << QByteArray("+R,W") << 1 << false;
}

void TestClipboardServerLink::takeLink()
{
    QFETCH(QByteArray, value);
    QFETCH(int, argumentCount);
    QFETCH(bool, isServerStart);

    const TDescriptors Fds;
    QVERIFY(Fds.IsValid());
    // QByteArray() is null and leaves the variable unset, while QByteArray("") is empty but not
    // null and sets it to an empty value.
    if (!value.isNull())
        QCOMPARE(setenv(Variable, Fds.Fill(value).constData(), 1), 0);

    const std::optional<TClipboardServerLink> Link = TakeClipboardServerLink(argumentCount);
    QCOMPARE(Link.has_value(), isServerStart);
    if (Link) {
        QCOMPARE(Link->TextFd, Fds.Read);
        QCOMPARE(Link->ReadyFd, Fds.Write);
    }
    // Nothing the process starts inherits the variable, whatever it said.
    QCOMPARE(std::getenv(Variable), nullptr);
}

void TestClipboardServerLink::variableNamesTheLink()
{
    // What the run puts in the server's environment is what the server takes.
    const TDescriptors Fds;
    QVERIFY(Fds.IsValid());
    const QByteArray Entry = ClipboardServerVariable({Fds.Read, Fds.Write});
    QCOMPARE(Entry, QByteArray(Variable) + '=' + Fds.Fill("R,W"));
    // putenv() stores this very pointer, not a copy, so Entry must live until the variable is
    // removed, which the take below does.
    QCOMPARE(putenv(const_cast<char*>(Entry.constData())), 0);
    const std::optional<TClipboardServerLink> Link = TakeClipboardServerLink(1);
    QVERIFY(Link.has_value());
    QCOMPARE(Link->TextFd, Fds.Read);
    QCOMPARE(Link->ReadyFd, Fds.Write);
}

QTEST_APPLESS_MAIN(TestClipboardServerLink)
#include "tst_clipboardserverlink.moc"
