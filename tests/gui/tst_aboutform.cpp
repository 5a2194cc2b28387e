// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/AboutForm.h"

#include "KestrixBuildConfig.h"
#include "common/MessageBox.h"
#include "common/MyWindowMessages.h"
#include "versioninfo/MyVersionInfo.h"

#include "support/SystemClipboard.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Drives a real About window through its labels, layout, painting, keyboard and mouse, and checks
// what reaches the outside: the clipboard, message boxes and the program that opens links. One
// main window lives for the whole run, while a test that needs the About window builds its own and
// cleanup() destroys it. Around each test, init() puts a marker on the clipboard and cleanup()
// demands that no message box was recorded. The application version is process-wide state that
// outlives a test, so it has to be set before the window is built and the test without one has to
// come first.
struct TBox
{
    TMessageKind Kind;
    QString Caption;
    QString Text;
};

// Placed on the clipboard before every test and data row. A case that must not copy compares
// against it, so a text left by an earlier row cannot pass for a fresh copy or hide one.
const QString SUntouched = QStringLiteral("clipboard untouched");

// Counts the private after-show messages that reach a window.
class TAfterShowCounter : public QObject
{
public:
    // A running total that nothing resets: afterShowIsPosted() reads 0, then 1, then 2 across two
    // shows.
    int Count = 0;

protected:
    // A filter sees an event when it is delivered, not when it is posted, which is what lets
    // afterShowIsPosted() tell the two apart.
    bool eventFilter(QObject*, QEvent* Event) override
    {
        if (int(Event->type()) == WM_AFTERSHOW)
            ++Count;
        // False passes the event on to the window, so counting does not change how the window
        // behaves.
        return false;
    }
};

} // namespace

// Qt Test runs the private slots in the order they are declared here and calls a test once for
// each row of its _data slot, with init() and cleanup() around every row. Moving a slot can
// therefore change which version the tests after it start from.
class TestAboutForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Runs first: this test binary carries no version note.
    void executableWithoutVersionShowsZero();

    void labelsAfterCreation();
    void translatorRule_data();
    void translatorRule();
    void windowProperties();
    void layout_data();
    void layout();
    void fontsAndColours();
    void headerPainting();

    void escHides();
    void closeHides();
    void reopenKeepsTextsAndLeavesNoFocus();
    void afterShowIsPosted();
    void showCentresOverMainWindow();
    void showBringsOpenWindowToFront();

    void headerRelease_data();
    void headerRelease();
    void copyKey_data();
    void copyKey();

    void hoverUnderlinesOnly_data();
    void hoverUnderlinesOnly();

    void linkClick_data();
    void linkClick();

private:
    // Finds a child by both type and object name, QLabel unless told otherwise, as in
    // Control<QFrame>("Panel_Header"). A miss ends the whole run through qFatal, so callers use
    // the result without a null check.
    template <typename T = QLabel> T* Control(const char* Name) const
    {
        T* Found = Form->findChild<T*>(QLatin1String(Name));
        if (!Found)
            qFatal("no control %s", Name);
        return Found;
    }
    // Mouse events are sent to the window, so a point given within a control has to be translated
    // first. With the logo's box at (16, 8), its point (40, 36) becomes (56, 44) in the window.
    QPoint InWindow(QWidget* Widget, QPoint Pos) const { return Widget->mapTo(Form.get(), Pos); }
    void ShowAndWait();

    // Filled by the hook that initTestCase() installs, emptied by init() and required to be empty
    // by cleanup().
    QList<TBox> Boxes;
    // Declared before Form, so it is destroyed after it: Form is built with a pointer to this
    // window.
    std::unique_ptr<QWidget> MainWindow;
    std::unique_ptr<TFormAbout> Form;
    QTemporaryDir TempDir;
};

void TestAboutForm::initTestCase()
{
    // The lambda keeps a pointer to this test object and fills TBox by position, so the order of
    // the struct's fields must stay that of the hook's parameters.
    SetMessageBoxHookForTesting(
        [this](TMessageKind Kind, const QString& Caption, const QString& Text) {
            Boxes.append({Kind, Caption, Text});
        });
    MainWindow = std::make_unique<QWidget>();
    MainWindow->setGeometry(150, 120, 577, 369);
    MainWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(MainWindow.get()));
}

