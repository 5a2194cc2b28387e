// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The further-options window under the offscreen platform: how the main
// window opens it, what OK keeps and Cancel drops, and a layout that lets
// its texts grow.

#include "ui/OptionsForm.h"

#include "common/MessageBox.h"
#include "common/MyConfig.h"
#include "settings/MySettings.h"
#include "support/FileContents.h"
#include "support/MainWindow.h"
#include "ui/MainForm.h"
#include "ui/UpDown.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The options with their three further fields set.
TPasswordOptions WithFurther(bool EveryClass, const QString& Excluded, int Seconds)
{
    // Fields other than these three keep their defaults, so comparing a whole record with this one
    // also checks that nothing else has changed.
    TPasswordOptions Options;
    Options.EveryClassAtLeastOnce = EveryClass;
    Options.ExcludedChars = Excluded;
    Options.ClearClipboardSeconds = Seconds;
    return Options;
}

// Finds a control of the window by object name and type, at any depth. A control of that name but
// of another type counts as missing. The warning gives the name before null goes back to the
// caller.
template <typename T> T* OptionsControl(TFormOptions* Form, const char* Name)
{
    T* Found = Form->findChild<T*>(QLatin1String(Name));
    if (!Found)
        qWarning("no control %s", Name);
    return Found;
}

// Null both when the box is missing and when it has no button of that kind.
QAbstractButton* ButtonOf(TFormOptions* Form, QDialogButtonBox::StandardButton Which)
{
    auto* Box = OptionsControl<QDialogButtonBox>(Form, "ButtonBox");
    return Box ? Box->button(Which) : nullptr;
}

// What the window shows, as one record.
TPasswordOptions Shown(TFormOptions* Form)
{
    // Read from the controls themselves and not through StoreOptions, so the display is tested
    // apart from the storing. Only the three further fields are filled; the rest are defaults and
    // say nothing about the window.
    TPasswordOptions Options;
    Options.EveryClassAtLeastOnce =
        OptionsControl<QCheckBox>(Form, "CB_EveryClassAtLeastOnce")->isChecked();
    Options.ExcludedChars = OptionsControl<QLineEdit>(Form, "Edit_ExcludedChars")->text();
    Options.ClearClipboardSeconds =
        OptionsControl<TUpDown>(Form, "UD_ClearClipboardSeconds")->PeekPosition();
    return Options;
}

// True when any two of the widgets share a pixel; each pair is tried once. geometry() is relative
// to the parent, so the widgets passed in must have the same parent. Neighbours that merely touch
// do not count: one covering x 0 to 9 and one starting at x 10 do not intersect.
bool ChildrenOverlap(const QList<QWidget*>& Widgets)
{
    for (qsizetype I = 0; I < Widgets.size(); ++I)
        for (qsizetype J = I + 1; J < Widgets.size(); ++J)
            if (Widgets[I]->geometry().intersects(Widgets[J]->geometry()))
                return true;
    return false;
}

} // namespace

// Qt Test runs init and cleanup around each data row, so each row has its own settings directory,
// box count and main window. A test either keeps its main window in FMain, where cleanup takes it
// down, or makes it on the stack when the window must be gone before the test ends. The tests of
// the options window alone make a TFormOptions without a parent and use LoadOptions and
// StoreOptions directly.
class TestOptionsForm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensModallyFromMenuAndShortcut_data();
    void opensModallyFromMenuAndShortcut();
    void showsTheCurrentValues_data();
    void showsTheCurrentValues();
    void okStores_data();
    void okStores();
    void cancelChangesNothing_data();
    void cancelChangesNothing();
    void reopenShowsWhatOkKept();
    void readoutFollowsOk();
    void closeWritesWhatOkKept();
    void closeKeepsTheLanguage();

    void editKeepsOneLine();
    void secondsWithinTheirRange_data();
    void secondsWithinTheirRange();

    void windowProperties();
    void layoutLetsTextsGrow();

private:
    // For tests that can start from the usual window; those that need particular starting options
    // construct FMain themselves.
    TFormMain& Main() { return OpenMainWindow(FMain); }
    // Runs Do on the options window once the main window has opened it with
    // Open, and returns when the window has closed again. False when no
    // options window came up.
    bool WhileOpen(const std::function<void()>& Open, const std::function<void(TFormOptions*)>& Do);

    // Stays null in tests that keep their window on the stack, which is why cleanup checks it
    // first.
    std::unique_ptr<TFormMain> FMain;
    std::unique_ptr<QTemporaryDir> FDir;
    // Message boxes asked for during the test. None of these tests expects one, so cleanup fails
    // on any count but 0.
    int FBoxes = 0;
};

