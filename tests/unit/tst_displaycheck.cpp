// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The two halves of the display check's question to an X server: the
// credentials it presents, chosen from the authority file as the X client
// library chooses them, and the connection set-up, against a server of the
// test's own on a socket pair.

#include "platform/Deadline.h"
#include "support/ScopedEnvironment.h"
#include "support/TestFiles.h"
#include "windowsystem/XAuthority.h"
#include "windowsystem/XConnectionSetUp.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Returns an empty array when the system gives no name; initTestCase stops the run in that case.
QByteArray HostName()
{
    // The buffer is zeroed and its last byte is withheld from gethostname, so the name ends in a
    // NUL even if a long one is cut without a terminator.
    char Host[256] = {};
    if (gethostname(Host, sizeof(Host) - 1) != 0)
        return QByteArray();
    return QByteArray(Host);
}

// Keeps the low 16 bits, high byte first: 300 becomes 01 2C. A value above 65535 loses its upper
// bits without notice. The first operand has to be a QByteArray, since two chars joined by + would
// be added as numbers.
QByteArray Big16(qsizetype Value)
{
    return QByteArray(1, char(Value >> 8 & 0xFF)) + char(Value & 0xFF);
}

// One entry of an authority file as xauth writes it: the family, then the
// address, the display number, the scheme and its data, each after its
// length, all big-endian.
QByteArray Entry(quint16 Family, const QByteArray& Address, const QByteArray& Number,
                 const QByteArray& Name, const QByteArray& Data)
{
    return Big16(Family) + Big16(Address.size()) + Address + Big16(Number.size()) + Number +
           Big16(Name.size()) + Name + Big16(Data.size()) + Data;
}

QByteArray Mit(quint16 Family, const QByteArray& Address, const QByteArray& Number,
               const QByteArray& Data)
{
    return Entry(Family, Address, Number, "MIT-MAGIC-COOKIE-1", Data);
}

QByteArray Xdm(quint16 Family, const QByteArray& Address, const QByteArray& Number,
               const QByteArray& Data)
{
    return Entry(Family, Address, Number, "XDM-AUTHORIZATION-1", Data);
}

// Takes the length from the view rather than from a terminator, so zero bytes inside a value
// survive the comparison.
QByteArray Bytes(std::string_view Text)
{
    return QByteArray(Text.data(), qsizetype(Text.size()));
}

// An X server of the test's own at the other end of a socket pair: it reads
// the client's set-up request as a server does (the header, then the padded
// name and data it announces), sends its Answer in the pieces given, and
// then closes its end or keeps it open, mute, until the object goes.
class TFakeXServer
{
public:
    // When the pair cannot be made, both descriptors stay at -1, so a test checks IsValid before
    // it uses the object.
    TFakeXServer()
    {
        int Ends[2] = {-1, -1};
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, Ends) != 0)
            return;
        FClient = Ends[0];
        FServer = Ends[1];
        // The client's end as the display check gets it; a server that
        // waits too long for a request that never comes gives up.
        fcntl(FClient, F_SETFL, fcntl(FClient, F_GETFL) | O_NONBLOCK);
        // After ten seconds without a byte recv fails, ReadRequest returns false and the thread
        // ends unanswered. That bounds the joins in Request and in the destructor when the client
        // sends too little.
        const timeval Patience{10, 0};
        setsockopt(FServer, SOL_SOCKET, SO_RCVTIMEO, &Patience, sizeof(Patience));
    }
    // The thread is joined before the descriptors are closed, because it still uses FServer. A
    // std::thread destroyed while joinable would also end the process.
    ~TFakeXServer()
    {
        if (FThread.joinable())
            FThread.join();
        for (const int Fd : {FClient, FServer}) {
            if (Fd >= 0)
                close(Fd);
        }
    }
    // The object owns two descriptors, and its thread holds a pointer to it, so it must stay one
    // object at one address.
    TFakeXServer(const TFakeXServer&) = delete;
    TFakeXServer& operator=(const TFakeXServer&) = delete;

    bool IsValid() const { return FClient >= 0 && FServer >= 0; }
    // The descriptor stays owned by this object; a test that closed it would have the destructor
    // close the same number again.
    int Client() const { return FClient; }

    // Small socket buffers, so that a long request takes the client more
    // than one write.
    void NarrowBuffers()
    {
        // To be set before Serve starts. The longest request in these tests is 12 + 4 + 65536 =
        // 65552 bytes, far above these sizes, so the client has to wait for the server to drain
        // the socket between writes.
        const int Small = 4096;
        setsockopt(FClient, SOL_SOCKET, SO_SNDBUF, &Small, sizeof(Small));
        setsockopt(FServer, SOL_SOCKET, SO_RCVBUF, &Small, sizeof(Small));
    }

    // Starts the server on its own thread, so that the client can run on the test's. Call it once
    // for each object: assigning to a std::thread that is still joinable ends the process. The
    // pieces are moved into the lambda and so outlive the caller's list.
    void Serve(QList<QByteArray> Pieces, bool CloseAfter)
    {
        FThread = std::thread([this, Pieces = std::move(Pieces), CloseAfter] {
            // An incomplete request gets no answer at all, so a client that sends too little
            // cannot pass as accepted.
            if (!ReadRequest())
                return;
            // An empty list sends nothing, which is the mute server. MSG_NOSIGNAL makes a send to
            // a closed peer return an error, where SIGPIPE would by default end the whole test
            // process.
            for (const QByteArray& Piece : Pieces) {
                if (send(FServer, Piece.constData(), size_t(Piece.size()), MSG_NOSIGNAL) !=
                    Piece.size())
                    return;
            }
            // The client reads the bytes already sent and then the end of the stream. The
            // descriptor itself stays open until the destructor closes it, so it is closed once.
            if (CloseAfter)
                shutdown(FServer, SHUT_RDWR);
        });
    }

    // What the server read, once it has answered (the thread has ended).
    QByteArray Request()
    {
        // The join also orders the memory accesses: the thread appends to FRequest without a lock,
        // so reading it earlier would be a data race.
        if (FThread.joinable())
            FThread.join();
        return FRequest;
    }