void TestAboutForm::init()
{
    Boxes.clear();
    SystemClipboard::SetText(SUntouched);
}

void TestAboutForm::cleanup()
{
    // The window goes before the check, so a message box raised while it is being destroyed counts
    // as well.
    Form.reset();
    QCOMPARE(Boxes.size(), 0);
}

// Form must exist already. ShowAbout() posts its after-show message instead of sending it, so the
// queue is flushed here; a test that goes on from this point finds the message already handled.
void TestAboutForm::ShowAndWait()
{
    Form->ShowAbout();
    QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
    QCoreApplication::sendPostedEvents();
}

// Nothing in this class clears a version once it is set, so this holds only while no earlier test
// has called SetApplicationVersionForTesting(). A default TFileVersion is shown as "0.0", without
// the "Beta" that the other versions carry.
void TestAboutForm::executableWithoutVersionShowsZero()
{
    Form = std::make_unique<TFormAbout>(MainWindow.get());
    QCOMPARE(Control("Label_Version")->text(), QStringLiteral("Version: 0.0"));
    QCOMPARE(GetApplicationVersion(), TFileVersion());
}

void TestAboutForm::labelsAfterCreation()
{
    // Set before the window is built because the labels take the version at creation and keep it;
    // reopenKeepsTextsAndLeavesNoFocus() checks that a later change does not reach them.
    SetApplicationVersionForTesting({1, 3, 0, 7});
    Form = std::make_unique<TFormAbout>(MainWindow.get());
    QCOMPARE(Control("Label_Title")->text(), QStringLiteral("Kestrix"));
    QCOMPARE(Control("Label_Version")->text(), QStringLiteral("Version: 1.3.0.7 Beta"));
    QCOMPARE(Control("Label_Date")->text(), QStringLiteral("Date: 2015-02-25"));
    QCOMPARE(Control("Label_Author2")->text(), QStringLiteral("Author:"));
    QCOMPARE(Control("Label_Author")->text(), QStringLiteral(KESTRIX_AUTHOR));
    QCOMPARE(Control("Label_Email2")->text(), QStringLiteral("Email:"));
    QCOMPARE(Control("Label_Email")->text(), QStringLiteral(KESTRIX_SUPPORT_EMAIL));
    QCOMPARE(Control("Label_Website2")->text(), QStringLiteral("Website:"));
    QCOMPARE(Control("Label_Website")->text(), QStringLiteral(KESTRIX_WEBSITE_HOST));
    QCOMPARE(Control("Label_Translator2")->text(), QStringLiteral("Translation:"));
    QCOMPARE(Control("Label_Translator")->text(), QStringLiteral("---"));
    QVERIFY(!Control("Image")->pixmap().isNull());
    QCOMPARE(Control("Image")->pixmap().size(), QSize(64, 64));
    QVERIFY(Control("Image")->pixmap().hasAlphaChannel());
    // Created hidden: the main window's About action shows it.
    QVERIFY(!Form->isVisible());
}

// The rows pin the rule to the first character: a text that starts with "#" is shown as "---",
// anything else comes through unchanged. " #1" starts with a space and so stays as it is, and an
// empty text stays empty.
void TestAboutForm::translatorRule_data()
{
    QTest::addColumn<QString>("designText");
    QTest::addColumn<QString>("shown");
    QTest::newRow("placeholder") << QStringLiteral("#Translator#") << QStringLiteral("---");
    QTest::newRow("lone marker") << QStringLiteral("#") << QStringLiteral("---");
    QTest::newRow("a name") << QStringLiteral("Jan Nov\u00e1k") << QStringLiteral("Jan Nov\u00e1k");
    QTest::newRow("marker later") << QStringLiteral(" #1") << QStringLiteral(" #1");
    QTest::newRow("empty") << QString() << QString();
}

void TestAboutForm::translatorRule()
{
    QFETCH(QString, designText);
    QFETCH(QString, shown);
    QCOMPARE(TranslatorLabelText(designText), shown);
}