// The settings file is redirected before a test makes a window, so closing a window writes into
// the temporary directory.
void TestOptionsForm::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    SetSettingsFileNameForTesting(FDir->filePath(u"kestrix.ini"_s));
    FBoxes = 0;
    // The hook captures this object and does nothing but count, so no box waits for an answer and
    // stalls the test.
    SetMessageBoxHookForTesting([this](TMessageKind, const QString&, const QString&) { ++FBoxes; });
}

// Undoes init in an order that matters: the window goes first, while the hook and the redirected
// settings file are still in place, and the directory goes after nothing points into it.
void TestOptionsForm::cleanup()
{
    if (FMain) {
        FMain->hide(); // no close query: the tests that want one close themselves
        FMain.reset();
    }
    SetMessageBoxHookForTesting({});
    SetSettingsFileNameForTesting({});
    FDir.reset();
    // Comes last because a failing QCOMPARE returns at once; placed earlier, it would leave the
    // hook and the file name set for the next test.
    QCOMPARE(FBoxes, 0);
}

// Open is expected to block in the modal loop of the options window, so the work has to be queued
// before Open is called. The first poll runs as soon as an event loop turns, finds the window,
// hands it to Do and cancels it if Do left it open. That ends the modal loop, and Open returns.
bool TestOptionsForm::WhileOpen(const std::function<void()>& Open,
                                const std::function<void(TFormOptions*)>& Do)
{
    // Polled from the window's own event loop, every 10 ms for about 5 s; the
    // state is shared, so that a poll still pending after the return stops.
    struct TState
    {
        // Stops further polling: set when the window has been found, and also when Open has
        // returned without one.
        bool Done = false;
        // Set only when the window was found visible; this is the result of WhileOpen.
        bool Seen = false;
        std::function<void(TFormOptions*)> Do;
        std::function<void(int)> Poll;
    };
    auto State = std::make_shared<TState>();
    State->Do = Do;
    // Poll is stored inside the state it uses. A shared pointer captured here would make the state
    // own itself, and it would never be freed; the weak one lets it die with WhileOpen.
    State->Poll = [Weak = std::weak_ptr<TState>(State)](int Left) {
        // Holding the state for the whole call also keeps this very function alive while Do runs
        // event loops of its own.
        const auto Alive = Weak.lock();
        if (!Alive || Alive->Done)
            return;
        // The cast gives null for a modal window of another class, so polling goes on until the
        // options window is on top.
        auto* Form = qobject_cast<TFormOptions*>(QApplication::activeModalWidget());
        if (!Form || !Form->isVisible()) {
            // Left falls from 500 to 0, 10 ms apart. At 0 no further poll is queued and Seen stays
            // false.
            if (Left > 0)
                QTimer::singleShot(10, [Weak, Left] {
                    if (const auto Again = Weak.lock())
                        Again->Poll(Left - 1);
                });
            return;
        }
        Alive->Done = true;
        // Tells that the window came up, not that the checks in Do passed: a failing QVERIFY there
        // leaves only Do, and Qt Test records the failure.
        Alive->Seen = true;
        Alive->Do(Form);
        // Whatever Do left open is cancelled, so that the test goes on.
        if (Form->isVisible())
            Form->reject();
    };
    // Queued before Open, since nothing after that call runs until the window has closed. If Open
    // turns the event loop before the window is there, as the menu way does while waiting for its
    // popup, the poll finds nothing and tries again.
    QTimer::singleShot(0, [Weak = std::weak_ptr<TState>(State)] {
        if (const auto Alive = Weak.lock())
            Alive->Poll(500);
    });
    Open();
    // From here on a poll still queued must do nothing, even if a window comes up later.
    State->Done = true;
    // A window opened without a loop of its own would still be up here.
    if (auto* Left = qobject_cast<TFormOptions*>(QApplication::activeModalWidget()))
        Left->reject();
    return State->Seen;
}

// Every way in opens the one window, modal over the main window, whatever
// control has the focus; it changes nothing by being opened.
void TestOptionsForm::opensModallyFromMenuAndShortcut_data()
{
    // The values "item" and "menu" have branches of their own in the test; anything else presses
    // F6.
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("focus");
    QTest::newRow("menu item") << u"item"_s << u"Edit_PasswordLength"_s;
    QTest::newRow("Actions menu by its access keys") << u"menu"_s << u"Edit_PasswordLength"_s;
    // F6 is tried from several kinds of control because in Qt the focused widget is offered a key
    // first and can claim it before it acts as a shortcut.
    QTest::newRow("F6 in the length edit") << u"F6"_s << u"Edit_PasswordLength"_s;
    QTest::newRow("F6 in the custom characters") << u"F6"_s << u"Edit_CustomChars"_s;
    QTest::newRow("F6 in the format box") << u"F6"_s << u"CB_CustomFormat"_s;
    QTest::newRow("F6 on a check box") << u"F6"_s << u"CB_UseDigits"_s;
    QTest::newRow("F6 in the password list") << u"F6"_s << u"Memo_Passwords"_s;
}

