// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The About window of the real executable in a real X11 session: an Xvfb of
// the test's own, xdotool for keys and clicks, xclip for the clipboard and
// ImageMagick's import for a screenshot, which is kept in the build folder.

#include "KestrixBuildConfig.h"
#include "support/XvfbSession.h"
#include "versioninfo/MyVersionInfo.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

constexpr int StepTimeoutMs = 10000;
const QString ClipboardSentinel = QStringLiteral("untouched");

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
    void ctrlCCopiesVersionLine();
    void escHidesAndShiftF1ShowsAgain();

private:
    QProcessEnvironment Tools() const { return FXvfb.ToolEnvironment(); }
    QByteArray Run(const QString& Program, const QStringList& Args, bool* Ok = nullptr)
    {
        return RunTool(Program, Args, Tools(), Ok, StepTimeoutMs);
    }
    bool IsVisible(const QString& Name) { return !VisibleWindows(Tools(), Name).isEmpty(); }
    QString WaitForWindow(const QString& Name) { return ::WaitForWindow(Tools(), Name); }
    bool WaitUntilHidden(const QString& Name)
    {
        return WaitUntilNoWindow(Tools(), Name, StepTimeoutMs);
    }
    TGeometry Geometry(const QString& Window);
    void PressShiftF1() { PressKeys(Tools(), FMainWindow, QStringLiteral("shift+F1")); }
    QString Clipboard() { return QString::fromUtf8(ReadClipboard(Tools())); }
    // Another program's text on the clipboard, which a copy replaces.
    bool TakeClipboardWithSentinel()
    {
        return TakeClipboard(Tools(), ClipboardSentinel.toUtf8()) &&
               Clipboard() == ClipboardSentinel;
    }
    // The line the About window copies, for the version this build has.
    static QString VersionLine()
    {
        SetApplicationVersionForTesting({KESTRIX_VERSION_MAJOR + 0, KESTRIX_VERSION_MINOR + 0,
                                         KESTRIX_VERSION_RELEASE + 0, KESTRIX_VERSION_BUILD + 0});
        return QStringLiteral("Kestrix ") + GetVersionString() + QStringLiteral(" (2015-02-25)");
    }

    // Declared first so that it ends last, after the executable.
    TXvfbSession FXvfb;
    TStartedKestrix FKestrix;
    QTemporaryDir FDir;
    QString FMainWindow;
};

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

void TestAboutX11::initTestCase()
{
    QVERIFY2(QFileInfo(QStringLiteral(KESTRIX_BINARY)).isExecutable(),
             "the kestrix executable has not been built: " KESTRIX_BINARY);
    QVERIFY(FDir.isValid());
    QVERIFY2(FXvfb.Start(), "no Xvfb could be started");

    // A copy of its own, so that the settings file it writes on closing stays
    // in the test's folder.
    const QString Binary = FDir.filePath(QStringLiteral("bin/kestrix"));
    QVERIFY(CopyKestrix(Binary));
    const QString RuntimeDir = FDir.filePath(QStringLiteral("runtime"));
    QVERIFY(QDir().mkdir(RuntimeDir));
    QFile::setPermissions(RuntimeDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    FKestrix.setStandardInputFile(QProcess::nullDevice());
    FKestrix.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QVERIFY(
        FKestrix.Start(Binary, {}, FDir.path(), KestrixEnvironment(FXvfb.Display(), RuntimeDir)));
    FMainWindow = WaitForWindow(QStringLiteral("Kestrix"));
    QVERIFY2(!FMainWindow.isEmpty(), "the main window did not appear");
    QVERIFY(!IsVisible(QStringLiteral("About")));
}

void TestAboutX11::cleanupTestCase()
{
    StopProcess(FKestrix);
    FXvfb.Stop();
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
    QVERIFY2(TakeScreenshot(Tools(), QStringLiteral("root"), Root),
             "import could not take the screenshot");
    QVERIFY2(TakeScreenshot(Tools(), About, Shot), "import could not take the window's picture");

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

    const QString Line = VersionLine();
    QVERIFY(TakeClipboardWithSentinel());

    const QString About = WaitForWindow(QStringLiteral("About"));
    QVERIFY(!About.isEmpty());
    Run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QStringLiteral("--window"), About, QString::number(x),
         QString::number(y), QStringLiteral("click"), button});
    if (copies) {
        QTRY_COMPARE_WITH_TIMEOUT(Clipboard(), Line, StepTimeoutMs);
    } else {
        // That nothing comes is the test: a click that copies does so well
        // within this pause, and no later event would show that it did not.
        QTest::qWait(500);
        QCOMPARE(Clipboard(), ClipboardSentinel);
    }
    QVERIFY(IsVisible(QStringLiteral("About")));
}

// The keyboard's way to the same line, as X11 delivers the key to the
// window that has the focus.
void TestAboutX11::ctrlCCopiesVersionLine()
{
    const QString Line = VersionLine();
    QVERIFY(TakeClipboardWithSentinel());

    const QString About = WaitForWindow(QStringLiteral("About"));
    QVERIFY(!About.isEmpty());
    QVERIFY(PressKeys(Tools(), About, QStringLiteral("ctrl+c")));
    QTRY_COMPARE_WITH_TIMEOUT(Clipboard(), Line, StepTimeoutMs);
    QVERIFY(IsVisible(QStringLiteral("About")));
}

void TestAboutX11::escHidesAndShiftF1ShowsAgain()
{
    QString About = WaitForWindow(QStringLiteral("About"));
    QVERIFY(!About.isEmpty());
    PressKeys(Tools(), About, QStringLiteral("Escape"));
    QVERIFY2(WaitUntilHidden(QStringLiteral("About")), "Esc did not hide the About window");
    QCOMPARE(FKestrix.state(), QProcess::Running);

    PressShiftF1();
    About = WaitForWindow(QStringLiteral("About"));
    QVERIFY2(!About.isEmpty(), "the About window did not come back");
    QCOMPARE(Geometry(About).Width, 337);
}

QTEST_GUILESS_MAIN(TestAboutX11)
#include "tst_about_x11.moc"