private:
    // Appends exactly Size bytes to FRequest, however the stream splits them. On false, the bytes
    // that did arrive remain there. A Size of zero succeeds without touching the socket, as a
    // request without credentials needs.
    bool Read(qsizetype Size)
    {
        while (Size > 0) {
            char Buffer[4096];
            // Asks for no more than is still missing, so a byte sent beyond the announced request
            // is not taken into it.
            const ssize_t Got =
                recv(FServer, Buffer, size_t(std::min<qsizetype>(Size, sizeof(Buffer))), 0);
            if (Got < 0 && errno == EINTR)
                continue;
            // Zero is the client's end closed; a negative result here includes the receive
            // time-out set in the constructor.
            if (Got <= 0)
                return false;
            FRequest.append(Buffer, Got);
            Size -= Got;
        }
        return true;
    }
    // The header has to be complete before its lengths can be read. For an 18-byte name and 16
    // bytes of data it announces 20 + 16 padded bytes, so the whole request is 12 + 36 = 48 bytes.
    bool ReadRequest()
    {
        if (!Read(12))
            return false;
        // The lengths in the byte order the request's first byte names.
        const auto Card16 = [this](int At) {
            // The casts to uchar matter where char is signed: 0xFF would otherwise widen to -1 and
            // spoil the sum. With 'l', the bytes 2C 01 give 0x012C, which is 300.
            const auto Low = uchar(FRequest[At]), High = uchar(FRequest[At + 1]);
            return FRequest[0] == 'l' ? High << 8 | Low : Low << 8 | High;
        };
        // Rounds up to a multiple of four: 18 gives 21 / 4 * 4 = 20, while 0 and 4 stay as they
        // are.
        const auto Padded = [](int Length) { return (Length + 3) / 4 * 4; };
        return Read(Padded(Card16(6)) + Padded(Card16(8)));
    }

    int FClient = -1;
    int FServer = -1;
    std::thread FThread;
    // Written by the server's thread and read by the test through Request, after the join.
    QByteArray FRequest;
};

// The first eight bytes of a server's answer: Status, the byte after it
// (the reason's length when failed), the protocol version and the length of
// the rest in four-byte units, little-endian as the client asked.
QByteArray AnswerHead(char Status, char Second, quint16 Major, quint16 Length)
{
    // Bytes 4 and 5, the minor version, keep their zeros. AnswerHead(1, 0, 11, 2) is thus 01 00 0B
    // 00 00 00 02 00, and the 2 announces eight more bytes.
    QByteArray Head(8, '\0');
    Head[0] = Status;
    Head[1] = Second;
    Head[2] = char(Major & 0xFF);
    Head[3] = char(Major >> 8);
    Head[6] = char(Length & 0xFF);
    Head[7] = char(Length >> 8);
    return Head;
}

} // namespace