void TestOptionsForm::opensModallyFromMenuAndShortcut()
{
    QFETCH(QString, way);
    QFETCH(QString, focus);
    TFormMain& F = Main();
    QWidget* Focused = ControlOf(F, focus);
    QVERIFY(Focused);
    FocusOn(Focused);
    // Taken after the focus has been set, so that the later comparison covers the opening and
    // cancelling alone.
    const TPasswordOptions Before = F.ReadOptions();

    // Keys sent to the window handle go to whatever has the focus, as from a keyboard; sent to a
    // widget, they would go to that widget whatever the focus.
    QWindow* Window = F.windowHandle();
    const auto Open = [&] {
        if (way == u"item"_s) {
            ControlOf<QAction>(F, u"MI_FurtherOptions"_s)->trigger();
        } else if (way == u"menu"_s) {
            // Alt+A drops the menu down, and F then picks the item. The wait between them is
            // needed because the F must reach the open popup and not the control behind it.
            QTest::keyClick(Window, Qt::Key_A, Qt::AltModifier);
            auto* Menu = ControlOf<QMenu>(F, u"MI_Actions"_s);
            QTRY_COMPARE(QApplication::activePopupWidget(), Menu);
            QTest::keyClick(Menu, Qt::Key_F);
        } else {
            QTest::keyClick(Window, Qt::Key_F6);
        }
    };
    // Copied out while the window is up and checked afterwards, since the form pointer may not be
    // used once WhileOpen has returned. Do does not close the window here, so WhileOpen cancels
    // it.
    bool Modal = false;
    QWidget* Parent = nullptr;
    QString Title;
    const bool Opened = WhileOpen(Open, [&](TFormOptions* Form) {
        Modal = Form->isModal() && Form->windowModality() != Qt::NonModal;
        Parent = Form->parentWidget();
        Title = Form->windowTitle();
    });
    QVERIFY(Opened);
    QVERIFY(Modal);
    QCOMPARE(Parent, &F);
    QCOMPARE(Title, u"Further options"_s);
    // The window was opened and cancelled, so the options must be what they were.
    QCOMPARE(F.ReadOptions(), Before);
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
}

void TestOptionsForm::showsTheCurrentValues_data()
{
    QTest::addColumn<TPasswordOptions>("options");
    QTest::newRow("the defaults") << TPasswordOptions{};
    QTest::newRow("all three set") << WithFurther(true, u"aeiou"_s, 30);
    // 86400 seconds is one day, the top of the range that secondsWithinTheirRange checks.
    QTest::newRow("a longest time") << WithFurther(false, QString(), 86400);
    // The outer spaces would be lost if the text were trimmed. The character U+1F600 takes two
    // UTF-16 units, so these four characters have a size of 5, and a cut between the two units
    // would show.
    QTest::newRow("characters outside the BMP and spaces")
        << WithFurther(false, u" x\U0001F600 "_s, 0);
}

// The window shows the values the main window holds; OK without a change
// gives them back as they were.
void TestOptionsForm::showsTheCurrentValues()
{
    QFETCH(TPasswordOptions, options);
    FMain = std::make_unique<TFormMain>(options, QString(), false);
    FMain->show();
    QVERIFY(QTest::qWaitForWindowExposed(FMain.get()));
    // Makes sure of the starting point, so that a difference found later comes from the options
    // window.
    QCOMPARE(FMain->ReadOptions(), options);

    TPasswordOptions Seen;
    QVERIFY(WhileOpen([this] { FMain->ActionFurtherOptionsExecute(); },
                      [&Seen](TFormOptions* Form) {
                          // Must be read before the click, which closes the window.
                          Seen = Shown(Form);
                          ButtonOf(Form, QDialogButtonBox::Ok)->click();
                      }));
    QCOMPARE(Seen.EveryClassAtLeastOnce, options.EveryClassAtLeastOnce);
    QCOMPARE(Seen.ExcludedChars, options.ExcludedChars);
    QCOMPARE(Seen.ClearClipboardSeconds, options.ClearClipboardSeconds);
    // The whole record, so OK must not disturb the options that have no control in this window
    // either.
    QCOMPARE(FMain->ReadOptions(), options);
}

