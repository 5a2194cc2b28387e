// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The run's side of the clipboard hand-over, against stand-in servers: shell
// scripts that answer, stay silent or die as a broken server would.

#include "windowsystem/ClipboardHandOver.h"

#include "common/KestrixErrors.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <signal.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

using namespace std::chrono_literals;

// What the text pipe carries for Text: the mark, the length in bytes and the
// text in UTF-8, the only form the server keeps.
QByteArray WireBytes(const QString& Text, std::uint64_t Seconds)
{
    const QByteArray Utf8 = Text.toUtf8();
    const std::uint64_t Bytes = static_cast<std::uint64_t>(Utf8.size());
    return QByteArray("KXCLIP3\n") +
           QByteArray(reinterpret_cast<const char*>(&Seconds), sizeof Seconds) +
           QByteArray(reinterpret_cast<const char*>(&Bytes), sizeof Bytes) + Utf8;
}

// "Cannot open clipboard: ..." as the run reports it, or "OK".
QString Outcome(const QString& Text, const QString& Program, std::chrono::milliseconds TimeOut,
                int ClearAfterSeconds = 0)
{
    try {
        HandClipboardTextToServer(Text, QFile::encodeName(Program), QFile::encodeName(Program),
                                  TimeOut, ClearAfterSeconds);
        return u"OK"_s;
    } catch (const EKestrixError& Error) {
        return Error.TypeName() + u": "_s + Error.Message();
    }
}

// A process that has ended (a zombie that no one has reaped counts).
bool HasEnded(qint64 Pid)
{
    QFile Stat(u"/proc/%1/stat"_s.arg(Pid));
    if (!Stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray Line = Stat.readAll();
    const qsizetype Close = Line.lastIndexOf(')');
    return Close < 0 || Line.mid(Close + 2, 1) == "Z";
}

// The raw target of a link such as /proc/PID/fd/3 ("pipe:[1234]").
QString LinkTarget(const QString& Path)
{
    char Target[512];
    const ssize_t Size = readlink(QFile::encodeName(Path).constData(), Target, sizeof Target);
    return Size < 0 ? QString() : QString::fromUtf8(Target, Size);
}

QString SystemText(int ErrorNumber)
{
    return QString::fromUtf8(std::strerror(ErrorNumber));
}

} // namespace

class TestClipboardServer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void serverGetsTextAndAnswers_data();
    void serverGetsTextAndAnswers();
    void serverStartsDetachedAndBare();
    void brokenServers_data();
    void brokenServers();
    void silentServerTimesOutAndIsKilled_data();
    void silentServerTimesOutAndIsKilled();

private:
    // A stand-in server: Body run by sh, with $T and $R the descriptors the
    // variable names and $D the test's folder. It first writes its process id
    // to $D/pid.
    QString StandIn(const QString& Body)
    {
        const QString Path = FDir.filePath(u"server.sh"_s);
        const QByteArray Script = "#!/bin/sh\nD='" + QFile::encodeName(FDir.path()) +
                                  "'\nT=${KESTRIX_CLIPBOARD_SERVER%,*}\n"
                                  "R=${KESTRIX_CLIPBOARD_SERVER#*,}\n"
                                  "echo $$ > \"$D/pid\"\n" +
                                  Body.toUtf8() + '\n';
        if (!WriteAll(Path, Script) || !ChangeMode(Path, 0700))
            return QString();
        return Path;
    }
    QString InDir(const QString& Name) const { return FDir.filePath(Name); }
    // The stand-in's process id, or 0 when it never ran.
    qint64 StandInPid() const { return ReadAll(InDir(u"pid"_s)).trimmed().toLongLong(); }

    QTemporaryDir FDir;
};

void TestClipboardServer::init()
{
    QVERIFY(FDir.isValid());
    for (const QString& Name : QDir(FDir.path()).entryList(QDir::Files))
        QFile::remove(FDir.filePath(Name));
}

void TestClipboardServer::cleanup()
{
    // A stand-in that lingers would outlive the test.
    if (const qint64 Pid = StandInPid(); Pid > 0 && !HasEnded(Pid))
        ::kill(pid_t(Pid), SIGKILL);
}