// Tests the credential lookup against authority files written into a temporary folder, then the
// set-up exchange against TFakeXServer. Qt Test runs initTestCase first, which fills in the host
// name that the lookup rows are built from, and calls a _data slot before the test it feeds. The
// folder and the changed environment are shared by the tests, so each file kind has a name of its
// own and tests that need other variables set them in their own scope.
class TestDisplayCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void bestAuthority_data();
    void bestAuthority();
    void authorityFileNotUsable_data();
    void authorityFileNotUsable();
    void authorityFileName_data();
    void authorityFileName();
    void emptyAuthorityVariableNamesNoFile();
    void authorityKey_data();
    void authorityKey();

    void setUpAnswer_data();
    void setUpAnswer();
    void setUpRequestAsTheServerReadsIt_data();
    void setUpRequestAsTheServerReadsIt();

private:
    QTemporaryDir FDir;
    // Set once by initTestCase; it serves both as the address written into entries and as the key
    // looked up.
    QByteArray FHost;
};

void TestDisplayCheck::initTestCase()
{
    QVERIFY(FDir.isValid());
    FHost = HostName();
    // Without a name, the rows for this host would hold a zero-length address and test something
    // else.
    QVERIFY(!FHost.isEmpty());
    // Nothing of the user's session is read: the home and the display are the test's.
    qputenv("HOME", QFile::encodeName(FDir.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(FDir.filePath(u".config"_s)));
    // Names a file that no test creates, so a lookup through the environment finds nothing unless
    // a test sets the variable itself.
    qputenv("XAUTHORITY", QFile::encodeName(FDir.filePath(u"none"_s)));
    qunsetenv("DISPLAY");
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The file's entries, the key looked up (an IPv4 address for "tcp", this
// host's name for "local"), and the scheme and data chosen ("" for none).
void TestDisplayCheck::bestAuthority_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("via"); // "local" or "tcp"
    QTest::addColumn<QByteArray>("number");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("data");

    constexpr quint16 Local = XAuthFamilyLocal;
    constexpr quint16 Wild = XAuthFamilyWild;
    constexpr quint16 Inet = XAuthFamilyInternet;
    const QByteArray Host = FHost;
    // The explicit length is needed because the address holds zero bytes; a plain literal would
    // end after the first byte.
    const QByteArray Peer("\x0A\x00\x00\x07", 4); // 10.0.0.7
    const QByteArray MitName("MIT-MAGIC-COOKIE-1");
    const QByteArray XdmName("XDM-AUTHORIZATION-1");

    QTest::newRow("this host, this display") << Mit(Local, Host, "7", "cookie") << u"local"_s
                                             << QByteArray("7") << MitName << QByteArray("cookie");
    // The wanted name is a prefix of this one, so a comparison that stops at the shorter length
    // would wrongly match.
    QTest::newRow("another host's name") << Mit(Local, Host + "x", "7", "cookie") << u"local"_s
                                         << QByteArray("7") << QByteArray() << QByteArray();
    QTest::newRow("another display number") << Mit(Local, Host, "17", "cookie") << u"local"_s
                                            << QByteArray("7") << QByteArray() << QByteArray();
    QTest::newRow("an empty number: any display")
        << Mit(Local, Host, "", "cookie") << u"local"_s << QByteArray("7") << MitName
        << QByteArray("cookie");
    QTest::newRow("the wildcard family: any address")
        << Mit(Wild, "", "7", "wild") << u"tcp"_s << QByteArray("7") << MitName
        << QByteArray("wild");
    QTest::newRow("the wildcard family, another display")
        << Mit(Wild, "", "8", "wild") << u"tcp"_s << QByteArray("7") << QByteArray()
        << QByteArray();
    QTest::newRow("this address over TCP") << Mit(Inet, Peer, "7", "inet") << u"tcp"_s
                                           << QByteArray("7") << MitName << QByteArray("inet");
    QTest::newRow("this host's entry, reached over TCP")
        << Mit(Local, Host, "7", "cookie") << u"tcp"_s << QByteArray("7") << QByteArray()
        << QByteArray();
    QTest::newRow("the same address bytes of another family")
        << Mit(XAuthFamilyInternet6, Peer, "7", "v6") << u"tcp"_s << QByteArray("7") << QByteArray()
        << QByteArray();
    // This row and the next hold the same two entries in both orders: the scheme decides, not the
    // place in the file. Place counts between entries of the same scheme, as the two rows after
    // them show.
    QTest::newRow("XDM before MIT, MIT first in the file")
        << Mit(Local, Host, "7", "mit") + Xdm(Local, Host, "7", "xdm") << u"local"_s
        << QByteArray("7") << XdmName << QByteArray("xdm");
    QTest::newRow("XDM before MIT, XDM first in the file")
        << Xdm(Local, Host, "7", "xdm") + Mit(Local, Host, "7", "mit") << u"local"_s
        << QByteArray("7") << XdmName << QByteArray("xdm");
    QTest::newRow("the first of two MIT entries")
        << Mit(Local, Host, "7", "first") + Mit(Local, Host, "7", "second") << u"local"_s
        << QByteArray("7") << MitName << QByteArray("first");
    QTest::newRow("the first match, though a later one is more precise")
        << Mit(Wild, "", "", "wild") + Mit(Local, Host, "7", "exact") << u"local"_s
        << QByteArray("7") << MitName << QByteArray("wild");
    // The first two entries each miss on one part, the display number and then the family, so the
    // search has to go on past both.
    QTest::newRow("entries for others before ours")
        << Mit(Local, Host, "8", "eight") + Mit(Inet, Peer, "7", "inet") +
               Mit(Local, Host, "7", "ours")
        << u"local"_s << QByteArray("7") << MitName << QByteArray("ours");
    QTest::newRow("a scheme of its own is never presented")
        << Entry(Local, Host, "7", "SUN-DES-1", "des") << u"local"_s << QByteArray("7")
        << QByteArray() << QByteArray();
    QTest::newRow("a scheme of its own before MIT")
        << Entry(Local, Host, "7", "SUN-DES-1", "des") + Mit(Local, Host, "7", "mit") << u"local"_s
        << QByteArray("7") << MitName << QByteArray("mit");
    // With the row below, this pins the scheme's name to an exact match in length as well as
    // content.
    QTest::newRow("a longer name that starts as MIT's")
        << Entry(Local, Host, "7", "MIT-MAGIC-COOKIE-12", "x") << u"local"_s << QByteArray("7")
        << QByteArray() << QByteArray();
    QTest::newRow("a shorter name that MIT's starts with")
        << Entry(Local, Host, "7", "MIT-MAGIC-COOKIE", "x") << u"local"_s << QByteArray("7")
        << QByteArray() << QByteArray();
    QTest::newRow("an empty scheme name") << Entry(Local, Host, "7", "", "x") << u"local"_s
                                          << QByteArray("7") << QByteArray() << QByteArray();
    // A match may carry no data. The empty data column is therefore not the sign of "none"; the
    // empty name column is.
    QTest::newRow("zero-length address, number and data")
        << Mit(Wild, "", "", "") << u"local"_s << QByteArray("7") << MitName << QByteArray();
    // A length of 300 is stored as 01 2C and needs both bytes: a reader that kept the low byte
    // alone would return 44 bytes.
    QTest::newRow("data longer than 255 bytes")
        << Mit(Local, Host, "7", QByteArray(300, 'd')) << u"local"_s << QByteArray("7") << MitName
        << QByteArray(300, 'd');
    QTest::newRow("an empty file")
        << QByteArray() << u"local"_s << QByteArray("7") << QByteArray() << QByteArray();
    // The cut entry announces three bytes of data and has two. It is an XDM entry, which would win
    // over the MIT one if it were taken, so the result shows that it was dropped.
    QTest::newRow("a truncated last entry keeps the ones before")
        << Mit(Local, Host, "7", "whole") + Xdm(Local, Host, "7", "cut").chopped(1) << u"local"_s
        << QByteArray("7") << MitName << QByteArray("whole");
    // The three trailing bytes are a whole family and half of the address length.
    QTest::newRow("an entry cut within its first length")
        << Mit(Local, Host, "7", "whole") + QByteArray("\x01\x00\x00", 3) << u"local"_s
        << QByteArray("7") << MitName << QByteArray("whole");
    QTest::newRow("the only entry truncated")
        << Mit(Local, Host, "7", "cookie").chopped(1) << u"local"_s << QByteArray("7")
        << QByteArray() << QByteArray();
    // Entries for another host, more than the most of a file that is read.
    QByteArray Filler;
    // Each round adds 1038 bytes: 2 for the family, 8 for the four lengths, and 9 + 1 + 18 + 1000
    // for the contents. The loop stops as soon as the filler alone exceeds the limit.
    while (Filler.size() <= qsizetype(XAuthorityFileLimit))
        Filler += Mit(Local, "elsewhere", "7", QByteArray(1000, 'f'));
    QTest::newRow("ours beyond the most that is read")
        << Filler + Mit(Local, Host, "7", "late") << u"local"_s << QByteArray("7") << QByteArray()
        << QByteArray();
    // The limit falls inside or after the filler here, and the match found before it has to
    // survive.
    QTest::newRow("ours before the most that is read")
        << Mit(Local, Host, "7", "early") + Filler << u"local"_s << QByteArray("7") << MitName
        << QByteArray("early");
    // The address announces 65535 bytes and the file ends after the host's name, so the length has
    // to be checked against what is left.
    QTest::newRow("a length beyond the end of the file")
        << Big16(Local) + QByteArray("\xFF\xFF", 2) + Host << u"local"_s << QByteArray("7")
        << QByteArray() << QByteArray();
}

void TestDisplayCheck::bestAuthority()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, via);
    QFETCH(QByteArray, number);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, data);

    // The rows share this path, so writing one row's file has to replace the one left by the row
    // before.
    const QString Path = FDir.filePath(u"authority"_s);
    QVERIFY(WriteAll(Path, file));
    const bool Local = via == u"local"_s;
    // The TCP address has to equal Peer in the data function, again with its length given because
    // of the zero bytes.
    const std::string Address = Local ? FHost.toStdString() : std::string("\x0A\x00\x00\x07", 4);
    const std::optional<TXAuthority> Best = BestXAuthority(
        QFile::encodeName(Path).toStdString(), Local ? XAuthFamilyLocal : XAuthFamilyInternet,
        Address, number.toStdString());
    // An empty name column expects no credentials. The message looks into Best only when it holds
    // a value, since it is needed just when the check fails.
    if (name.isEmpty()) {
        QVERIFY2(!Best, Best ? Best->Data.c_str() : "");
        return;
    }
    QVERIFY(Best);
    QCOMPARE(Bytes(Best->Name), name);
    QCOMPARE(Bytes(Best->Data), data);
}