// What the user does in the window, then how OK is given.
void TestOptionsForm::okStores_data()
{
    QTest::addColumn<TPasswordOptions>("start");
    QTest::addColumn<bool>("toggle");     // clicks the check box
    QTest::addColumn<QString>("exclude"); // typed over the edit's text; null: untouched
    QTest::addColumn<QString>("seconds"); // typed over the number; null: untouched
    QTest::addColumn<QString>("ok");      // "button", "Enter" (in the number box) or "Return"
    QTest::addColumn<TPasswordOptions>("expected");

    const TPasswordOptions Defaults;
    QTest::newRow("class rule on") << Defaults << true << QString() << QString() << u"button"_s
                                   << WithFurther(true, QString(), 0);
    // The click turns the rule from true to false, while "x" and 5 have to come through OK
    // untouched.
    QTest::newRow("class rule off") << WithFurther(true, u"x"_s, 5) << true << QString()
                                    << QString() << u"button"_s << WithFurther(false, u"x"_s, 5);
    QTest::newRow("characters to exclude") << Defaults << false << u"0Oo1lI|"_s << QString()
                                           << u"button"_s << WithFurther(false, u"0Oo1lI|"_s, 0);
    QTest::newRow("exclusions emptied")
        << WithFurther(false, u"abc"_s, 0) << false << u""_s << QString() << u"button"_s
        << WithFurther(false, QString(), 0);
    QTest::newRow("seconds") << Defaults << false << QString() << u"45"_s << u"button"_s
                             << WithFurther(false, QString(), 45);
    QTest::newRow("seconds back to never")
        << WithFurther(false, QString(), 45) << false << QString() << u"0"_s << u"button"_s
        << WithFurther(false, QString(), 0);
    // The focus is still in the number box when Enter arrives, so 120 has to be taken without the
    // edit having been left first.
    QTest::newRow("seconds still being typed, Enter")
        << Defaults << false << QString() << u"120"_s << u"Enter"_s
        << WithFurther(false, QString(), 120);
    // Changes all three in one opening, and gives Return to the edit of the excluded characters
    // instead of the number box.
    QTest::newRow("all three, Return")
        << Defaults << true << u"xyz"_s << u"9"_s << u"Return"_s << WithFurther(true, u"xyz"_s, 9);
}

void TestOptionsForm::okStores()
{
    QFETCH(TPasswordOptions, start);
    QFETCH(bool, toggle);
    QFETCH(QString, exclude);
    QFETCH(QString, seconds);
    QFETCH(QString, ok);
    QFETCH(TPasswordOptions, expected);

    // Other options away from their defaults, to see that they stay.
    start.PasswordLength = 17;
    start.UseDigits = false;
    start.CustomChars = u"#%"_s;
    start.UseCustomChars = true;
    // The same changes on both sides, so the comparison of whole records fails if OK alters any of
    // them.
    expected.PasswordLength = 17;
    expected.UseDigits = false;
    expected.CustomChars = u"#%"_s;
    expected.UseCustomChars = true;
    FMain = std::make_unique<TFormMain>(start, QString(), false);
    FMain->show();
    QVERIFY(QTest::qWaitForWindowExposed(FMain.get()));

    bool Accepted = false;
    QVERIFY(
        WhileOpen([this] { ControlOf<QAction>(*FMain, u"ActionFurtherOptions"_s)->trigger(); },
                  [&](TFormOptions* Form) {
                      if (toggle) {
                          // On its box, at the left of its caption.
                          auto* Box = OptionsControl<QCheckBox>(Form, "CB_EveryClassAtLeastOnce");
                          // Without a position the click would go to the middle of the widget,
                          // which can lie beyond the caption when the layout makes the box wide.
                          QTest::mouseClick(Box, Qt::LeftButton, {}, QPoint(6, Box->height() / 2));
                      }
                      auto* Edit = OptionsControl<QLineEdit>(Form, "Edit_ExcludedChars");
                      // Null and empty differ: null leaves the edit alone, while an empty text
                      // still deletes what is there and then types nothing.
                      if (!exclude.isNull()) {
                          Edit->setFocus();
                          Edit->selectAll();
                          // Deleting is a step of its own because keyClicks with an empty text
                          // sends no key, and the selected text would stay.
                          QTest::keyClick(Edit, Qt::Key_Delete);
                          QTest::keyClicks(Edit, exclude);
                      }
                      auto* Seconds = OptionsControl<QLineEdit>(Form, "Edit_ClearClipboardSeconds");
                      if (!seconds.isNull()) {
                          Seconds->setFocus();
                          Seconds->selectAll();
                          QTest::keyClick(Seconds, Qt::Key_Delete);
                          QTest::keyClicks(Seconds, seconds);
                      }
                      if (ok == u"button"_s)
                          QTest::mouseClick(ButtonOf(Form, QDialogButtonBox::Ok), Qt::LeftButton);
                      else if (ok == u"Enter"_s)
                          QTest::keyClick(Seconds, Qt::Key_Enter);
                      else
                          QTest::keyClick(Edit, Qt::Key_Return);
                      // Has to be read here: after Do returns, WhileOpen rejects a window that is
                      // still open. Asking for both the result and the hidden window shows that
                      // the key or click itself closed it with OK.
                      Accepted = Form->result() == QDialog::Accepted && !Form->isVisible();
                  }));
    QVERIFY(Accepted);
    const TPasswordOptions Got = FMain->ReadOptions();
    // Field by field first, so that a failure names the option; the whole records follow, through
    // both ways of reading them.
    QCOMPARE(Got.EveryClassAtLeastOnce, expected.EveryClassAtLeastOnce);
    QCOMPARE(Got.ExcludedChars, expected.ExcludedChars);
    QCOMPARE(Got.ClearClipboardSeconds, expected.ClearClipboardSeconds);
    QCOMPARE(FMain->ReadOptions(), expected);
    QCOMPARE(FMain->PeekOptions(), expected);
}

