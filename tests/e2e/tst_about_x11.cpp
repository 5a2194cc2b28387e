// The About window of the real executable in a real X11 session: an Xvfb of
// the test's own, xdotool for keys and clicks, xclip for the clipboard and
// ImageMagick's import for a screenshot, which is kept in the build folder.

#include "KestrixBuildConfig.h"
#include "common/MyVersionInfo.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

constexpr int StepTimeoutMs = 10000;

struct TRgb
{
    int R = 0, G = 0, B = 0;
};

// A screenshot as plain pixels, read through ImageMagick's binary PPM so that
// the test needs nothing of Qt Gui.
class TPixmapFile
{
public:
    bool Load(const QString& FileName)
    {
        QProcess Convert;
        Convert.start(QStringLiteral("convert"), {FileName, QStringLiteral("ppm:-")});
        if (!Convert.waitForFinished(StepTimeoutMs) || Convert.exitCode() != 0)
            return false;
        const QByteArray Data = Convert.readAllStandardOutput();
        // "P6\n<width> <height>\n255\n" and then the pixels.
        const QList<QByteArray> Head = Data.left(64).split('\n');
        if (Head.size() < 4 || Head[0] != "P6" || Head[2] != "255")
            return false;
        const QList<QByteArray> Size = Head[1].split(' ');
        if (Size.size() != 2)
            return false;
        Width = Size[0].toInt();
        Height = Size[1].toInt();
        const qsizetype Start = Head[0].size() + Head[1].size() + Head[2].size() + 3;
        Pixels = Data.mid(Start);
        return Width > 0 && Height > 0 && Pixels.size() == qsizetype(Width) * Height * 3;
    }

    TRgb At(int X, int Y) const
    {
        const auto* P =
            reinterpret_cast<const uchar*>(Pixels.constData()) + (qsizetype(Y) * Width + X) * 3;
        return {P[0], P[1], P[2]};
    }

    int Width = 0;
    int Height = 0;

private:
    QByteArray Pixels;
};

bool IsWhite(TRgb C)
{
    return C.R == 255 && C.G == 255 && C.B == 255;
}

bool IsLinkBlue(TRgb C)
{
    return C.B >= 200 && C.R <= 80 && C.G <= 80;
}

bool IsDark(TRgb C)
{
    return C.R < 100 && C.G < 100 && C.B < 100;
}

struct TGeometry
{
    int X = 0, Y = 0, Width = 0, Height = 0;
};

} // namespace

class TestAboutX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void shiftF1ShowsAboutCentred();
    void screenshotShowsHeaderLogoAndLinks();
    void headerRightClick_data();
    void headerRightClick();
    void escHidesAndShiftF1ShowsAgain();

private:
    bool StartXvfb();
    QByteArray Run(const QString& Program, const QStringList& Args, bool* Ok = nullptr);
    QString FindWindow(const QString& Name, bool OnlyVisible);
    QString WaitForWindow(const QString& Name);
    bool WaitUntilHidden(const QString& Name);
    TGeometry Geometry(const QString& Window);
    void PressShiftF1();
    QString Clipboard();
    void SetClipboard(const QString& Text);

    QString FDisplay;
    std::unique_ptr<QProcess> FXvfb;
    std::unique_ptr<QProcess> FKestrix;
    QTemporaryDir FDir;
    QString FMainWindow;
};

