// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A real clipboard manager, CopyQ from Debian, watching an Xvfb of the test's
// own: the passwords that /clipboard and the pane's Ctrl+C put on the
// clipboard never reach its history, while a text that any other program
// copies does.

#include "support/SettingsFiles.h"
#include "support/TestFiles.h"
#include "support/XvfbSession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <signal.h>

using namespace Qt::StringLiterals;

class TestClipboardManagers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void copyqKeepsNoPassword_data();
    void copyqKeepsNoPassword();

private:
    QProcessEnvironment CopyqEnvironment() const
    {
        QProcessEnvironment Env = FXvfb.ToolEnvironment();
        for (const auto& [Name, Folder] :
             {std::pair{u"HOME"_s, u"home"_s}, std::pair{u"XDG_CONFIG_HOME"_s, u"config"_s},
              std::pair{u"XDG_DATA_HOME"_s, u"data"_s}, std::pair{u"XDG_CACHE_HOME"_s, u"cache"_s}})
            Env.insert(Name, FHome.filePath(Folder));
        Env.insert(u"XDG_RUNTIME_DIR"_s, FHome.path());
        Env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        return Env;
    }
    // The number of items in CopyQ's history, -1 when it does not answer.
    int HistorySize() const
    {
        bool Ok = false;
        const QByteArray Out = RunTool(u"copyq"_s, {u"count"_s}, CopyqEnvironment(), &Ok);
        return Ok ? Out.trimmed().toInt() : -1;
    }
    QByteArray HistoryItem(int Row) const
    {
        return RunTool(u"copyq"_s, {u"read"_s, QString::number(Row)}, CopyqEnvironment());
    }
    // Another program copies Text, and CopyQ records it: it watches, and has
    // handled every change of the clipboard before this one. A copy made
    // before CopyQ watches is never recorded: a probe for that waits less.
    bool CopyAndSeeRecorded(const QByteArray& Text, int TimeoutMs = 10000)
    {
        const int Before = HistorySize();
        if (Before < 0 || !TakeClipboard(FXvfb.ToolEnvironment(), Text))
            return false;
        const QDeadlineTimer Deadline(TimeoutMs);
        for (;;) {
            if (HistorySize() == Before + 1 && HistoryItem(0) == Text)
                return true;
            if (Deadline.hasExpired())
                return false;
            QTest::qWait(50);
        }
    }

    TXvfbSession FXvfb;
    QTemporaryDir FHome;
    QTemporaryDir FSandbox;
    QString FExe;
    std::unique_ptr<QProcess> FCopyq;
};

void TestClipboardManagers::initTestCase()
{
    QVERIFY2(!QStandardPaths::findExecutable(u"copyq"_s).isEmpty(),
             "copyq is missing (scripts/install-deps.sh test)");
    QVERIFY2(FXvfb.Start(), "Xvfb could not be started");
    QVERIFY(FHome.isValid() && FSandbox.isValid());
    FExe = QFileInfo(FSandbox.path()).canonicalFilePath() + u"/bin/kestrix"_s;
    QVERIFY(CopyKestrix(FExe));

    FCopyq = std::make_unique<QProcess>();
    FCopyq->setProcessEnvironment(CopyqEnvironment());
    FCopyq->setStandardOutputFile(FHome.filePath(u"copyq.log"_s));
    FCopyq->setStandardErrorFile(FHome.filePath(u"copyq.log"_s));
    FCopyq->start(u"copyq"_s, QStringList());
    QVERIFY(FCopyq->waitForStarted(10000));
    // Its clipboard monitor starts a moment after the server: a copy that it
    // records shows that it watches.
    bool Watching = false;
    for (int Try = 0; Try < 20 && !Watching; ++Try)
        Watching = CopyAndSeeRecorded("kestrix-test-probe-" + QByteArray::number(Try), 2000);
    QVERIFY2(Watching, ReadAll(FHome.filePath(u"copyq.log"_s)).right(2000).constData());
}

void TestClipboardManagers::cleanupTestCase()
{
    if (FCopyq) {
        RunTool(u"copyq"_s, {u"exit"_s}, CopyqEnvironment());
        StopProcess(*FCopyq);
    }
    FXvfb.Stop();
}

void TestClipboardManagers::copyqKeepsNoPassword_data()
{
    QTest::addColumn<bool>("fromPane");

    QTest::newRow("/clipboard") << false;
    QTest::newRow("the pane's Ctrl+C") << true;
}

void TestClipboardManagers::copyqKeepsNoPassword()
{
    QFETCH(bool, fromPane);

    const QProcessEnvironment Env = KestrixEnvironment(FXvfb.Display(), FHome.path());
    const QProcessEnvironment Tools = FXvfb.ToolEnvironment();
    const int Before = HistorySize();
    QVERIFY(Before > 0);
    QByteArray Copied;
    if (!fromPane) {
        QProcess Run;
        Run.setProcessEnvironment(Env);
        Run.start(FExe, {u"/clipboard"_s});
        QVERIFY(Run.waitForFinished(30000));
        QCOMPARE(Run.exitCode(), 0);
        Copied = ReadClipboard(Tools);
    } else {
        // F5 fills the pane, a click into it gives it the focus, and the
        // whole list is copied.
        TStartedKestrix Kestrix;
        QVERIFY(Kestrix.Start(FExe, {}, FSandbox.path(), Env));
        const QString Window = WaitForWindow(Tools, u"Kestrix"_s);
        QVERIFY2(!Window.isEmpty(), "the main window did not open");
        QVERIFY(PressKeys(Tools, Window, u"F5"_s));
        bool Ok = false;
        Xdotool(Tools,
                {u"mousemove"_s, u"--window"_s, Window, u"--sync"_s, u"452"_s, u"150"_s, u"click"_s,
                 u"1"_s},
                &Ok);
        QVERIFY(Ok);
        QVERIFY(PressKeys(Tools, Window, u"ctrl+a"_s));
        QVERIFY(PressKeys(Tools, Window, u"ctrl+c"_s));
        QTRY_VERIFY_WITH_TIMEOUT((Copied = ReadClipboard(Tools)).count('\n') == 4, 10000);
        QCOMPARE(ReadClipboard(Tools, u"application/x-copyq-hidden"_s), QByteArray("1"));
        QVERIFY(PressKeys(Tools, Window, u"alt+F4"_s));
        QVERIFY(Kestrix.waitForFinished(15000));
    }
    QVERIFY2(Copied.size() >= 50, Copied.constData());

    // CopyQ handles the changes in order: once it has recorded the next copy,
    // it has seen the passwords too.
    // (CopyQ moves a text it already holds to the top instead of adding it.)
    QVERIFY(CopyAndSeeRecorded(QByteArray("kestrix-test-after-") + QTest::currentDataTag()));
    QCOMPARE(HistorySize(), Before + 1);
    for (int Row = 0; Row < HistorySize(); ++Row)
        QVERIFY2(!HistoryItem(Row).contains(Copied.left(10)), "CopyQ keeps a password");
}

QTEST_GUILESS_MAIN(TestClipboardManagers)
#include "tst_clipboardmanagers_x11.moc"