void TestOptionsForm::cancelChangesNothing_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("Cancel button") << u"button"_s;
    QTest::newRow("Esc") << u"Esc"_s;
    QTest::newRow("the window's close button") << u"close"_s;
}

// Every value changed in the window, then the window left without OK.
void TestOptionsForm::cancelChangesNothing()
{
    QFETCH(QString, way);
    // All three start away from their defaults and are changed below: true to false, "abc" to
    // "xyz", 10 to 99. A single value kept by mistake would therefore show, as would a reset to
    // defaults.
    const TPasswordOptions Start = WithFurther(true, u"abc"_s, 10);
    FMain = std::make_unique<TFormMain>(Start, QString(), false);
    FMain->show();
    QVERIFY(QTest::qWaitForWindowExposed(FMain.get()));
    // The strength readout is compared as well, since it could follow the edited values even if
    // the options did not.
    const QString Readout = FMain->statusBar()->findChild<QLabel*>(u"Label_Strength"_s)->text();

    bool Rejected = false;
    QVERIFY(WhileOpen(
        [this] { FMain->ActionFurtherOptionsExecute(); },
        [&](TFormOptions* Form) {
            OptionsControl<QCheckBox>(Form, "CB_EveryClassAtLeastOnce")->setChecked(false);
            auto* Edit = OptionsControl<QLineEdit>(Form, "Edit_ExcludedChars");
            Edit->setText(u"xyz"_s);
            OptionsControl<TUpDown>(Form, "UD_ClearClipboardSeconds")->SetPosition(99);
            if (way == u"button"_s)
                QTest::mouseClick(ButtonOf(Form, QDialogButtonBox::Cancel), Qt::LeftButton);
            else if (way == u"Esc"_s)
                QTest::keyClick(Edit, Qt::Key_Escape);
            else
                Form->close();
            // A QDialog's result is Rejected from the start, so the result alone would prove
            // nothing; that the window is hidden shows it was left.
            Rejected = Form->result() == QDialog::Rejected && !Form->isVisible();
        }));
    QVERIFY(Rejected);
    QCOMPARE(FMain->ReadOptions(), Start);
    QCOMPARE(FMain->statusBar()->findChild<QLabel*>(u"Label_Strength"_s)->text(), Readout);
}

// The window is made anew for each opening, from what the main window holds.
void TestOptionsForm::reopenShowsWhatOkKept()
{
    // Three openings in a row: the first keeps "q" and 7 with OK, the second types "w" and
    // cancels, the third only looks. Showing "w" would mean that the cancelled edit survived;
    // showing the defaults, that OK was forgotten.
    TFormMain& F = Main();
    QVERIFY(WhileOpen([&F] { F.ActionFurtherOptionsExecute(); },
                      [](TFormOptions* Form) {
                          OptionsControl<QLineEdit>(Form, "Edit_ExcludedChars")->setText(u"q"_s);
                          OptionsControl<TUpDown>(Form, "UD_ClearClipboardSeconds")->SetPosition(7);
                          ButtonOf(Form, QDialogButtonBox::Ok)->click();
                      }));
    QVERIFY(WhileOpen([&F] { F.ActionFurtherOptionsExecute(); },
                      [](TFormOptions* Form) {
                          OptionsControl<QLineEdit>(Form, "Edit_ExcludedChars")->setText(u"w"_s);
                          ButtonOf(Form, QDialogButtonBox::Cancel)->click();
                      }));
    TPasswordOptions Seen;
    QVERIFY(WhileOpen([&F] { F.ActionFurtherOptionsExecute(); },
                      [&Seen](TFormOptions* Form) { Seen = Shown(Form); }));
    QCOMPARE(Seen.ExcludedChars, u"q"_s);
    QCOMPARE(Seen.ClearClipboardSeconds, 7);
    QCOMPARE(F.ReadOptions(), WithFurther(false, u"q"_s, 7));
}