// What is no authority file gives no credentials, and never waits: a pipe
// without a writer, a device without end.
void TestDisplayCheck::authorityFileNotUsable_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << u"missing"_s;
    QTest::newRow("a folder") << u"folder"_s;
    QTest::newRow("a named pipe") << u"fifo"_s;
    QTest::newRow("a device") << u"device"_s;
    QTest::newRow("not readable") << u"unreadable"_s;
    QTest::newRow("no name") << u"empty name"_s;
}

void TestDisplayCheck::authorityFileNotUsable()
{
    QFETCH(QString, kind);

    // The kind "missing" has no branch below: its path is simply never created.
    QString Path = FDir.filePath(u"unusable-"_s + kind);
    if (kind == u"folder"_s) {
        QVERIFY(QDir().mkpath(Path));
    } else if (kind == u"fifo"_s) {
        // The owner may read the pipe, so permissions do not explain a refusal. A plain blocking
        // open for reading would wait here for a writer, and the test would hang rather than fail.
        QVERIFY(mkfifo(QFile::encodeName(Path).constData(), 0600) == 0);
    } else if (kind == u"device"_s) {
        Path = u"/dev/zero"_s;
    } else if (kind == u"unreadable"_s) {
        // Root is not held back by the file's mode, so the file would be read and the expectation
        // would not apply.
        if (geteuid() == 0)
            QSKIP("root reads every file");
        // The entry would match any address and display, so finding nothing can only come from the
        // file being unreadable.
        QVERIFY(WriteAll(Path, Mit(XAuthFamilyWild, "", "", "cookie")));
        QVERIFY(QFile::setPermissions(Path, QFile::WriteOwner));
    } else if (kind == u"empty name"_s) {
        Path.clear();
    }
    const std::optional<TXAuthority> Best = BestXAuthority(
        QFile::encodeName(Path).toStdString(), XAuthFamilyLocal, FHost.toStdString(), "0");
    QVERIFY(!Best);
}

