// The real kestrix executable in a real X11 window, under an Xvfb that this
// test starts and stops: typing, F5, the pane's text through the clipboard,
// a screenshot for a person to look at, Alt+F4 and the settings file it leaves.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QByteArray Utf8Mark("\xEF\xBB\xBF");

// The pool of the design values.
const QString DefaultPoolClass = u"[a-hjkmnp-zA-HJ-NP-Z2-9]"_s;

QByteArray ReadAll(const QString& Path)
{
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

} // namespace

class TestMainWindowX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void generateScreenshotAndClose();

private:
    bool StartXvfb();
    QProcessEnvironment Environment() const;
    QString Run(const QString& Program, const QStringList& Args, bool* Ok = nullptr);
    QString Xdotool(const QStringList& Args) { return Run(u"xdotool"_s, Args); }
    QString WaitForWindow(const QString& Title);
    bool Keys(const QStringList& Keys);
    bool Type(const QString& Text);

    std::unique_ptr<QProcess> FXvfb;
    QString FDisplay;
    QTemporaryDir FRuntime;
};

void TestMainWindowX11::initTestCase()
{
    QVERIFY2(QFileInfo(QStringLiteral(KESTRIX_BINARY)).isExecutable(),
             "the kestrix executable has not been built: " KESTRIX_BINARY);
    QVERIFY2(StartXvfb(), "Xvfb could not be started");
}

void TestMainWindowX11::cleanupTestCase()
{
    if (FXvfb) {
        FXvfb->terminate();
        if (!FXvfb->waitForFinished(5000)) {
            FXvfb->kill();
            FXvfb->waitForFinished(5000);
        }
        FXvfb.reset();
    }
}

// The first free display from :90 up, probed until it answers.
bool TestMainWindowX11::StartXvfb()
{
    for (int Number = 90; Number < 140; ++Number) {
        if (QFileInfo::exists(u"/tmp/.X%1-lock"_s.arg(Number)) ||
            QFileInfo::exists(u"/tmp/.X11-unix/X%1"_s.arg(Number))) {
            continue;
        }
        const QString Display = u":%1"_s.arg(Number);
        auto Server = std::make_unique<QProcess>();
        Server->setStandardOutputFile(QProcess::nullDevice());
        Server->setStandardErrorFile(QProcess::nullDevice());
        Server->start(u"Xvfb"_s,
                      {Display, u"-nolisten"_s, u"tcp"_s, u"-screen"_s, u"0"_s, u"1024x768x24"_s});
        if (!Server->waitForStarted(5000)) {
            return false;
        }
        for (int Try = 0; Try < 100; ++Try) {
            if (Server->waitForFinished(100)) {
                break; // this display is taken after all
            }
            QProcess Probe;
            Probe.setStandardOutputFile(QProcess::nullDevice());
            Probe.setStandardErrorFile(QProcess::nullDevice());
            Probe.start(u"xdpyinfo"_s, {u"-display"_s, Display});
            if (Probe.waitForFinished(5000) && Probe.exitStatus() == QProcess::NormalExit &&
                Probe.exitCode() == 0) {
                FXvfb = std::move(Server);
                FDisplay = Display;
                return true;
            }
        }
        if (Server->state() != QProcess::NotRunning) {
            Server->kill();
            Server->waitForFinished(5000);
        }
    }
    return false;
}

QProcessEnvironment TestMainWindowX11::Environment() const
{
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    for (const QString& Name : {u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s, u"LANGUAGE"_s}) {
        Env.remove(Name);
    }
    Env.insert(u"DISPLAY"_s, FDisplay);
    Env.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
    Env.insert(u"XDG_RUNTIME_DIR"_s, FRuntime.path());
    return Env;
}

QString TestMainWindowX11::Run(const QString& Program, const QStringList& Args, bool* Ok)
{
    QProcess Process;
    Process.setProcessEnvironment(Environment());
    Process.start(Program, Args);
    const bool Finished = Process.waitForFinished(15000);
    if (!Finished) {
        Process.kill();
        Process.waitForFinished(5000);
    }
    if (Ok) {
        *Ok = Finished && Process.exitStatus() == QProcess::NormalExit && Process.exitCode() == 0;
    }
    return QString::fromUtf8(Process.readAllStandardOutput());
}

// The visible window titled exactly Title, once it is there.
QString TestMainWindowX11::WaitForWindow(const QString& Title)
{
    for (int Try = 0; Try < 150; ++Try) {
        const QStringList Ids = Xdotool({u"search"_s, u"--onlyvisible"_s, u"--name"_s,
                                         u"^%1$"_s.arg(QRegularExpression::escape(Title))})
                                    .split(u'\n', Qt::SkipEmptyParts);
        for (const QString& Id : Ids) {
            if (Xdotool({u"getwindowname"_s, Id}).trimmed() == Title) {
                return Id;
            }
        }
        QTest::qWait(100);
    }
    return QString();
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
    const QString Exe = Box.filePath(u"kestrix"_s);
    QVERIFY(QFile::copy(QStringLiteral(KESTRIX_BINARY), Exe));
    QVERIFY(QFile::setPermissions(Exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString Settings = Box.filePath(u"kestrix.ini"_s);

    QProcess Kestrix;
    Kestrix.setProcessEnvironment(Environment());
    Kestrix.setWorkingDirectory(Box.path());
    Kestrix.start(Exe, {});
    QVERIFY(Kestrix.waitForStarted(10000));
    const auto Stop = qScopeGuard([&Kestrix] {
        if (Kestrix.state() != QProcess::NotRunning) {
            Kestrix.kill();
            Kestrix.waitForFinished(5000);
        }
    });

    const QString Window = WaitForWindow(u"Kestrix"_s);
    QVERIFY2(!Window.isEmpty(), "the main window did not appear");
    bool Ok = false;
    Run(u"xdotool"_s, {u"windowfocus"_s, u"--sync"_s, Window}, &Ok);
    QVERIFY(Ok);
    QTest::qWait(300);

    // The focus starts in the length edit: a new length, typed and not left.
    QVERIFY(Keys({u"ctrl+a"_s, u"BackSpace"_s}));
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
    QFile::remove(Shot);
    Run(u"import"_s, {u"-window"_s, Window, Shot}, &Ok);
    QVERIFY2(Ok, "import could not take the screenshot");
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
    QCOMPARE(ReadAll(Settings), Utf8Mark + "[General]\r\n"
                                           "PasswordLength=12\r\n"
                                           "NumberOfPasswords=5\r\n"
                                           "UseLowerLetters=1\r\n"
                                           "UseUpperLetters=1\r\n"
                                           "UseDigits=1\r\n"
                                           "DoubleDigitProbability=1\r\n"
                                           "NoSimilarChars=1\r\n"
                                           "UseCustomChars=0\r\n"
                                           "UseCustomFormat=0\r\n"
                                           "CustomChars=\r\n"
                                           "CustomFormat=\r\n"
                                           "\r\n");
    QCOMPARE(QDir(Box.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             (QStringList{u"kestrix"_s, u"kestrix.ini"_s}));
}

QTEST_GUILESS_MAIN(TestMainWindowX11)
#include "tst_mainwindow_x11.moc"