// OK refreshes the strength readout at once: it then reads as it does for a
// window opened with those options.
void TestOptionsForm::readoutFollowsOk()
{
    TFormMain& F = Main();
    const auto Readout = [](TFormMain& Form) {
        return Form.statusBar()->findChild<QLabel*>(u"Label_Strength"_s)->accessibleName();
    };
    const QString Before = Readout(F);
    QVERIFY(WhileOpen([&F] { F.ActionFurtherOptionsExecute(); },
                      [](TFormOptions* Form) {
                          // The lower-case letters except i, l and o: 23 of the 26 go.
                          OptionsControl<QLineEdit>(Form, "Edit_ExcludedChars")
                              ->setText(u"abcdefghjkmnpqrstuvwxyz"_s);
                          ButtonOf(Form, QDialogButtonBox::Ok)->click();
                      }));
    // Serves as the reference: built straight from the new options, it has had no options window,
    // so an equal readout shows that OK refreshed the old window fully.
    TFormMain Fresh(F.ReadOptions(), QString(), false);
    QCOMPARE(Readout(F), Readout(Fresh));
    // Excluded characters leave a smaller pool, where the exclusion is in force.
    if (BuildCharacterPool(F.ReadOptions()) != BuildCharacterPool(TPasswordOptions{}))
        QVERIFY(Readout(F) != Before);
}

// The close query stores what OK kept, as it stores every other option.
void TestOptionsForm::closeWritesWhatOkKept()
{
    const TPasswordOptions Kept = WithFurther(true, u"xy"_s, 60);
    {
        // On the stack inside a block, so the window is closed and destroyed before the file is
        // read.
        TFormMain F(TPasswordOptions{}, QString(), false);
        F.show();
        QVERIFY(QTest::qWaitForWindowExposed(&F));
        QVERIFY(WhileOpen(
            [&F] { F.ActionFurtherOptionsExecute(); },
            [](TFormOptions* Form) {
                OptionsControl<QCheckBox>(Form, "CB_EveryClassAtLeastOnce")->setChecked(true);
                OptionsControl<QLineEdit>(Form, "Edit_ExcludedChars")->setText(u"xy"_s);
                OptionsControl<TUpDown>(Form, "UD_ClearClipboardSeconds")->SetPosition(60);
                ButtonOf(Form, QDialogButtonBox::Ok)->click();
            }));
        // True only if the window accepted the close.
        QVERIFY(F.close());
    }
    // Compares the whole content, so an option written wrongly beside the three changed ones fails
    // too.
    QCOMPARE(ReadAll(FDir->filePath(u"kestrix.ini"_s)), SettingsFileContent(Kept));
}

// The language of the settings file has no control in any window: closing
// the window writes it back as it came.
void TestOptionsForm::closeKeepsTheLanguage()
{
    TPasswordOptions Stored;
    Stored.Language = u"fr"_s;
    // A second value away from its default, to see that the language is kept together with an
    // ordinary option.
    Stored.ClearClipboardSeconds = 5;
    {
        TFormMain F(Stored, QString(), false);
        F.show();
        QVERIFY(QTest::qWaitForWindowExposed(&F));
        // The language must already be in what the window reports, before anything is written.
        QCOMPARE(F.ReadOptions(), Stored);
        QVERIFY(F.close());
    }
    QCOMPARE(ReadAll(FDir->filePath(u"kestrix.ini"_s)), SettingsFileContent(Stored));
}

// The characters to exclude go into one line of the settings file: line
// breaks pasted or set into the edit are dropped.
void TestOptionsForm::editKeepsOneLine()
{
    // The window is never shown: loading and storing work on the controls without it.
    TFormOptions Form(nullptr);
    auto* Edit = OptionsControl<QLineEdit>(&Form, "Edit_ExcludedChars");
    // Both the CR LF pair and the single LF vanish without a space in their place, which joins
    // "ab", "cd" and "e".
    Form.LoadOptions(WithFurther(false, u"ab\r\ncd\ne"_s, 0));
    QCOMPARE(Edit->text(), u"abcde"_s);
    const QString Long(5000, u'z');
    Form.LoadOptions(WithFurther(false, Long, 0));
    QCOMPARE(Edit->text(), Long); // no length limit of its own
    TPasswordOptions Options;
    Form.StoreOptions(Options);
    QCOMPARE(Options.ExcludedChars, Long);
}

