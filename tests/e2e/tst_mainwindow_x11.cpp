// The real kestrix executable in a real X11 window, under an Xvfb that this
// test starts and stops: typing, F5, the pane's text through the clipboard,
// a screenshot for a person to look at, Alt+F4 and the settings file it leaves.

#include "support/SettingsFiles.h"
#include "support/TestFiles.h"
#include "support/XvfbSession.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The pool of the design values.
const QString DefaultPoolClass = u"[a-hjkmnp-zA-HJ-NP-Z2-9]"_s;

} // namespace

class TestMainWindowX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void generateScreenshotAndClose();

private:
    QProcessEnvironment Environment() const
    {
        return KestrixEnvironment(FXvfb.Display(), FRuntime.path());
    }
    QString Run(const QString& Program, const QStringList& Args, bool* Ok = nullptr)
    {
        return QString::fromUtf8(RunTool(Program, Args, Environment(), Ok, 15000));
    }
    bool Keys(const QStringList& Keys);
    bool Type(const QString& Text);

    TXvfbSession FXvfb;
    QTemporaryDir FRuntime;
};

void TestMainWindowX11::initTestCase()
{
    QVERIFY2(QFileInfo(QStringLiteral(KESTRIX_BINARY)).isExecutable(),
             "the kestrix executable has not been built: " KESTRIX_BINARY);
    QVERIFY2(FXvfb.Start(), "Xvfb could not be started");
}

void TestMainWindowX11::cleanupTestCase()
{
    FXvfb.Stop();
}

// Real key presses (XTEST) to the window that has the focus.
bool TestMainWindowX11::Keys(const QStringList& Keys)
{
    bool Ok = false;
    Run(u"xdotool"_s, QStringList{u"key"_s, u"--delay"_s, u"30"_s} + Keys, &Ok);
    QTest::qWait(200);
    return Ok;
}

bool TestMainWindowX11::Type(const QString& Text)
{
    bool Ok = false;
    Run(u"xdotool"_s, {u"type"_s, u"--delay"_s, u"30"_s, Text}, &Ok);
    QTest::qWait(200);
    return Ok;
}

void TestMainWindowX11::generateScreenshotAndClose()
{
    // A copy of the executable in a folder of its own: the settings file is
    // the one beside it.
    QTemporaryDir Box;
    QVERIFY(Box.isValid());
    const QString Exe = Box.filePath(u"bin/kestrix"_s);
    QVERIFY(CopyKestrix(Exe));
    const QString Settings = Box.filePath(u"bin/kestrix.ini"_s);

    TStartedKestrix Kestrix;
    QVERIFY(Kestrix.Start(Exe, {}, Box.path(), Environment()));

    const QString Window = WaitForWindow(Environment(), u"Kestrix"_s);
    QVERIFY2(!Window.isEmpty(), "the main window did not appear");
    bool Ok = false;
    Run(u"xdotool"_s, {u"windowfocus"_s, u"--sync"_s, Window}, &Ok);
    QVERIFY(Ok);
    QTest::qWait(300);

    // The focus starts in the length edit, its text selected: a new length
    // typed over it, and not left.
    QVERIFY(Type(u"12"_s));
    QVERIFY(Keys({u"F5"_s}));

    // Into the pane (last in the tab order), select all, copy.
    QStringList Tabs(12, u"Tab"_s);
    QVERIFY(Keys(Tabs));
    QVERIFY(Keys({u"ctrl+a"_s, u"ctrl+c"_s}));
    const QString Copied = Run(u"xclip"_s, {u"-o"_s, u"-selection"_s, u"clipboard"_s}, &Ok);
    QVERIFY2(Ok, "nothing on the clipboard");
    const QStringList Lines = Copied.split(u'\n');
    QCOMPARE(Lines.size(), 5);
    const QRegularExpression Password(u"^%1{12}$"_s.arg(DefaultPoolClass));
    for (const QString& Line : Lines) {
        QVERIFY2(Password.match(Line).hasMatch(), qPrintable(Line));
    }

    // For a person to look at: every control and caption in a real window.
    const QString Shot = QStringLiteral(KESTRIX_BUILD_DIR "/mainwindow-x11.png");
    QVERIFY2(TakeScreenshot(Environment(), Window, Shot), "import could not take the screenshot");
    // A PNG of at least the design size: width and height from its header.
    const QByteArray Png = ReadAll(Shot);
    QVERIFY(Png.startsWith("\x89PNG\r\n\x1A\n") && Png.size() > 24);
    const auto Big = [&Png](int At) {
        return (quint32(quint8(Png[At])) << 24) | (quint32(quint8(Png[At + 1])) << 16) |
               (quint32(quint8(Png[At + 2])) << 8) | quint32(quint8(Png[At + 3]));
    };
    QVERIFY(Big(16) >= 577 && Big(20) >= 369);
    qInfo("screenshot: %s", qPrintable(Shot));

    QVERIFY(Keys({u"alt+F4"_s}));
    // The wait in Keys may already have seen the process end.
    QVERIFY2(Kestrix.state() == QProcess::NotRunning || Kestrix.waitForFinished(15000),
             "still running after Alt+F4");
    QCOMPARE(Kestrix.exitStatus(), QProcess::NormalExit);
    QCOMPARE(Kestrix.exitCode(), 0);
    QCOMPARE(ReadAll(Settings), WrittenSettings({{"PasswordLength", "12"}}));
    QCOMPARE(QDir(Box.filePath(u"bin"_s)).entryList(QDir::Files | QDir::Hidden | QDir::System),
             (QStringList{u"kestrix"_s, u"kestrix.ini"_s}));
}

QTEST_GUILESS_MAIN(TestMainWindowX11)
#include "tst_mainwindow_x11.moc"