bool TestAboutX11::StartXvfb()
{
    for (int Number = 90; Number < 140; ++Number) {
        if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(Number)) ||
            QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(Number)))
            continue;
        const QString Display = QStringLiteral(":%1").arg(Number);
        auto Server = std::make_unique<QProcess>();
        Server->setStandardOutputFile(QProcess::nullDevice());
        Server->setStandardErrorFile(QProcess::nullDevice());
        Server->start(QStringLiteral("Xvfb"), {Display, QStringLiteral("-nolisten"),
                                               QStringLiteral("tcp"), QStringLiteral("-screen"),
                                               QStringLiteral("0"), QStringLiteral("1024x768x24")});
        if (!Server->waitForStarted(5000))
            return false;
        for (int Try = 0; Try < 100; ++Try) {
            if (Server->waitForFinished(100))
                break; // the display was taken after all
            QProcess Probe;
            Probe.setStandardOutputFile(QProcess::nullDevice());
            Probe.setStandardErrorFile(QProcess::nullDevice());
            Probe.start(QStringLiteral("xdpyinfo"), {QStringLiteral("-display"), Display});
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

QByteArray TestAboutX11::Run(const QString& Program, const QStringList& Args, bool* Ok)
{
    QProcess Process;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(QStringLiteral("DISPLAY"), FDisplay);
    Process.setProcessEnvironment(Env);
    Process.setStandardInputFile(QProcess::nullDevice());
    Process.start(Program, Args);
    const bool Done = Process.waitForFinished(StepTimeoutMs);
    if (Ok)
        *Ok = Done && Process.exitStatus() == QProcess::NormalExit && Process.exitCode() == 0;
    return Process.readAllStandardOutput();
}

QString TestAboutX11::FindWindow(const QString& Name, bool OnlyVisible)
{
    QStringList Args{QStringLiteral("search")};
    if (OnlyVisible)
        Args << QStringLiteral("--onlyvisible");
    Args << QStringLiteral("--name") << QStringLiteral("^%1$").arg(Name);
    const QList<QByteArray> Ids = Run(QStringLiteral("xdotool"), Args).trimmed().split('\n');
    return Ids.isEmpty() ? QString() : QString::fromLatin1(Ids.last()).trimmed();
}

QString TestAboutX11::WaitForWindow(const QString& Name)
{
    QElapsedTimer Timer;
    Timer.start();
    while (Timer.elapsed() < StepTimeoutMs) {
        const QString Id = FindWindow(Name, true);
        if (!Id.isEmpty())
            return Id;
        QThread::msleep(100);
    }
    return QString();
}

bool TestAboutX11::WaitUntilHidden(const QString& Name)
{
    QElapsedTimer Timer;
    Timer.start();
    while (Timer.elapsed() < StepTimeoutMs) {
        if (FindWindow(Name, true).isEmpty())
            return true;
        QThread::msleep(100);
    }
    return false;
}

TGeometry TestAboutX11::Geometry(const QString& Window)
{
    // --shell prints X=, Y=, WIDTH=, HEIGHT= lines.
    TGeometry G;
    const QByteArray Out = Run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"),
                                                           QStringLiteral("--shell"), Window});
    for (const QByteArray& Line : Out.split('\n')) {
        const QList<QByteArray> Pair = Line.split('=');
        if (Pair.size() != 2)
            continue;
        const int Value = Pair[1].toInt();
        if (Pair[0] == "X")
            G.X = Value;
        else if (Pair[0] == "Y")
            G.Y = Value;
        else if (Pair[0] == "WIDTH")
            G.Width = Value;
        else if (Pair[0] == "HEIGHT")
            G.Height = Value;
    }
    return G;
}

void TestAboutX11::PressShiftF1()
{
    Run(QStringLiteral("xdotool"),
        {QStringLiteral("windowfocus"), QStringLiteral("--sync"), FMainWindow});
    Run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("shift+F1")});
}