void TestOptionsForm::secondsWithinTheirRange_data()
{
    QTest::addColumn<int>("loaded");
    QTest::addColumn<QString>("typed"); // over the edit's text; null: nothing typed
    QTest::addColumn<QString>("keys");  // "Up", "Down" or nothing, after the typing
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("shown"); // the edit's text once left
    QTest::newRow("0, never") << 0 << QString() << QString() << 0 << u"0"_s;
    QTest::newRow("a day") << 86400 << QString() << QString() << 86400 << u"86400"_s;
    // Values outside the range are moved to the nearer end: -5 becomes 0, and in the next row
    // 100000 becomes 86400.
    QTest::newRow("a negative value shows as never") << -5 << QString() << QString() << 0 << u"0"_s;
    QTest::newRow("beyond a day is held at a day")
        << 100000 << QString() << QString() << 86400 << u"86400"_s;
    QTest::newRow("typed beyond a day") << 0 << u"999999"_s << QString() << 86400 << u"86400"_s;
    // Unlike 999999, which is a valid int and is brought down to 86400, 99999999999 is above
    // 2147483647 and cannot be held in one. There is no number to limit, so the last good value,
    // 30, returns.
    QTest::newRow("typed beyond 32 bits keeps the last")
        << 30 << u"99999999999"_s << QString() << 30 << u"30"_s;
    QTest::newRow("letters are not taken") << 12 << u"1a2"_s << QString() << 12 << u"12"_s;
    // An emptied edit is not read as 0, which would mean never; the 12 loaded before comes back.
    QTest::newRow("emptied keeps the last") << 12 << u""_s << QString() << 12 << u"12"_s;
    QTest::newRow("Up steps") << 12 << QString() << u"Up"_s << 13 << u"13"_s;
    // At either end a step outwards changes nothing; it does not wrap round from 0 to 86400 or
    // back.
    QTest::newRow("Down stops at never") << 0 << QString() << u"Down"_s << 0 << u"0"_s;
    QTest::newRow("Up stops at a day") << 86400 << QString() << u"Up"_s << 86400 << u"86400"_s;
}

void TestOptionsForm::secondsWithinTheirRange()
{
    QFETCH(int, loaded);
    QFETCH(QString, typed);
    QFETCH(QString, keys);
    QFETCH(int, stored);
    QFETCH(QString, shown);
    TFormOptions Form(nullptr);
    Form.show();
    // Shown first, because the focus and the keys below are meant for a window on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(&Form));
    Form.LoadOptions(WithFurther(false, QString(), loaded));
    auto* Edit = OptionsControl<QLineEdit>(&Form, "Edit_ClearClipboardSeconds");
    auto* UpDown = OptionsControl<TUpDown>(&Form, "UD_ClearClipboardSeconds");
    QCOMPARE(UpDown->Min(), 0);
    QCOMPARE(UpDown->Max(), 86400);
    Edit->setFocus();
    if (!typed.isNull()) {
        Edit->selectAll();
        QTest::keyClick(Edit, Qt::Key_Delete);
        QTest::keyClicks(Edit, typed);
    }
    if (keys == u"Up"_s)
        QTest::keyClick(Edit, Qt::Key_Up);
    else if (keys == u"Down"_s)
        QTest::keyClick(Edit, Qt::Key_Down);
    TPasswordOptions Options;
    Form.StoreOptions(Options);
    QCOMPARE(Options.ClearClipboardSeconds, stored);
    // Read after StoreOptions: by then the edit must show the number that was stored and not what
    // was typed, so 999999 has to read 86400.
    QCOMPARE(Edit->text(), shown);
}

