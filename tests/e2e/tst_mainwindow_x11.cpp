// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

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

#include <algorithm>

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
    void openingGeometry();

private:
    QProcessEnvironment Environment() const
    {
        return KestrixEnvironment(FXvfb.Display(), FRuntime.path());
    }
    QString Run(const QString& Program, const QStringList& Args, bool* Ok = nullptr)
    {
        return QString::fromUtf8(RunTool(Program, Args, Environment(), Ok, 15000));
    }
    bool Keys(const QStringList& Keys) const { return TypeKeys(Environment(), Keys); }
    bool Type(const QString& Text) const { return TypeText(Environment(), Text); }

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
    QVERIFY(FocusWindow(Environment(), Window));

    // The focus starts in the length edit, its text selected: a new length
    // typed over it, and not left.
    QVERIFY(Type(u"12"_s));
    QVERIFY(Keys({u"F5"_s}));

    // Into the pane (last in the tab order), select all, copy.
    QStringList Tabs(12, u"Tab"_s);
    QVERIFY(Keys(Tabs));
    const QByteArray Copied = CopyFromFocus(Environment(), Window);
    QVERIFY2(!Copied.isNull(), "nothing on the clipboard");
    const QStringList Lines = QString::fromUtf8(Copied).split(u'\n');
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
    QVERIFY2(Kestrix.state() == QProcess::NotRunning || Kestrix.waitForFinished(15000),
             "still running after Alt+F4");
    QCOMPARE(Kestrix.exitStatus(), QProcess::NormalExit);
    QCOMPARE(Kestrix.exitCode(), 0);
    QCOMPARE(ReadAll(Settings), WrittenSettings({{"PasswordLength", "12"}}));
    QCOMPARE(QDir(Box.filePath(u"bin"_s)).entryList(QDir::Files | QDir::Hidden | QDir::System),
             (QStringList{u"kestrix"_s, u"kestrix.ini"_s}));
}

namespace {

// One column of a PNG as 8-bit grey values, top to bottom, read by ImageMagick.
QByteArray GreyColumn(const QString& Png, int X, int Height, const QProcessEnvironment& Env)
{
    bool Ok = false;
    const QByteArray Grey = RunTool(u"convert"_s,
                                    {Png, u"-crop"_s, u"1x%1+%2+0"_s.arg(Height).arg(X),
                                     u"+repage"_s, u"-depth"_s, u"8"_s, u"gray:-"_s},
                                    Env, &Ok);
    return Ok && Grey.size() == Height ? Grey : QByteArray();
}

// The first row of Column from From up that stands out from the background
// at From: the bottom edge of the control the column crosses there. -1 when
// there is none.
int BottomEdge(const QByteArray& Column, qsizetype From)
{
    From = std::min(From, Column.size() - 1);
    const int Background = quint8(Column[From]);
    for (qsizetype Row = From; Row >= 0; --Row) {
        if (qAbs(int(quint8(Column[Row])) - Background) > 20)
            return int(Row);
    }
    return -1;
}

} // namespace

// The window as it opens: the design client area between a menu bar and a
// status bar of the heights they really have, so that the pane ends level with the Generate
// button, and a minimum that leaves that size alone.
void TestMainWindowX11::openingGeometry()
{
    QTemporaryDir Box;
    QVERIFY(Box.isValid());
    const QString Exe = Box.filePath(u"bin/kestrix"_s);
    QVERIFY(CopyKestrix(Exe));
    TStartedKestrix Kestrix;
    QVERIFY(Kestrix.Start(Exe, {}, Box.path(), Environment()));
    const QString Window = WaitForWindow(Environment(), u"Kestrix"_s);
    QVERIFY2(!Window.isEmpty(), "the main window did not appear");
    // A column through the empty pane, right of any text, left of its
    // scroll bar; another through the button. The window is painted once
    // the pane's white inside shows in the first.
    const QString Shot = QStringLiteral(KESTRIX_BUILD_DIR "/mainwindow-x11-opening.png");
    QByteArray Pane;
    QByteArray Button;
    const auto Painted = [&] {
        if (!TakeScreenshot(Environment(), Window, Shot))
            return false;
        const QString Info = Run(u"xwininfo"_s, {u"-id"_s, Window});
        const int Height = QRegularExpression(u"Height: (\\d+)"_s).match(Info).captured(1).toInt();
        Pane = GreyColumn(Shot, 535, Height, Environment());
        Button = GreyColumn(Shot, 100, Height, Environment());
        return Pane.contains(QByteArray(100, '\xFF'));
    };
    QTRY_VERIFY2_WITH_TIMEOUT(Painted(), "the window's pane was never painted", 10000);

    // Without a window manager the X window is the whole window, menu bar
    // included, and carries the minimum as a size hint.
    const QString Info = Run(u"xwininfo"_s, {u"-id"_s, Window});
    const QRegularExpressionMatch Width = QRegularExpression(u"Width: (\\d+)"_s).match(Info);
    const QRegularExpressionMatch Height = QRegularExpression(u"Height: (\\d+)"_s).match(Info);
    QVERIFY2(Width.hasMatch() && Height.hasMatch(), qPrintable(Info));
    QCOMPARE(Width.captured(1).toInt(), 577);
    const int WindowHeight = Height.captured(1).toInt();
    const QString Hints = Run(u"xprop"_s, {u"-id"_s, Window, u"WM_NORMAL_HINTS"_s});
    const QRegularExpressionMatch Minimum =
        QRegularExpression(u"minimum size: (\\d+) by (\\d+)"_s).match(Hints);
    QVERIFY2(Minimum.hasMatch(), qPrintable(Hints));
    QVERIFY2(Minimum.captured(2).toInt() <= WindowHeight, qPrintable(Hints));

    QVERIFY2(!Pane.isEmpty() && !Button.isEmpty(), "convert could not read the screenshot");
    QCOMPARE(Pane.size(), qsizetype(WindowHeight));
    // The status bar below holds text at the left, none this far right.
    const int PaneBottom = BottomEdge(Pane, Pane.size() - 1);
    QVERIFY(PaneBottom > 0);
    // From the margin below the pane, above the status bar.
    QCOMPARE(BottomEdge(Button, PaneBottom + 8), PaneBottom);
    // Up from the pane's bottom edge: its scroll bar, its white inside, and
    // its top edge, 16 px below the client area's top.
    int Row = PaneBottom - 1;
    while (Row > 0 && quint8(Pane[Row]) != 255)
        --Row;
    while (Row > 0 && quint8(Pane[Row]) == 255)
        --Row;
    const int PaneTop = Row;
    // 16 px from the client area's top and bottom: the client area is 369 high.
    QCOMPARE(PaneBottom - PaneTop + 1, 337);

    QVERIFY(PressKeys(Environment(), Window, u"alt+F4"_s));
    QVERIFY2(Kestrix.state() == QProcess::NotRunning || Kestrix.waitForFinished(15000),
             "still running after Alt+F4");
    QCOMPARE(Kestrix.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestMainWindowX11)
#include "tst_mainwindow_x11.moc"
