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
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

using namespace Qt::StringLiterals;

namespace {

// The pool of the design values.
const QString DefaultPoolClass = u"[a-hjkmnp-zA-HJ-NP-Z2-9]"_s;

// The least of an X window manager, as far as a window's frame goes: it puts
// each window that is mapped into a frame of its own, with a title bar and
// thin edges, where the window asked to be by its gravity (north-west: the
// position is the frame's; static: the window's own), the window inside it;
// it tells the window its frame (_NET_FRAME_EXTENTS, which it says it
// supports), moves and sizes the frame as the window asks, and tells the
// window where it now stands (ICCCM 4.1.5). Like a real one, it frames a
// window only after the window was mapped, so the window learns its frame
// late.
class TFramingWindowManager
{
public:
    static constexpr int Left = 4, Top = 24, Right = 4, Bottom = 4;

    // False when the display cannot be reached or has a window manager.
    bool Start(const QString& Display)
    {
        FConnection = xcb_connect(Display.toLocal8Bit().constData(), nullptr);
        if (xcb_connection_has_error(FConnection))
            return false;
        FScreen = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data;
        const uint32_t Mask =
            XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_generic_error_t* Error = xcb_request_check(
            FConnection, xcb_change_window_attributes_checked(FConnection, FScreen->root,
                                                              XCB_CW_EVENT_MASK, &Mask));
        if (Error) {
            std::free(Error);
            return false;
        }
        FFrameExtents = Atom("_NET_FRAME_EXTENTS");
        // What the toolkit reads to know that the manager tells frames.
        const xcb_window_t Check = xcb_generate_id(FConnection);
        xcb_create_window(FConnection, XCB_COPY_FROM_PARENT, Check, FScreen->root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t CheckAtom = Atom("_NET_SUPPORTING_WM_CHECK");
        for (const xcb_window_t On : {FScreen->root, Check})
            xcb_change_property(FConnection, XCB_PROP_MODE_REPLACE, On, CheckAtom, XCB_ATOM_WINDOW,
                                32, 1, &Check);
        const xcb_atom_t Supported[] = {FFrameExtents, CheckAtom};
        xcb_change_property(FConnection, XCB_PROP_MODE_REPLACE, FScreen->root,
                            Atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 32, 2, Supported);
        xcb_flush(FConnection);
        return true;
    }
    ~TFramingWindowManager()
    {
        if (FConnection)
            xcb_disconnect(FConnection);
    }

    // Handles what has come; true, so that it can stand in a QTRY condition.
    bool Pump()
    {
        while (xcb_generic_event_t* Event = xcb_poll_for_event(FConnection)) {
            switch (Event->response_type & 0x7F) {
            case XCB_MAP_REQUEST:
                Frame(reinterpret_cast<xcb_map_request_event_t*>(Event)->window);
                break;
            case XCB_CONFIGURE_REQUEST:
                Configure(*reinterpret_cast<xcb_configure_request_event_t*>(Event));
                break;
            default:
                break;
            }
            std::free(Event);
        }
        xcb_flush(FConnection);
        return true;
    }

    // The frame's place on the screen; empty before a window was framed.
    QRect FrameGeometry() const { return FFrameGeometry; }
    QSize ScreenSize() const { return {FScreen->width_in_pixels, FScreen->height_in_pixels}; }

private:
    // Where the frame goes for a window that asks to stand at Position, by
    // the gravity of its WM_NORMAL_HINTS (ICCCM 4.1.2.3).
    QPoint FramePosition(xcb_window_t Client, QPoint Position)
    {
        constexpr uint32_t HasGravity = 1U << 9; // PWinGravity
        xcb_get_property_reply_t* Hints = xcb_get_property_reply(
            FConnection,
            xcb_get_property(FConnection, 0, Client, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_ANY, 0, 18),
            nullptr);
        uint32_t Gravity = XCB_GRAVITY_NORTH_WEST;
        if (Hints && xcb_get_property_value_length(Hints) >= 18 * 4) {
            const auto* Fields = static_cast<const uint32_t*>(xcb_get_property_value(Hints));
            if (Fields[0] & HasGravity)
                Gravity = Fields[17];
        }
        std::free(Hints);
        return Gravity == XCB_GRAVITY_STATIC ? Position - QPoint(Left, Top) : Position;
    }

    xcb_atom_t Atom(const char* Name)
    {
        xcb_intern_atom_reply_t* Reply = xcb_intern_atom_reply(
            FConnection, xcb_intern_atom(FConnection, 0, uint16_t(std::strlen(Name)), Name),
            nullptr);
        const xcb_atom_t Result = Reply ? Reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(Reply);
        return Result;
    }

    void Frame(xcb_window_t Client)
    {
        if (FFrame != XCB_WINDOW_NONE) {
            xcb_map_window(FConnection, Client);
            return;
        }
        xcb_get_geometry_reply_t* Geometry =
            xcb_get_geometry_reply(FConnection, xcb_get_geometry(FConnection, Client), nullptr);
        if (!Geometry)
            return;
        FClient = Client;
        FFrameGeometry =
            QRect(FramePosition(Client, QPoint(Geometry->x, Geometry->y)),
                  QSize(Geometry->width + Left + Right, Geometry->height + Top + Bottom));
        std::free(Geometry);
        FFrame = xcb_generate_id(FConnection);
        const uint32_t Values[] = {FScreen->black_pixel, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT |
                                                             XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
        xcb_create_window(FConnection, XCB_COPY_FROM_PARENT, FFrame, FScreen->root,
                          int16_t(FFrameGeometry.x()), int16_t(FFrameGeometry.y()),
                          uint16_t(FFrameGeometry.width()), uint16_t(FFrameGeometry.height()), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, Values);
        const uint32_t Extents[] = {Left, Right, Top, Bottom};
        xcb_change_property(FConnection, XCB_PROP_MODE_REPLACE, FClient, FFrameExtents,
                            XCB_ATOM_CARDINAL, 32, 4, Extents);
        xcb_reparent_window(FConnection, FClient, FFrame, Left, Top);
        xcb_map_window(FConnection, FClient);
        xcb_map_window(FConnection, FFrame);
        TellClient();
    }

    void Configure(const xcb_configure_request_event_t& Request)
    {
        if (Request.window != FClient) {
            // Not framed (yet): as asked.
            uint32_t Values[7];
            int Count = 0;
            const uint16_t Mask =
                Request.value_mask & (XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y |
                                      XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT);
            if (Mask & XCB_CONFIG_WINDOW_X)
                Values[Count++] = uint32_t(Request.x);
            if (Mask & XCB_CONFIG_WINDOW_Y)
                Values[Count++] = uint32_t(Request.y);
            if (Mask & XCB_CONFIG_WINDOW_WIDTH)
                Values[Count++] = Request.width;
            if (Mask & XCB_CONFIG_WINDOW_HEIGHT)
                Values[Count++] = Request.height;
            xcb_configure_window(FConnection, Request.window, Mask, Values);
            return;
        }
        const QPoint Asked = FramePosition(FClient, QPoint(Request.x, Request.y));
        if (Request.value_mask & XCB_CONFIG_WINDOW_X)
            FFrameGeometry.moveLeft(Asked.x());
        if (Request.value_mask & XCB_CONFIG_WINDOW_Y)
            FFrameGeometry.moveTop(Asked.y());
        if (Request.value_mask & XCB_CONFIG_WINDOW_WIDTH)
            FFrameGeometry.setWidth(Request.width + Left + Right);
        if (Request.value_mask & XCB_CONFIG_WINDOW_HEIGHT)
            FFrameGeometry.setHeight(Request.height + Top + Bottom);
        const uint32_t Frame[] = {uint32_t(FFrameGeometry.x()), uint32_t(FFrameGeometry.y()),
                                  uint32_t(FFrameGeometry.width()),
                                  uint32_t(FFrameGeometry.height())};
        xcb_configure_window(FConnection, FFrame,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT,
                             Frame);
        const uint32_t Client[] = {uint32_t(FFrameGeometry.width() - Left - Right),
                                   uint32_t(FFrameGeometry.height() - Top - Bottom)};
        xcb_configure_window(FConnection, FClient,
                             XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, Client);
        TellClient();
    }

    // The synthetic ConfigureNotify: where the window stands on the screen.
    void TellClient()
    {
        xcb_configure_notify_event_t Notify = {};
        Notify.response_type = XCB_CONFIGURE_NOTIFY;
        Notify.event = FClient;
        Notify.window = FClient;
        Notify.x = int16_t(FFrameGeometry.x() + Left);
        Notify.y = int16_t(FFrameGeometry.y() + Top);
        Notify.width = uint16_t(FFrameGeometry.width() - Left - Right);
        Notify.height = uint16_t(FFrameGeometry.height() - Top - Bottom);
        xcb_send_event(FConnection, 0, FClient, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&Notify));
    }

    xcb_connection_t* FConnection = nullptr;
    xcb_screen_t* FScreen = nullptr;
    xcb_window_t FClient = XCB_WINDOW_NONE;
    xcb_window_t FFrame = XCB_WINDOW_NONE;
    xcb_atom_t FFrameExtents = XCB_ATOM_NONE;
    QRect FFrameGeometry;
};

} // namespace

class TestMainWindowX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void generateScreenshotAndClose();
    void openingGeometry();
    void centredWithItsFrame();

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

// Under a window manager that frames the window after it is mapped, the
// window ends up centred by its frame, title bar included, not by its own
// area (which would leave it lower by half the title bar). Last: the window
// manager keeps the display's root for itself until the test ends.
void TestMainWindowX11::centredWithItsFrame()
{
    TFramingWindowManager Manager;
    QVERIFY2(Manager.Start(FXvfb.Display()), "the display has a window manager already");
    QTemporaryDir Box;
    QVERIFY(Box.isValid());
    const QString Exe = Box.filePath(u"bin/kestrix"_s);
    QVERIFY(CopyKestrix(Exe));
    TStartedKestrix Kestrix;
    QVERIFY(Kestrix.Start(Exe, {}, Box.path(), Environment()));
    QTRY_VERIFY_WITH_TIMEOUT(Manager.Pump() && !Manager.FrameGeometry().isEmpty(), 20000);

    const QPoint ScreenCentre(Manager.ScreenSize().width() / 2, Manager.ScreenSize().height() / 2);
    const auto Centred = [&] {
        Manager.Pump();
        const QPoint Off = Manager.FrameGeometry().center() - ScreenCentre;
        return qAbs(Off.x()) <= 1 && qAbs(Off.y()) <= 1;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(
        Centred(),
        qPrintable(u"the frame stands at %1,%2, %3 x %4"_s.arg(Manager.FrameGeometry().x())
                       .arg(Manager.FrameGeometry().y())
                       .arg(Manager.FrameGeometry().width())
                       .arg(Manager.FrameGeometry().height())),
        10000);
    QCOMPARE(::kill(pid_t(Kestrix.processId()), SIGTERM), 0);
    QTRY_VERIFY_WITH_TIMEOUT(Manager.Pump() && Kestrix.state() == QProcess::NotRunning, 15000);
    QCOMPARE(Kestrix.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestMainWindowX11)
#include "tst_mainwindow_x11.moc"