void TestClipboardServer::serverGetsTextAndAnswers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("clearAfter");
    QTest::addColumn<std::uint64_t>("sentSeconds");

    QTest::newRow("empty text") << QString() << 0 << std::uint64_t(0);
    QTest::newRow("five passwords")
        << u"aB3dE5gH7j\r\nkL9mN2pQ4r\r\nsT6uV8wX2y\r\nzA4bC6dE8f\r\ngH2jK4"
           "mN6p"_s
        << 0 << std::uint64_t(0);
    QTest::newRow("outside ASCII and the BMP")
        << u"\u00E9\u20AC\U0001F600x"_s << 0 << std::uint64_t(0);
    // Far more than a pipe holds, so the run writes while the server reads.
    QTest::newRow("largest batch")
        << QStringList(1000, QString(1000, u'n')).join(u"\r\n"_s) << 0 << std::uint64_t(0);
    QTest::newRow("cleared after 45 seconds") << u"secret"_s << 45 << std::uint64_t(45);
    // A bad value is never, not a huge count.
    QTest::newRow("negative clearing time") << u"secret"_s << -5 << std::uint64_t(0);
}

void TestClipboardServer::serverGetsTextAndAnswers()
{
    QFETCH(QString, text);
    QFETCH(int, clearAfter);
    QFETCH(std::uint64_t, sentSeconds);

    const QString Server = StandIn(u"cat <&$T > \"$D/received\" && printf 1 >&$R"_s);
    QVERIFY(!Server.isEmpty());
    QCOMPARE(Outcome(text, Server, 20s, clearAfter), u"OK"_s);
    QCOMPARE(ReadAll(InDir(u"received"_s)), WireBytes(text, sentSeconds));
}