QString TestAboutX11::Clipboard()
{
    return QString::fromUtf8(
        Run(QStringLiteral("xclip"),
            {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")}));
}

void TestAboutX11::SetClipboard(const QString& Text)
{
    // xclip serves the text until another client takes the clipboard, or
    // until the X server ends with the test.
    QProcess Xclip;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(QStringLiteral("DISPLAY"), FDisplay);
    Xclip.setProcessEnvironment(Env);
    Xclip.setStandardOutputFile(QProcess::nullDevice());
    Xclip.setStandardErrorFile(QProcess::nullDevice());
    Xclip.start(QStringLiteral("xclip"),
                {QStringLiteral("-i"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
    Xclip.write(Text.toUtf8());
    Xclip.closeWriteChannel();
    Xclip.waitForFinished(StepTimeoutMs);
}

void TestAboutX11::initTestCase()
{
    QVERIFY2(QFileInfo(QStringLiteral(KESTRIX_BINARY)).isExecutable(),
             "the kestrix executable has not been built: " KESTRIX_BINARY);
    QVERIFY(FDir.isValid());
    QVERIFY2(StartXvfb(), "no Xvfb could be started");

    // A copy of its own, so that the settings file it writes on closing stays
    // in the test's folder.
    const QString Binary = FDir.filePath(QStringLiteral("kestrix"));
    QVERIFY(QFile::copy(QStringLiteral(KESTRIX_BINARY), Binary));
    const QString RuntimeDir = FDir.filePath(QStringLiteral("runtime"));
    QVERIFY(QDir().mkdir(RuntimeDir));
    QFile::setPermissions(RuntimeDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    FKestrix = std::make_unique<QProcess>();
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    Env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    Env.insert(QStringLiteral("DISPLAY"), FDisplay);
    Env.insert(QStringLiteral("XDG_RUNTIME_DIR"), RuntimeDir);
    FKestrix->setProcessEnvironment(Env);
    FKestrix->setWorkingDirectory(FDir.path());
    FKestrix->setStandardInputFile(QProcess::nullDevice());
    FKestrix->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FKestrix->start(Binary, {});
    QVERIFY(FKestrix->waitForStarted(StepTimeoutMs));
    FMainWindow = WaitForWindow(QStringLiteral("Kestrix"));
    QVERIFY2(!FMainWindow.isEmpty(), "the main window did not appear");
    QVERIFY(FindWindow(QStringLiteral("About"), true).isEmpty());
}

void TestAboutX11::cleanupTestCase()
{
    if (FKestrix && FKestrix->state() != QProcess::NotRunning) {
        FKestrix->terminate();
        if (!FKestrix->waitForFinished(5000)) {
            FKestrix->kill();
            FKestrix->waitForFinished(5000);
        }
    }
    if (FXvfb) {
        FXvfb->terminate();
        if (!FXvfb->waitForFinished(5000)) {
            FXvfb->kill();
            FXvfb->waitForFinished(5000);
        }
    }
}

void TestAboutX11::shiftF1ShowsAboutCentred()
{
    PressShiftF1();
    const QString About = WaitForWindow(QStringLiteral("About"));
    QVERIFY2(!About.isEmpty(), "Shift+F1 did not show the About window");
    const TGeometry A = Geometry(About);
    const TGeometry M = Geometry(FMainWindow);
    QCOMPARE(A.Width, 337);
    QCOMPARE(A.Height, 208);
    // Centred, give or take the rounding of odd sizes.
    QVERIFY(qAbs((A.X + A.Width / 2) - (M.X + M.Width / 2)) <= 1);
    QVERIFY(qAbs((A.Y + A.Height / 2) - (M.Y + M.Height / 2)) <= 1);
}

void TestAboutX11::screenshotShowsHeaderLogoAndLinks()
{
    const QString About = WaitForWindow(QStringLiteral("About"));
    QVERIFY(!About.isEmpty());
    // Keep the pointer off the links, so that neither is underlined.
    Run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QStringLiteral("1000"), QStringLiteral("760")});
    QThread::msleep(300);

    const QString Root = QStringLiteral(KESTRIX_BUILD_DIR "/about-x11-screen.png");
    const QString Shot = QStringLiteral(KESTRIX_BUILD_DIR "/about-x11.png");
    bool Ok = false;
    Run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), Root}, &Ok);
    QVERIFY2(Ok, "import could not take the screenshot");
    Run(QStringLiteral("import"), {QStringLiteral("-window"), About, Shot}, &Ok);
    QVERIFY2(Ok, "import could not take the window's picture");

    TPixmapFile Image;
    QVERIFY(Image.Load(Shot));
    QCOMPARE(Image.Width, 337);
    QCOMPARE(Image.Height, 208);

    // The white header, with its etched rule as the bottom rows.
    QVERIFY(IsWhite(Image.At(330, 4)));
    QVERIFY(IsWhite(Image.At(110, 60)));
    QVERIFY(IsWhite(Image.At(330, 84)));
    QVERIFY(!IsWhite(Image.At(330, 87)));
    QVERIFY(!IsWhite(Image.At(330, 95))); // the body has the button face colour

    // The logo's tile, centred in its box at (16, 8): its blue at logo pixel (10, 45).
    const TRgb Tile = Image.At(16 + 8 + 10, 8 + 4 + 45);
    QVERIFY2(Tile.B > 120 && Tile.R < 60, "no logo where it belongs");
    QVERIFY(IsWhite(Image.At(16 + 2, 8 + 2)));

    // Each text lies wholly inside the window: ink on its rows, and a clear
    // margin before the right edge.
    const auto InkColumns = [&Image](int Top, int Bottom, auto IsInk, int& First, int& Last) {
        First = Image.Width;
        Last = -1;
        for (int Y = Top; Y <= Bottom; ++Y)
            for (int X = 0; X < Image.Width; ++X)
                if (IsInk(Image.At(X, Y))) {
                    First = qMin(First, X);
                    Last = qMax(Last, X);
                }
    };
    int First = 0, Last = 0;
    InkColumns(128, 142, IsLinkBlue, First, Last);
    QVERIFY2(Last >= 0, "the e-mail link shows no blue text");
    QVERIFY(First >= 112 && Last < Image.Width - 4);
    InkColumns(152, 166, IsLinkBlue, First, Last);
    QVERIFY2(Last >= 0, "the web-site link shows no blue text");
    QVERIFY(First >= 112 && Last < Image.Width - 4);
    InkColumns(8, 44, IsDark, First, Last);
    QVERIFY2(Last >= 120, "no title");
    QVERIFY(Last < Image.Width - 4);
}

void TestAboutX11::headerRightClick_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("copies");
    QTest::newRow("right over the white area") << 320 << 10 << QStringLiteral("3") << true;
    QTest::newRow("left over the white area") << 320 << 10 << QStringLiteral("1") << false;
    QTest::newRow("right over the title") << 130 << 25 << QStringLiteral("3") << false;
    QTest::newRow("right over the logo") << 56 << 44 << QStringLiteral("3") << false;
}

void TestAboutX11::headerRightClick()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(QString, button);
    QFETCH(bool, copies);

    SetApplicationVersionForTesting({KESTRIX_VERSION_MAJOR + 0, KESTRIX_VERSION_MINOR + 0,
                                     KESTRIX_VERSION_RELEASE + 0, KESTRIX_VERSION_BUILD + 0});
    const QString Line =
        QStringLiteral("Kestrix ") + GetVersionString() + QStringLiteral(" (2015-02-25)");
    const QString Sentinel = QStringLiteral("untouched");
    SetClipboard(Sentinel);
    QCOMPARE(Clipboard(), Sentinel);

    const QString About = WaitForWindow(QStringLiteral("About"));
    QVERIFY(!About.isEmpty());
    Run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QStringLiteral("--window"), About, QString::number(x),
         QString::number(y), QStringLiteral("click"), button});
    if (copies) {
        QTRY_COMPARE_WITH_TIMEOUT(Clipboard(), Line, StepTimeoutMs);
    } else {
        QTest::qWait(500);
        QCOMPARE(Clipboard(), Sentinel);
    }
    QVERIFY(!FindWindow(QStringLiteral("About"), true).isEmpty());
}

void TestAboutX11::escHidesAndShiftF1ShowsAgain()
{
    QString About = WaitForWindow(QStringLiteral("About"));
    QVERIFY(!About.isEmpty());
    Run(QStringLiteral("xdotool"),
        {QStringLiteral("windowfocus"), QStringLiteral("--sync"), About});
    Run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
    QVERIFY2(WaitUntilHidden(QStringLiteral("About")), "Esc did not hide the About window");
    QCOMPARE(FKestrix->state(), QProcess::Running);

    PressShiftF1();
    About = WaitForWindow(QStringLiteral("About"));
    QVERIFY2(!About.isEmpty(), "the About window did not come back");
    QCOMPARE(Geometry(About).Width, 337);
}

QTEST_GUILESS_MAIN(TestAboutX11)
#include "tst_about_x11.moc"