void TestAboutForm::windowProperties()
{
    Form = std::make_unique<TFormAbout>(MainWindow.get());
    QCOMPARE(Form->windowTitle(), QStringLiteral("About"));
    QCOMPARE(Form->size(), QSize(337, 208));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    QCOMPARE(Form->minimumSize(), QSize(337, 208));
    QCOMPARE(Form->maximumSize(), QSize(337, 208));
    const Qt::WindowFlags Flags = Form->windowFlags();
    QVERIFY(Flags.testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(Flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(Flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(!Flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!Flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!Form->isModal());
    // With no child taking the focus by Tab or click, key presses such as Escape and Ctrl+C arrive
    // at the window itself.
    for (QWidget* Child : Form->findChildren<QWidget*>())
        QCOMPARE(Child->focusPolicy(), Qt::NoFocus);
}

void TestAboutForm::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry"); // an empty size: the label sizes itself
    QTest::newRow("Panel_Header") << QStringLiteral("Panel_Header") << QRect(0, 0, 337, 89);
    QTest::newRow("Image") << QStringLiteral("Image") << QRect(16, 8, 81, 73);
    QTest::newRow("Bevel") << QStringLiteral("Bevel") << QRect(0, 80, 337, 9);
    QTest::newRow("Label_Title") << QStringLiteral("Label_Title") << QRect(120, 8, 0, 0);
    QTest::newRow("Label_Version") << QStringLiteral("Label_Version") << QRect(120, 48, 0, 0);
    QTest::newRow("Label_Date") << QStringLiteral("Label_Date") << QRect(120, 64, 0, 0);
    QTest::newRow("Label_Author2") << QStringLiteral("Label_Author2") << QRect(32, 104, 0, 0);
    QTest::newRow("Label_Author") << QStringLiteral("Label_Author") << QRect(112, 104, 0, 0);
    QTest::newRow("Label_Email2") << QStringLiteral("Label_Email2") << QRect(32, 128, 0, 0);
    QTest::newRow("Label_Email") << QStringLiteral("Label_Email") << QRect(112, 128, 0, 0);
    QTest::newRow("Label_Website2") << QStringLiteral("Label_Website2") << QRect(32, 152, 0, 0);
    QTest::newRow("Label_Website") << QStringLiteral("Label_Website") << QRect(112, 152, 0, 0);
    QTest::newRow("Label_Translator2")
        << QStringLiteral("Label_Translator2") << QRect(32, 176, 0, 0);
    QTest::newRow("Label_Translator")
        << QStringLiteral("Label_Translator") << QRect(112, 176, 0, 0);
}

void TestAboutForm::layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    Form = std::make_unique<TFormAbout>(MainWindow.get());
    auto* Widget = Form->findChild<QWidget*>(name);
    QVERIFY(Widget);
    QCOMPARE(Widget->pos(), geometry.topLeft());
    // A row with a real size, such as Panel_Header's 337 x 89, is a fixed box and ends here. A row
    // such as (120, 8, 0, 0) fixes only the position and goes on to the label checks.
    if (!geometry.size().isEmpty()) {
        QCOMPARE(Widget->size(), geometry.size());
        return;
    }
    // Sized to its text once shown, and inside the window.
    auto* Label = qobject_cast<QLabel*>(Widget);
    QVERIFY(Label);
    Form->show();
    QCOMPARE(Widget->pos(), geometry.topLeft());
    QCOMPARE(Label->size(), Label->sizeHint());
    QVERIFY(Form->rect().contains(Label->geometry()));
    const QWidget* Parent = Label->parentWidget();
    QVERIFY(Parent->rect().contains(Label->geometry()));
}

void TestAboutForm::fontsAndColours()
{
    Form = std::make_unique<TFormAbout>(MainWindow.get());
    const QColor Blue(0, 0, 255);
    const QColor WindowText = Form->palette().color(QPalette::WindowText);
    QCOMPARE(Form->font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(Form->font().pointSize(), 8);

    const QFont Title = Control("Label_Title")->font();
    QCOMPARE(Title.family(), QStringLiteral("Times New Roman"));
    QCOMPARE(Title.pointSize(), 24);
    QVERIFY(!Title.bold());
#ifndef Q_OS_WIN
    // The metric-compatible stand-in that the test machines install (Linux's
    // font substitution; Windows has the font itself).
    QCOMPARE(QFontInfo(Title).family(), QStringLiteral("Liberation Serif"));
#endif
    QCOMPARE(Control("Label_Title")->palette().color(QPalette::WindowText), WindowText);

    for (const char* Name :
         {"Label_Author2", "Label_Email2", "Label_Website2", "Label_Translator2"}) {
        const QFont Font = Control(Name)->font();
        QVERIFY2(Font.bold(), Name);
        QCOMPARE(Font.family(), QStringLiteral("Tahoma"));
        QCOMPARE(Font.pointSize(), 8);
        QCOMPARE(Control(Name)->palette().color(QPalette::WindowText), WindowText);
    }
    for (const char* Name : {"Label_Version", "Label_Date", "Label_Author", "Label_Translator"}) {
        QCOMPARE(Control(Name)->font(), Form->font());
        QCOMPARE(Control(Name)->palette().color(QPalette::WindowText), WindowText);
    }
    // The links are plain at rest because the underline is the sign of hovering. Their blue is
    // checked for the active and the inactive palette group, since Qt draws from the latter when
    // the window is not the active one.
    for (const char* Name : {"Label_Email", "Label_Website"}) {
        const QFont Font = Control(Name)->font();
        QVERIFY2(!Font.bold() && !Font.underline() && !Font.italic(), Name);
        QCOMPARE(Font.family(), QStringLiteral("Tahoma"));
        QCOMPARE(Font.pointSize(), 8);
        QCOMPARE(Control(Name)->palette().color(QPalette::Active, QPalette::WindowText), Blue);
        QCOMPARE(Control(Name)->palette().color(QPalette::Inactive, QPalette::WindowText), Blue);
        QCOMPARE(Control(Name)->cursor().shape(), Qt::PointingHandCursor);
    }

    auto* Header = Control<QFrame>("Panel_Header");
    // Without this flag a child widget does not paint its palette's Window colour, and the form's
    // button colour would show through instead of white.
    QVERIFY(Header->autoFillBackground());
    QCOMPARE(Header->palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(Header->frameShape(), QFrame::NoFrame);
    QCOMPARE(Form->palette().color(QPalette::Window),
             QApplication::palette().color(QPalette::Button));
}

// What the header looks like: white, the logo in the middle of its box, and
// the etched rule on the bottom two rows of the bevel.
void TestAboutForm::headerPainting()
{
    Form = std::make_unique<TFormAbout>(MainWindow.get());
    const QImage Header = Control<QFrame>("Panel_Header")->grab().toImage();
    // The grabbed image is in device pixels: at a ratio of 2 it measures 674 x 178, which divides
    // back to 337 x 89.
    QCOMPARE(Header.size() / Header.devicePixelRatio(), QSize(337, 89));
    // Takes logical coordinates and scales them to the image, so (200, 87) reads pixel (400, 174)
    // at a ratio of 2.
    const auto Pixel = [&Header](int X, int Y) {
        const qreal R = Header.devicePixelRatio();
        return QColor(Header.pixel(int(X * R), int(Y * R)));
    };
    const QColor White(Qt::white);
    QCOMPARE(Pixel(330, 5), White);
    QCOMPARE(Pixel(110, 40), White);
    // The bevel covers rows 80 to 88, so its bottom two are 87 and 88 and row 84 lies above the
    // rule.
    QCOMPARE(Pixel(200, 84), White);  // the bevel's upper rows stay white
    QVERIFY(Pixel(200, 87) != White); // the shadow row of the rule
    // The logo sits in the middle of its 81 x 73 box, at (8, 4) within it.
    const QImage Logo(QStringLiteral(":/kestrix-logo.png"));
    QCOMPARE(Logo.size(), QSize(64, 64));
    QVERIFY(Logo.hasAlphaChannel());
    QCOMPARE(qAlpha(Logo.pixel(0, 0)), 0);
    for (const QPoint P : {QPoint(10, 45), QPoint(20, 30), QPoint(50, 50), QPoint(32, 5)}) {
        // Only fully opaque logo pixels can be compared directly, as a translucent one would be
        // blended with the white behind it. The point (10, 45) of the logo is expected at (34, 57)
        // in the header.
        QCOMPARE(qAlpha(Logo.pixel(P)), 255);
        QCOMPARE(Pixel(16 + 8 + P.x(), 8 + 4 + P.y()), QColor(Logo.pixel(P)));
    }
    QCOMPARE(Pixel(16 + 8, 8 + 4), White); // a transparent corner of the logo
    // These two points lie in the logo's box but outside the logo: (19, 11) is in its top left
    // margin and (96, 80) is its last pixel.
    QCOMPARE(Pixel(16 + 3, 8 + 3), White);
    QCOMPARE(Pixel(16 + 80, 8 + 72), White);
}

void TestAboutForm::escHides()
{
    Form = std::make_unique<TFormAbout>(MainWindow.get());
    ShowAndWait();
    QVERIFY(Form->isVisible());
    // An ordinary key must leave the window open, which shows that Escape closes it and not just
    // any key press.
    QTest::keyClick(Form.get(), Qt::Key_A);
    QVERIFY(Form->isVisible());
    QTest::keyClick(Form.get(), Qt::Key_Escape);
    QVERIFY(!Form->isVisible());
}

void TestAboutForm::closeHides()
{
    Form = std::make_unique<TFormAbout>(MainWindow.get());
    QPointer<TFormAbout> Guard(Form.get());
    ShowAndWait();
    QVERIFY(Form->close());
    // A window set to delete itself on closing does so through a deferred delete. Running those
    // now would clear Guard, and the test would fail; Form owns the window and must stay its only
    // deleter.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(Guard);
    QVERIFY(!Form->isVisible());
}

void TestAboutForm::reopenKeepsTextsAndLeavesNoFocus()
{
    SetApplicationVersionForTesting({2, 0, 1, 4});
    Form = std::make_unique<TFormAbout>(MainWindow.get());
    // Gives one "name=text" entry for each label, so a single comparison covers them all and a
    // difference names its label.
    const auto Texts = [this] {
        QStringList T;
        for (QLabel* Label : Form->findChildren<QLabel*>())
            T << Label->objectName() + u'=' + Label->text();
        return T;
    };
    const QStringList Before = Texts();
    ShowAndWait();
    QTest::keyClick(Form.get(), Qt::Key_Escape);
    QVERIFY(!Form->isVisible());

    // A later version in the cache does not refresh the labels.
    SetApplicationVersionForTesting({9, 9, 9, 9});
    // Something took the focus while the window was hidden.
    QLabel* Email = Control("Label_Email");
    // In a hidden window setFocus() only records the label as the one to get the focus at the next
    // activation. The comparison below makes sure that this starting point is really in place.
    Email->setFocusPolicy(Qt::StrongFocus);
    Email->setFocus();
    QCOMPARE(Form->focusWidget(), Email);

    ShowAndWait();
    // The focus is handed out when the window becomes active, so checking earlier could pass
    // before any label had the chance to receive it.
    QTRY_VERIFY(Form->isActiveWindow());
    QCoreApplication::processEvents();
    QCOMPARE(Texts(), Before);
    QVERIFY(!Form->focusWidget() || Form->focusWidget() == Form.get());
    QVERIFY(!QApplication::focusWidget() || QApplication::focusWidget() == Form.get());
    for (QWidget* Child : Form->findChildren<QWidget*>())
        QVERIFY2(!Child->hasFocus(), qPrintable(Child->objectName()));
}

void TestAboutForm::afterShowIsPosted()
{
    Form = std::make_unique<TFormAbout>(MainWindow.get());
    TAfterShowCounter Counter;
    Form->installEventFilter(&Counter);
    Form->ShowAbout();
    QCOMPARE(Counter.Count, 0); // posted, not sent: it comes after the show
    // Delivers only what is queued for this window, so the count rises without running the rest of
    // the event loop.
    QCoreApplication::sendPostedEvents(Form.get());
    QCOMPARE(Counter.Count, 1);
    Form->hide();
    Form->ShowAbout();
    QCoreApplication::sendPostedEvents(Form.get());
    QCOMPARE(Counter.Count, 2);
}

void TestAboutForm::showCentresOverMainWindow()
{
    Form = std::make_unique<TFormAbout>(MainWindow.get());
    ShowAndWait();
    QCOMPARE(Form->frameGeometry().center(), MainWindow->frameGeometry().center());

    // Hidden and shown again after the main window moved: centred anew.
    QTest::keyClick(Form.get(), Qt::Key_Escape);
    const QPoint Moved = MainWindow->pos() + QPoint(40, 30);
    MainWindow->move(Moved);
    // The window system may carry out a move later, and centring against the old position would
    // spoil the comparison. The target here is (190, 150).
    QTRY_COMPARE(MainWindow->pos(), Moved);
    ShowAndWait();
    QCOMPARE(Form->frameGeometry().center(), MainWindow->frameGeometry().center());
    // The main window is shared with the tests that follow, so it goes back to where
    // initTestCase() put it.
    MainWindow->move(150, 120);
}

void TestAboutForm::showBringsOpenWindowToFront()
{
    Form = std::make_unique<TFormAbout>(MainWindow.get());
    ShowAndWait();
    // Moved off centre on purpose: if ShowAbout() centred an open window again, the position check
    // at the end would notice.
    Form->move(Form->pos() + QPoint(25, 25));
    const QPoint Moved = Form->pos();
    MainWindow->activateWindow();
    QTRY_VERIFY(MainWindow->isActiveWindow());
    Form->ShowAbout();
    QTRY_VERIFY(Form->isActiveWindow());
    QVERIFY(Form->isVisible());
    QCOMPARE(Form->pos(), Moved); // brought forward where it is, not moved back
}

// Points are relative to the named control. Only the right button on the panel's own surface
// copies; labels, logo and rule lie on top of the panel and take the click themselves. The point
// (110, 45) is bare because the logo's box ends at x = 96 and the labels begin at 120.
void TestAboutForm::headerRelease_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("copies");
    const QString Header = QStringLiteral("Panel_Header");
    const Qt::KeyboardModifiers None;
    QTest::newRow("right over the white area")
        << Header << QPoint(320, 10) << Qt::RightButton << None << true;
    QTest::newRow("right between the labels")
        << Header << QPoint(110, 45) << Qt::RightButton << None << true;
    QTest::newRow("right with shift") << Header << QPoint(320, 60) << Qt::RightButton
                                      << Qt::KeyboardModifiers(Qt::ShiftModifier) << true;
    QTest::newRow("left") << Header << QPoint(320, 10) << Qt::LeftButton << None << false;
    QTest::newRow("middle") << Header << QPoint(320, 10) << Qt::MiddleButton << None << false;
    QTest::newRow("right over the logo")
        << QStringLiteral("Image") << QPoint(40, 36) << Qt::RightButton << None << false;
    QTest::newRow("right over the logo's box")
        << QStringLiteral("Image") << QPoint(2, 2) << Qt::RightButton << None << false;
    QTest::newRow("right over the title")
        << QStringLiteral("Label_Title") << QPoint(5, 5) << Qt::RightButton << None << false;
    QTest::newRow("right over the version")
        << QStringLiteral("Label_Version") << QPoint(3, 3) << Qt::RightButton << None << false;
    QTest::newRow("right over the date")
        << QStringLiteral("Label_Date") << QPoint(3, 3) << Qt::RightButton << None << false;
    QTest::newRow("right over the rule")
        << QStringLiteral("Bevel") << QPoint(200, 8) << Qt::RightButton << None << false;
    QTest::newRow("right over the body")
        << QStringLiteral("TFormAbout") << QPoint(300, 120) << Qt::RightButton << None << false;
}

// Press and release go through the window, so Qt picks the control under the
// pointer exactly as it does for a real click.
void TestAboutForm::headerRelease()
{
    QFETCH(QString, control);
    QFETCH(QPoint, point);
    QFETCH(Qt::MouseButton, button);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, copies);

    SetApplicationVersionForTesting({1, 3, 0, 7});
    Form = std::make_unique<TFormAbout>(MainWindow.get());
    ShowAndWait();
    // findChild() looks only at descendants, so the row that names the window itself needs its own
    // case.
    auto* Target = control == Form->objectName() ? Form.get() : Form->findChild<QWidget*>(control);
    QVERIFY(Target);
    const QPoint At = InWindow(Target, point);
    // Proves that the point really hits the control the row names. childAt() returns null where no
    // child lies, and there the window is the target.
    QCOMPARE(Form->childAt(At) ? Form->childAt(At) : Form.get(), Target);

    QTest::mousePress(Form->windowHandle(), button, modifiers, At);
    QTest::mouseRelease(Form->windowHandle(), button, modifiers, At);
    QCOMPARE(SystemClipboard::Text(),
             copies ? QStringLiteral("Kestrix 1.3.0.7 Beta (2015-02-25)") : SUntouched);
}

void TestAboutForm::copyKey_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("copies");
    QTest::newRow("Ctrl+C") << int(Qt::Key_C) << Qt::KeyboardModifiers(Qt::ControlModifier) << true;
    QTest::newRow("C alone") << int(Qt::Key_C) << Qt::KeyboardModifiers() << false;
    // The modifiers have to match exactly: Ctrl together with Shift is a different key and must
    // leave the marker on the clipboard.
    QTest::newRow("Ctrl+Shift+C") << int(Qt::Key_C)
                                  << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier)
                                  << false;
    QTest::newRow("Ctrl+V") << int(Qt::Key_V) << Qt::KeyboardModifiers(Qt::ControlModifier)
                            << false;
    QTest::newRow("Alt+C") << int(Qt::Key_C) << Qt::KeyboardModifiers(Qt::AltModifier) << false;
}