void TestDisplayCheck::authorityFileName_data()
{
    // A null array and an empty one are different cases in these columns: QByteArray() stands for
    // an unset variable, QByteArray("") for one set to nothing.
    QTest::addColumn<QByteArray>("xauthority"); // null: unset
    QTest::addColumn<QByteArray>("home");       // null: unset
    QTest::addColumn<QByteArray>("name");

    QTest::newRow("XAUTHORITY") << QByteArray("/run/user/1000/xauth_abc") << QByteArray("/home/u")
                                << QByteArray("/run/user/1000/xauth_abc");
    QTest::newRow("XAUTHORITY, no HOME")
        << QByteArray("/tmp/auth") << QByteArray() << QByteArray("/tmp/auth");
    QTest::newRow("empty XAUTHORITY names no file")
        << QByteArray("") << QByteArray("/home/u") << QByteArray("");
    QTest::newRow("HOME") << QByteArray() << QByteArray("/home/u")
                          << QByteArray("/home/u/.Xauthority");
    QTest::newRow("HOME of /") << QByteArray() << QByteArray("/") << QByteArray("/.Xauthority");
    // The name is HOME followed by "/.Xauthority", with no tidying of a trailing slash. The row
    // above is the exception: a HOME of just "/" gives a single slash.
    QTest::newRow("HOME with a trailing slash")
        << QByteArray() << QByteArray("/home/u/") << QByteArray("/home/u//.Xauthority");
    QTest::newRow("neither") << QByteArray() << QByteArray() << QByteArray("");
}