// A dialog of the About window's family: its font, a frame of fixed size
// with a close button and no minimise or maximise button, and the focus on
// the first control.
void TestOptionsForm::windowProperties()
{
    // The checks run inside Do, where a failing one leaves only the lambda; WhileOpen then still
    // cancels the window, and the test is marked as failed.
    TFormMain& F = Main();
    QVERIFY(WhileOpen([&F] { F.ActionFurtherOptionsExecute(); },
                      [](TFormOptions* Form) {
                          QCOMPARE(Form->font().family(), u"Tahoma"_s);
                          QCOMPARE(Form->font().pointSize(), 8);
                          // Each child is checked because a widget can be given a font of its own
                          // in place of the window's.
                          for (QWidget* Child : Form->findChildren<QWidget*>())
                              QCOMPARE(Child->font(), Form->font());
                          const Qt::WindowFlags Flags = Form->windowFlags();
                          QVERIFY(Flags.testFlag(Qt::WindowCloseButtonHint));
                          QVERIFY(Flags.testFlag(Qt::WindowSystemMenuHint));
                          QVERIFY(!Flags.testFlag(Qt::WindowMinimizeButtonHint));
                          QVERIFY(!Flags.testFlag(Qt::WindowMaximizeButtonHint));
                          // Minimum and maximum both equal to the current size leave the user
                          // nothing to resize.
                          QCOMPARE(Form->minimumSize(), Form->size());
                          QCOMPARE(Form->maximumSize(), Form->size());
                          // Activation arrives through the event loop, and QApplication has no
                          // focus widget until a window is active, so the focus can be checked
                          // only after this wait.
                          QTRY_VERIFY(Form->isActiveWindow());
                          QCOMPARE(QApplication::focusWidget(),
                                   OptionsControl<QWidget>(Form, "CB_EveryClassAtLeastOnce"));
                          auto* Ok =
                              qobject_cast<QPushButton*>(ButtonOf(Form, QDialogButtonBox::Ok));
                          QVERIFY(Ok);
                          // The ampersand marks an access key and may or may not be in the
                          // caption, so it is taken out before comparing.
                          QCOMPARE(Ok->text().remove(u'&'), u"OK"_s);
                          QVERIFY(Ok->isDefault() || Ok->autoDefault());
                          QCOMPARE(ButtonOf(Form, QDialogButtonBox::Cancel)->text().remove(u'&'),
                                   u"Cancel"_s);
                      }));
}

// The controls lie in a layout with the windows' 16-pixel margin: a longer
// text, as a translation brings, makes the window larger instead of being
// cut, and no two controls overlap.
void TestOptionsForm::layoutLetsTextsGrow()
{
    TFormOptions Form(nullptr);
    Form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Form));
    const QMargins Margins = Form.layout()->contentsMargins();
    QCOMPARE(Margins, QMargins(16, 16, 16, 16));
    // Taken once the window is exposed, so the growth is measured from its settled size.
    const QSize Before = Form.size();

    auto* Label = OptionsControl<QLabel>(&Form, "Label_ClearClipboardSeconds");
    auto* Box = OptionsControl<QCheckBox>(&Form, "CB_EveryClassAtLeastOnce");
    Label->setText(Label->text() + u" – eine deutlich längere Übersetzung"_s);
    Box->setText(Box->text() + u" – jede gewählte Zeichenklasse mindestens einmal"_s);
    // A changed text reaches the layout through a posted event, so the new width comes only after
    // the event loop has run. The window has to grow by itself although the user cannot resize it.
    QTRY_VERIFY(Form.width() > Before.width());

    const QList<QWidget*> Controls{Box,
                                   OptionsControl<QLabel>(&Form, "Label_ExcludedChars"),
                                   OptionsControl<QLineEdit>(&Form, "Edit_ExcludedChars"),
                                   Label,
                                   OptionsControl<QLineEdit>(&Form, "Edit_ClearClipboardSeconds"),
                                   OptionsControl<TUpDown>(&Form, "UD_ClearClipboardSeconds"),
                                   OptionsControl<QWidget>(&Form, "ButtonBox")};
    for (QWidget* Control : Controls) {
        // Works because the controls' geometry is in the window's own coordinates, as the checks
        // below also need.
        QVERIFY2(Form.rect().contains(Control->geometry()), qPrintable(Control->objectName()));
        // Narrower than its size hint, a control would have its text cut.
        QVERIFY2(Control->width() >= Control->sizeHint().width(),
                 qPrintable(Control->objectName()));
        QVERIFY2(Control->geometry().left() >= Margins.left(), qPrintable(Control->objectName()));
        // QRect::right() is the last column inside the rectangle, hence the 1 taken off. A control
        // at x 16 and 268 wide in a window of 300 has right() 283, and 300 - 283 - 1 leaves
        // exactly the margin of 16.
        QVERIFY2(Form.width() - Control->geometry().right() - 1 >= Margins.right(),
                 qPrintable(Control->objectName()));
    }
    QVERIFY(!ChildrenOverlap(Controls));
}

// Supplies main() with a QApplication and runs the private slots. The .moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestOptionsForm)
#include "tst_optionsform.moc"