// The keyboard's way to the header's right-click, for those who cannot
// point: the key goes to the window as the window system sends it, to
// whatever holds the focus there.
void TestAboutForm::copyKey()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, copies);

    SetApplicationVersionForTesting({1, 3, 0, 7});
    Form = std::make_unique<TFormAbout>(MainWindow.get());
    ShowAndWait();
    // A key sent to the window handle goes on to the widget with the focus, so the window has to
    // be active first.
    QTRY_VERIFY(Form->isActiveWindow());
    QTest::keyClick(Form->windowHandle(), Qt::Key(key), modifiers);
    QCOMPARE(SystemClipboard::Text(),
             copies ? QStringLiteral("Kestrix 1.3.0.7 Beta (2015-02-25)") : SUntouched);
    QVERIFY(Form->isVisible());
}

void TestAboutForm::hoverUnderlinesOnly_data()
{
    QTest::addColumn<QString>("link");
    QTest::newRow("Label_Email") << QStringLiteral("Label_Email");
    QTest::newRow("Label_Website") << QStringLiteral("Label_Website");
}

void TestAboutForm::hoverUnderlinesOnly()
{
    QFETCH(QString, link);
    Form = std::make_unique<TFormAbout>(MainWindow.get());
    ShowAndWait();
    auto* Link = Form->findChild<QLabel*>(link);
    auto* Other = Form->findChild<QLabel*>(link == QLatin1String("Label_Email")
                                               ? QStringLiteral("Label_Website")
                                               : QStringLiteral("Label_Email"));
    // Give the label style flags of its own, so that losing them would show.
    QFont Styled = Link->font();
    Styled.setBold(true);
    Styled.setItalic(true);
    Link->setFont(Styled);

    // Into the window first, away from both links, then onto the link.
    QTest::mouseMove(Form->windowHandle(), QPoint(5, 200));
    // The pointer rests here, clear of both links, before and after the hover, so that reaching
    // and leaving the link are both real crossings of its edge.
    QTest::mouseMove(Form->windowHandle(), QPoint(300, 195));
    QTest::mouseMove(Form->windowHandle(), InWindow(Link, QPoint(3, 3)));
    QTRY_VERIFY(Link->font().underline());
    QVERIFY(!Other->font().underline());
    QTest::mouseMove(Form->windowHandle(), QPoint(300, 195));
    QTRY_VERIFY(!Link->font().underline());

    QFont Expected = Styled;
    Expected.setUnderline(false);
    // The whole font is compared, so bold and italic must have survived both the underlining and
    // its removal.
    QCOMPARE(Link->font(), Expected);
    QCOMPARE(Link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    QCOMPARE(Link->cursor().shape(), Qt::PointingHandCursor);
}

void TestAboutForm::linkClick_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<Qt::MouseButton>("button"); // NoButton: a screen reader's press action
    QTest::addColumn<QString>("opened");
    QTest::newRow("mail") << QStringLiteral("Label_Email") << Qt::LeftButton
                          << QStringLiteral("mailto:" KESTRIX_SUPPORT_EMAIL "?subject=Kestrix");
    QTest::newRow("web site") << QStringLiteral("Label_Website") << Qt::LeftButton
                              << QStringLiteral("http://" KESTRIX_WEBSITE_HOST "/");
    QTest::newRow("right button opens nothing")
        << QStringLiteral("Label_Email") << Qt::RightButton << QString();
    QTest::newRow("mail, pressed by a screen reader")
        << QStringLiteral("Label_Email") << Qt::NoButton
        << QStringLiteral("mailto:" KESTRIX_SUPPORT_EMAIL "?subject=Kestrix");
    QTest::newRow("web site, pressed by a screen reader")
        << QStringLiteral("Label_Website") << Qt::NoButton
        << QStringLiteral("http://" KESTRIX_WEBSITE_HOST "/");
}