void TestDisplayCheck::authorityFileName()
{
    QFETCH(QByteArray, xauthority);
    QFETCH(QByteArray, home);
    QFETCH(QByteArray, name);

    // Both objects need names: an unnamed temporary would be destroyed at the end of its own
    // statement, before XAuthorityFileName runs.
    const TScopedEnvironment Authority("XAUTHORITY", xauthority);
    const TScopedEnvironment Home("HOME", home);
    QCOMPARE(Bytes(XAuthorityFileName()), name);
}

// As the X client library has it (libXau takes an empty XAUTHORITY as its
// file's name): the cookie in HOME's file is not presented.
void TestDisplayCheck::emptyAuthorityVariableNamesNoFile()
{
    QTemporaryDir Home;
    QVERIFY(Home.isValid());
    QVERIFY(WriteAll(Home.filePath(u".Xauthority"_s), Mit(XAuthFamilyWild, "", "", "cookie")));
    const TScopedEnvironment HomeVariable("HOME", QFile::encodeName(Home.path()));
    {
        // First the control: with the variable unset, the cookie in HOME is found. Without this
        // half, the empty result below could as well come from a bad file or a wrong HOME.
        const TScopedEnvironment Unset("XAUTHORITY", QByteArray());
        const std::optional<TXAuthority> Best =
            BestXAuthority(XAuthorityFileName(), XAuthFamilyLocal, FHost.toStdString(), "0");
        QVERIFY(Best);
        QCOMPARE(Bytes(Best->Data), QByteArray("cookie"));
    }
    const TScopedEnvironment Empty("XAUTHORITY", QByteArray(""));
    QVERIFY(!BestXAuthority(XAuthorityFileName(), XAuthFamilyLocal, FHost.toStdString(), "0"));
}

// The key of the lookup: a server on this host, through a Unix socket or a
// loopback address, is this host's name in the Local family.
void TestDisplayCheck::authorityKey_data()
{
    QTest::addColumn<QString>("via");
    QTest::newRow("Unix socket") << u"unix"_s;
    QTest::newRow("127.0.0.1") << u"ipv4"_s;
    QTest::newRow("::1") << u"ipv6"_s;
    QTest::newRow("::ffff:127.0.0.1") << u"mapped"_s;
}