void TestClipboardServer::serverStartsDetachedAndBare()
{
    // The stand-in becomes a shell that stops itself at once, keeping what it
    // was given to look at: a stopped process opens nothing, so its
    // descriptors are read while nothing can come or go (a program that ran
    // on, such as sleep, opens its locale files for a moment as it starts).
    const QString Server =
        StandIn(u"echo $# > \"$D/parameters\"\n"
                u"cat <&$T > /dev/null; printf 1 >&$R; exec sh -c 'kill -STOP $$'"_s);
    QVERIFY(!Server.isEmpty());
    QCOMPARE(Outcome(u"x"_s, Server, 20s), u"OK"_s);
    const qint64 Pid = StandInPid();
    QVERIFY(Pid > 0);
    const QString Proc = u"/proc/%1/"_s.arg(Pid);
    // Stopped ("T") after the exec: the script's shell is named after the
    // script, the shell it becomes "sh". On a loaded machine that takes a while.
    const auto Stopped = [&] {
        const QByteArray Stat = ReadAll(Proc + u"stat"_s);
        return ReadAll(Proc + u"comm"_s) == "sh\n" && Stat.mid(Stat.lastIndexOf(')') + 2, 1) == "T";
    };
    QTRY_VERIFY_WITH_TIMEOUT(Stopped(), 20000);

    // No parameters; the two pipes named; none of the run's streams or folder.
    QCOMPARE(ReadAll(InDir(u"parameters"_s)), QByteArray("0\n"));
    QCOMPARE(QDir(Proc + u"fd"_s).entryList(QDir::NoDotAndDotDot | QDir::System, QDir::Name),
             QStringList({u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
    for (const QString& Fd : {u"0"_s, u"1"_s, u"2"_s})
        QCOMPARE(LinkTarget(Proc + u"fd/"_s + Fd), u"/dev/null"_s);
    for (const QString& Fd : {u"3"_s, u"4"_s})
        QVERIFY(LinkTarget(Proc + u"fd/"_s + Fd).startsWith(u"pipe:"_s));
    QCOMPARE(LinkTarget(Proc + u"cwd"_s), u"/"_s);
    // The run ignores SIGPIPE while it writes; the server does not inherit that.
    const QRegularExpression Ignored(u"^SigIgn:\\s*([0-9a-f]+)$"_s,
                                     QRegularExpression::MultilineOption);
    const QRegularExpressionMatch Mask =
        Ignored.match(QString::fromUtf8(ReadAll(Proc + u"status"_s)));
    QVERIFY(Mask.hasMatch());
    QCOMPARE(Mask.captured(1).toULongLong(nullptr, 16) & (1ULL << (SIGPIPE - 1)), 0ULL);

    // Detached: not this process's child, and in a session of its own.
    const QByteArray Stat = ReadAll(Proc + u"stat"_s);
    const QList<QByteArray> Fields = Stat.mid(Stat.lastIndexOf(')') + 2).split(' ');
    QVERIFY(Fields.size() > 3);
    QVERIFY2(Fields.at(1).toLongLong() != QCoreApplication::applicationPid(), Stat.constData());
    QVERIFY2(Fields.at(3).toLongLong() != getsid(0), Stat.constData());
}

void TestClipboardServer::brokenServers_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("outcome");

    const QString NotTaken =
        u"EClipboardException: Cannot open clipboard: The display did not hand the clipboard over"_s;
    QTest::newRow("ends at once") << u"exit 0"_s << NotTaken;
    QTest::newRow("ends after reading the text") << u"cat <&$T > /dev/null; exit 1"_s << NotTaken;
    QTest::newRow("answers no") << u"cat <&$T > /dev/null; printf 0 >&$R"_s << NotTaken;
    QTest::newRow("closes the answer pipe, then lingers")
        << u"exec 4>&-; cat <&$T > /dev/null; sleep 30"_s << NotTaken;
    QTest::newRow("cannot be run") << QString() << NotTaken;
    // The server's own reasons reach the user as they are.
    QTest::newRow("finds no display")
        << u"cat <&$T > /dev/null; printf D >&$R"_s
        << u"EClipboardException: Cannot open clipboard: No display is available"_s;
    QTest::newRow("finds only a compositor without data-control")
        << u"cat <&$T > /dev/null; printf W >&$R"_s
        << u"EClipboardException: Cannot open clipboard: This Wayland compositor lets only a "
           "window with the focus set the clipboard, and no X display answers; run XWayland "
           "(DISPLAY), or a compositor with the data-control protocol, such as KDE Plasma or sway"_s;
    QTest::newRow("answers something else") << u"cat <&$T > /dev/null; printf x >&$R"_s << NotTaken;
}

void TestClipboardServer::brokenServers()
{
    // Each is told apart well before the time-out.
    QFETCH(QString, body);
    QFETCH(QString, outcome);

    const QString Server = body.isNull() ? InDir(u"no such program"_s) : StandIn(body);
    QVERIFY(!Server.isEmpty());
    QElapsedTimer Timer;
    Timer.start();
    QCOMPARE(Outcome(u"secret"_s, Server, 30s), outcome);
    QVERIFY2(Timer.elapsed() < 15000, qPrintable(QString::number(Timer.elapsed())));
}

void TestClipboardServer::silentServerTimesOutAndIsKilled_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("units");

    QTest::newRow("reads the text, never answers")
        << u"cat <&$T > /dev/null; exec sleep 60"_s << 20;
    // The run is stuck in its writes: the deadline holds for them too.
    QTest::newRow("never reads") << u"exec sleep 60"_s << 1000000;
}

void TestClipboardServer::silentServerTimesOutAndIsKilled()
{
    QFETCH(QString, body);
    QFETCH(int, units);

    const QString Server = StandIn(body);
    QVERIFY(!Server.isEmpty());
    QElapsedTimer Timer;
    Timer.start();
    QCOMPARE(Outcome(QString(units, u'p'), Server, 1500ms),
             u"EClipboardException: Cannot open clipboard: "_s + SystemText(ETIMEDOUT));
    QVERIFY2(Timer.elapsed() >= 1400 && Timer.elapsed() < 10000,
             qPrintable(QString::number(Timer.elapsed())));

    // A server that answered now would take the clipboard after the run gave up.
    const qint64 Pid = StandInPid();
    QVERIFY(Pid > 0);
    QTRY_VERIFY_WITH_TIMEOUT(HasEnded(Pid), 5000);
}

QTEST_GUILESS_MAIN(TestClipboardServer)
#include "tst_clipboardserver.moc"