// The shell is a stand-in xdg-open on PATH that writes down what it was given.
void TestAboutForm::linkClick()
{
    QFETCH(QString, link);
    QFETCH(Qt::MouseButton, button);
    QFETCH(QString, opened);
#ifdef Q_OS_WIN
    if (!opened.isEmpty())
        QSKIP("The stand-in handler is an xdg-open; tst_windowsservices checks ShellExecuteW");
#endif

    QVERIFY(TempDir.isValid());
    const QString Log = TempDir.filePath(QStringLiteral("opened.log"));
    // The script appends and the folder is shared between rows, so an old log would be mistaken
    // for this row's result.
    QFile::remove(Log);
    const QString Script = TempDir.filePath(QStringLiteral("xdg-open"));
    {
        // The inner block closes the file before it is used: its contents are then written out,
        // and Linux refuses to execute a file that is still open for writing.
        QFile File(Script);
        QVERIFY(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Each argument goes on a line of its own, so the exact comparison at the end also shows
        // that the link was passed as one argument.
        File.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + QFile::encodeName(Log) + "'\n");
        File.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray OldPath = qgetenv("PATH");
    // The folder goes in front, so this xdg-open is found before an installed one.
    qputenv("PATH", QFile::encodeName(TempDir.path()) + ':' + OldPath);

    Form = std::make_unique<TFormAbout>(MainWindow.get());
    ShowAndWait();
    auto* Link = Form->findChild<QLabel*>(link);
    if (button == Qt::NoButton) {
        // Presses the link through the accessibility interface, with no pointer involved; the same
        // address must be opened as by a left click.
        QAccessibleActionInterface* Actions =
            QAccessible::queryAccessibleInterface(Link)->actionInterface();
        QVERIFY(Actions);
        Actions->doAction(QAccessibleActionInterface::pressAction());
    } else {
        QTest::mouseClick(Form->windowHandle(), button, {}, InWindow(Link, QPoint(4, 4)));
    }
    qputenv("PATH", OldPath);

    QFile Written(Log);
    if (opened.isEmpty()) {
        QVERIFY(!Written.exists());
    } else {
        // The script runs as a separate process, so its log may appear only some time after the
        // click.
        QTRY_VERIFY(Written.exists());
        QVERIFY(Written.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(Written.readAll()), opened + u'\n');
    }
    QVERIFY(Form->isVisible());
}

QTEST_MAIN(TestAboutForm)
#include "tst_aboutform.moc"