// Builds a connected pair of the wanted kind and asks for the key of its client end. The three TCP
// kinds differ in the address, but share the steps of bind, listen, reading the port back and
// connecting.
void TestDisplayCheck::authorityKey()
{
    QFETCH(QString, via);

    int Server = -1;
    int Client = -1;
    if (via == u"unix"_s) {
        int Ends[2];
        QVERIFY(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, Ends) == 0);
        Client = Ends[0];
        Server = Ends[1];
    } else {
        const bool V4 = via == u"ipv4"_s;
        Server = ::socket(V4 ? AF_INET : AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // A host may lack IPv6, which skips the row; a missing IPv4 socket fails the check below
        // instead.
        if (Server < 0 && !V4)
            QSKIP("no IPv6 here");
        QVERIFY(Server >= 0);
        // Large enough for either family. The zeroes leave the port at 0, so the system picks a
        // free one and the test cannot clash with a running server.
        sockaddr_storage Address{};
        socklen_t Length = 0;
        if (V4) {
            auto& In = reinterpret_cast<sockaddr_in&>(Address);
            In.sin_family = AF_INET;
            In.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            Length = sizeof(In);
        } else {
            auto& In6 = reinterpret_cast<sockaddr_in6&>(Address);
            In6.sin6_family = AF_INET6;
            // The mapped case listens on the any address, because a socket bound to ::1 is not
            // reached through 127.0.0.1.
            In6.sin6_addr = via == u"ipv6"_s ? in6addr_loopback : in6addr_any;
            Length = sizeof(In6);
        }
        if (bind(Server, reinterpret_cast<sockaddr*>(&Address), Length) != 0 && !V4) {
            close(Server);
            QSKIP("no IPv6 loopback here");
        }
        // The kernel completes the connection from the backlog, so the connect below succeeds on
        // this same thread without an accept.
        QVERIFY(listen(Server, 1) == 0);
        // Fills in the port the system chose, which the client needs to connect.
        QVERIFY(getsockname(Server, reinterpret_cast<sockaddr*>(&Address), &Length) == 0);
        // Replaces only the address; the family and the port just read stay, and the client
        // connects to them.
        if (via == u"mapped"_s) {
            auto& In6 = reinterpret_cast<sockaddr_in6&>(Address);
            QVERIFY(inet_pton(AF_INET6, "::ffff:127.0.0.1", &In6.sin6_addr) == 1);
        }
        Client = ::socket(Address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QVERIFY(Client >= 0);
        if (::connect(Client, reinterpret_cast<sockaddr*>(&Address), Length) != 0) {
            close(Client);
            close(Server);
            QSKIP("this host refuses the connection (IPv6 only?)");
        }
    }
    std::uint16_t Family = 0;
    std::string Address;
    const bool Keyed = XAuthorityKey(Client, Family, Address);
    // Both ends are closed before the checks, since a failing check returns from the function at
    // once.
    close(Client);
    close(Server);
    QVERIFY(Keyed);
    QCOMPARE(Family, XAuthFamilyLocal);
    QCOMPARE(Bytes(Address), FHost);
}

// The server's answer, sent once it has read the request, in the pieces
// given; whether it then closes; whether the check takes it.
void TestDisplayCheck::setUpAnswer_data()
{
    QTest::addColumn<QList<QByteArray>>("answer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("untilTheDeadline"); // the check gave up only then

    // The head announces two units, and the eight bytes after it are those two units.
    const QByteArray Success = AnswerHead(1, 0, 11, 2) + QByteArray(8, 'v');
    const QByteArray Reason("Invalid MIT-MAGIC-COOKIE-1 key");
    QTest::newRow("accepts") << QList<QByteArray>{Success} << false << true << false;
    QTest::newRow("accepts and closes") << QList<QByteArray>{Success} << true << true << false;
    // The head still announces eight bytes that never come, and the server stays open. Acceptance
    // therefore has to be decided from the first eight bytes, without waiting for the rest.
    QTest::newRow("accepts, only the head sent")
        << QList<QByteArray>{Success.first(8)} << false << true << false;
    QTest::newRow("accepts in two pieces")
        << QList<QByteArray>{Success.first(3), Success.sliced(3)} << false << true << false;
    // The reason has 30 bytes, which the head's second byte says; padded to 32 they are the 8
    // units of its length.
    QTest::newRow("refuses with a reason")
        << QList<QByteArray>{AnswerHead(0, char(Reason.size()), 11, 8) +
                             Reason.leftJustified(32, ' ')}
        << true << false << false;
    // Its five unused bytes may hold anything, even what a success has there.
    QTest::newRow("asks for more authentication")
        << QList<QByteArray>{AnswerHead(2, 0, 11, 1) + "more"} << false << false << false;
    QTest::newRow("another protocol")
        << QList<QByteArray>{AnswerHead(1, 0, 12, 0)} << false << false << false;
    QTest::newRow("garbage") << QList<QByteArray>{QByteArray("HTTP/1.1 400 Bad Request\r\n")}
                             << true << false << false;
    QTest::newRow("closes before answering") << QList<QByteArray>{} << true << false << false;
    // The end of the stream settles this case early. The row below sends the same bytes but stays
    // open, so there the check can end only at its deadline.
    QTest::newRow("three bytes, then closes")
        << QList<QByteArray>{Success.first(3)} << true << false << false;
    QTest::newRow("three bytes, then stalls")
        << QList<QByteArray>{Success.first(3)} << false << false << true;
    QTest::newRow("mute") << QList<QByteArray>{} << false << false << true;
}

void TestDisplayCheck::setUpAnswer()
{
    QFETCH(QList<QByteArray>, answer);
    QFETCH(bool, closes);
    QFETCH(bool, accepted);
    QFETCH(bool, untilTheDeadline);

    TFakeXServer Server;
    QVERIFY(Server.IsValid());
    Server.Serve(answer, closes);
    // Rows that are not expected to wait have to be settled within these 300 ms, as the check on
    // Passed below requires. A longer limit would lengthen the two rows that run to the deadline.
    const TDeadline Deadline = TDeadline::In(300ms);
    QCOMPARE(
        XServerAcceptsSetUp(Server.Client(), "MIT-MAGIC-COOKIE-1", "0123456789abcdef", Deadline),
        accepted);
    if (untilTheDeadline)
        QVERIFY(Deadline.Passed());
    else
        QVERIFY(!Deadline.Passed());
    // It read the whole request before it answered.
    QCOMPARE(Server.Request().size(), 12 + 20 + 16);
}

// The request as the server reads it: 'l' for little-endian, protocol 11.0,
// the lengths of the scheme's name and data, then both, padded to four bytes.
void TestDisplayCheck::setUpRequestAsTheServerReadsIt_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<bool>("narrow"); // small socket buffers: many writes

    // The length is given with each header literal, because it holds zero bytes and would
    // otherwise end after the 'l'.
    QTest::newRow("no credentials")
        << QByteArray() << QByteArray() << QByteArray("l\0\x0b\0\0\0\0\0\0\0\0\0", 12) << false;
    // 0x12 and 0x10 are the unpadded lengths, 18 and 16. The name is followed by two zero bytes to
    // make 20; the data is already a multiple of four and gets none.
    QTest::newRow("a magic cookie")
        << QByteArray("MIT-MAGIC-COOKIE-1") << QByteArray("0123456789abcdef")
        << QByteArray("l\0\x0b\0\0\0\x12\0\x10\0\0\0", 12) + "MIT-MAGIC-COOKIE-1" +
               QByteArray(2, '\0') + "0123456789abcdef"
        << false;
    // "abc" takes one zero byte and "de" two, while the header keeps the true lengths 3 and 2.
    QTest::newRow("padding of one, two and three")
        << QByteArray("abc") << QByteArray("de")
        << QByteArray("l\0\x0b\0\0\0\x03\0\x02\0\0\0", 12) + "abc" + QByteArray(1, '\0') + "de" +
               QByteArray(2, '\0')
        << false;
    // A length that is already a multiple of four gets no padding, rather than four more bytes;
    // the five bytes of data get three.
    QTest::newRow("a name of four, data of five")
        << QByteArray("ABCD") << QByteArray("12345")
        << QByteArray("l\0\x0b\0\0\0\x04\0\x05\0\0\0", 12) + "ABCD" + "12345" + QByteArray(3, '\0')
        << false;
    // 300 is sent low byte first as 2C 01, so a client that filled in one byte of the length would
    // be caught.
    QTest::newRow("data of 300 bytes") << QByteArray("X") << QByteArray(300, 'z')
                                       << QByteArray("l\0\x0b\0\0\0\x01\0\x2c\x01\0\0", 12) + "X" +
                                              QByteArray(3, '\0') + QByteArray(300, 'z')
                                       << false;
    // 65535 is the largest length the 16-bit field can carry, and one byte of padding takes the
    // data to 65536.
    QTest::newRow("data of 65535 bytes, in many writes")
        << QByteArray("X") << QByteArray(65535, 'z')
        << QByteArray("l\0\x0b\0\0\0\x01\0\xff\xff\0\0", 12) + "X" + QByteArray(3, '\0') +
               QByteArray(65535, 'z') + QByteArray(1, '\0')
        << true;
}

void TestDisplayCheck::setUpRequestAsTheServerReadsIt()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, request);
    QFETCH(bool, narrow);

    TFakeXServer Server;
    QVERIFY(Server.IsValid());
    // Has to come before Serve, so that the buffers are small before any byte is sent.
    if (narrow)
        Server.NarrowBuffers();
    // A bare success head with a length of zero is enough, since this test is about the request.
    // The server answers after reading it whole, so acceptance already shows that the announced
    // lengths were met.
    Server.Serve({AnswerHead(1, 0, 11, 0)}, false);
    QVERIFY(XServerAcceptsSetUp(Server.Client(), name.toStdString(), data.toStdString(),
                                TDeadline::In(10s)));
    QCOMPARE(Server.Request(), request);
}

// Runs the tests on a QCoreApplication, so they need no display. The moc file is included below
// because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_GUILESS_MAIN(TestDisplayCheck)
#include "tst_displaycheck.moc"
