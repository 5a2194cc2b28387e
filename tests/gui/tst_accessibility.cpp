// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The windows as assistive technology reads them, through the interfaces that
// QAccessible hands out: names, roles, relations, values and actions.

#include "ui/AboutForm.h"
#include "ui/GuiApplication.h"
#include "ui/MainForm.h"
#include "ui/OptionsForm.h"
#include "ui/UpDown.h"

#include "KestrixBuildConfig.h"
#include "common/MessageBox.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Looks up the accessibility interface of Object and ends the whole test run through qFatal when
// there is none, so callers use the result without a null check. Object itself must not be null,
// since the failure message reads its objectName.
QAccessibleInterface* Accessible(QObject* Object)
{
    QAccessibleInterface* Interface = QAccessible::queryAccessibleInterface(Object);
    if (!Interface)
        qFatal("no accessible interface for %s", qPrintable(Object->objectName()));
    return Interface;
}

// The names of the objects that Interface says label it, in its order.
QStringList LabelledBy(QAccessibleInterface* Interface)
{
    QStringList Names;
    // Each entry pairs the other interface with its relation flags. Only the interface is used,
    // because the Label filter has already picked the relation.
    for (const auto& [Other, Relation] : Interface->relations(QAccessible::Label))
        Names << Other->text(QAccessible::Name);
    return Names;
}

// Every interface below Interface, depth first.
QList<QAccessibleInterface*> Descendants(QAccessibleInterface* Interface)
{
    QList<QAccessibleInterface*> Found;
    for (int I = 0; I < Interface->childCount(); ++I) {
        // child() may return null for an index below childCount(), so such gaps are skipped rather
        // than entered.
        if (QAccessibleInterface* Child = Interface->child(I)) {
            // A child goes in before its own subtree: a box holding A, with A1 inside it, and then
            // B gives A, A1, B.
            Found << Child << Descendants(Child);
        }
    }
    return Found;
}

// The caption a control shows on screen.
QString Caption(QWidget* Widget)
{
    // The text is returned untouched, leading spaces included, so the check box captions such as "
    // abcdef..." in the data table must carry that space too.
    if (auto* Button = qobject_cast<QAbstractButton*>(Widget))
        return Button->text();
    if (auto* Label = qobject_cast<QLabel*>(Widget))
        return Label->text();
    // Edits, combo boxes and the group box end up here. The null string compares equal to the
    // empty caption in their rows, so the title of GB_Parameters is tested through its name and
    // not as a caption.
    return QString();
}

// What one look at an open message box found. It holds plain copies and no interface pointers,
// because the values are compared after the box has closed.
struct TBoxReading
{
    // Set once a box was found, which tells "no box came up" apart from a box that reads as empty.
    bool Seen = false;
    QAccessible::Role Role = QAccessible::NoRole;
    QString Name;
    QString Value;
    QStringList Labels;  // the names of the static texts inside the box
    QStringList Buttons; // the names of its buttons
};

} // namespace

// Qt Test runs initTestCase first, then the other slots in the order they are declared, and
// cleanupTestCase last. A slot ending in _data fills a table, and the slot of the same name
// without the suffix runs once per row, fetching columns by name, so column names and types must
// match on both sides. The main and about windows are built once and shared by the tests, which is
// why tests that move a spinner put it back through ResetSpinners.
class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void mainWindowControls_data();
    void mainWindowControls();
    void rowLabelsNameTheirControls();
    void noButtonWithoutName();

    void spinners_data();
    void spinners();
    void spinnerValueIsReadWithoutTakingIt();
    void spinnerValueSetByAssistiveTechnology_data();
    void spinnerValueSetByAssistiveTechnology();
    void spinnerActions_data();
    void spinnerActions();
    void spinnerWithoutEdit();

    void aboutControls_data();
    void aboutControls();
    void aboutLinks_data();
    void aboutLinks();

    void optionsControls_data();
    void optionsControls();

    void messageBoxReadsWholeText_data();
    void messageBoxReadsWholeText();

private:
    // Searches the main window at any depth for a child with this object name and type T. A
    // control of the right name but another type counts as missing as well, and either case ends
    // the run through qFatal, so the result is never null.
    template <typename T = QWidget> T* MainControl(const QString& Name) const
    {
        T* Found = FMain->findChild<T*>(Name);
        if (!Found)
            qFatal("no control %s", qPrintable(Name));
        return Found;
    }
    TUpDown* Spinner(const QString& Name) const { return MainControl<TUpDown>(Name); }
    void ResetSpinners();

    std::unique_ptr<TFormMain> FMain;
    // Built with FMain as its constructor argument and declared after it, so that it is destroyed
    // first even when cleanupTestCase has not reset it.
    std::unique_ptr<TFormAbout> FAbout;
};

// Builds both windows but shows only the main one; the about window is read without being shown.
void TestAccessibility::initTestCase()
{
    FMain = std::make_unique<TFormMain>(TPasswordOptions{}, QString(), false);
    FAbout = std::make_unique<TFormAbout>(FMain.get());
    FMain->show();
    // Waits until the window system has exposed the window. If this fails, Qt Test skips the test
    // functions, so none of them reads a half-built screen.
    QVERIFY(QTest::qWaitForWindowExposed(FMain.get()));
}

// The about window goes first because it was constructed with a pointer to the main window, which
// has to outlive it.
void TestAccessibility::cleanupTestCase()
{
    FAbout.reset();
    FMain.reset();
}

// Puts both main window spinners at the positions the tables count on: 10 and 5 in spinners_data,
// and 10 for the "unchanged" rows of the value test. A failed QCOMPARE leaves its function at once
// and skips a reset at the end, so tests that need these positions also call this at their start.
void TestAccessibility::ResetSpinners()
{
    Spinner(u"UD_PasswordLength"_s)->SetPosition(10);
    Spinner(u"UD_NumberOfPasswords"_s)->SetPosition(5);
}

// Each control of the main window: the name a screen reader speaks, the
// labels it reports, its role and description, and the caption that stays
// on screen as designed. "Parameters:" is the group box, which Qt reports
// as a label of everything inside it.
void TestAccessibility::mainWindowControls_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("labelledBy");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("caption");

    const QString Group = u"Parameters:"_s;
    // Adds a row for a control that is the buddy of its row label. The label text serves twice, as
    // the expected name and as the first of the labels, with the group box second; the lists are
    // compared in order. "Edit_PasswordLength" thus expects the name "Password length:" and the
    // labels "Password length:", "Parameters:".
    const auto Row = [&Group](const char* Control, QAccessible::Role Role, const QString& Label,
                              const QString& Description = {}, const QString& Caption = {}) {
        QTest::newRow(Control) << QString::fromLatin1(Control) << int(Role) << Label
                               << QStringList{Label, Group} << Description << Caption;
    };
    Row("Edit_PasswordLength", QAccessible::EditableText, u"Password length:"_s);
    Row("Edit_NumberOfPasswords", QAccessible::EditableText, u"Number of passwords:"_s);
    // The check box is named by its row label and not by its own text. That text is expected
    // twice: without the leading space as the description, and with it as the caption.
    Row("CB_UseLowerLetters", QAccessible::CheckBox, u"Use lower letters:"_s, u"abcdef..."_s,
        u" abcdef..."_s);
    Row("CB_UseUpperLetters", QAccessible::CheckBox, u"Use upper letters:"_s, u"ABCDEF..."_s,
        u" ABCDEF..."_s);
    Row("CB_UseDigits", QAccessible::CheckBox, u"Use digits:"_s, u"1234567890"_s, u" 1234567890"_s);
    Row("CB_DoubleDigitProbability", QAccessible::CheckBox, u"Double digit probability:"_s,
        u"11223344..."_s, u" 11223344..."_s);
    Row("CB_NoSimilarChars", QAccessible::CheckBox, u"No similar characters:"_s,
        u"1, i, I, l, 0, o, O"_s, u" 1, i, I, l, 0, o, O"_s);
    Row("CB_UseCustomChars", QAccessible::CheckBox, u"Use custom characters:"_s);
    Row("CB_UseCustomFormat", QAccessible::CheckBox, u"Use custom format:"_s);

    // The second control of a row is named after the row; its label is
    // the first control's buddy, so only the group box labels it.
    QTest::newRow("Edit_CustomChars")
        << u"Edit_CustomChars"_s << int(QAccessible::EditableText) << u"Use custom characters:"_s
        << QStringList{Group} << u"Extra characters for the passwords"_s << QString();
    QTest::newRow("CB_CustomFormat")
        << u"CB_CustomFormat"_s << int(QAccessible::ComboBox) << u"Use custom format:"_s
        << QStringList{Group} << u"Layout template of each password, such as 4-*-4"_s << QString();
    // The ".lineEdit" ending is no object name but a notation of this table: mainWindowControls
    // cuts it off and takes the edit inside the combo box. That inner edit shares the combo box's
    // name but is expected to report neither labels nor a description.
    QTest::newRow("CB_CustomFormat's edit")
        << u"CB_CustomFormat.lineEdit"_s << int(QAccessible::EditableText)
        << u"Use custom format:"_s << QStringList{} << QString() << QString();

    QTest::newRow("Label1") << u"Label1"_s << int(QAccessible::StaticText) << u"Password length:"_s
                            << QStringList{Group} << QString() << u"Password length:"_s;
    QTest::newRow("Label9") << u"Label9"_s << int(QAccessible::StaticText)
                            << u"Use custom format:"_s << QStringList{Group} << QString()
                            << u"Use custom format:"_s;
    // The group box labels what is inside it but must not list itself, hence the empty label list.
    QTest::newRow("GB_Parameters") << u"GB_Parameters"_s << int(QAccessible::Grouping) << Group
                                   << QStringList{} << QString() << QString();
    QTest::newRow("BB_Generate") << u"BB_Generate"_s << int(QAccessible::Button)
                                 << u"Generate passwords"_s << QStringList{} << QString()
                                 << u"Generate passwords"_s;
    QTest::newRow("Memo_Passwords")
        << u"Memo_Passwords"_s << int(QAccessible::EditableText) << u"Passwords"_s << QStringList{}
        << u"One password per line"_s << QString();
}

// Checks one control per row. The accessible name and the visible caption are compared separately,
// so a change that improves what is spoken by altering what is shown fails here.
void TestAccessibility::mainWindowControls()
{
    QFETCH(QString, control);
    QFETCH(int, role);
    QFETCH(QString, name);
    QFETCH(QStringList, labelledBy);
    QFETCH(QString, description);
    QFETCH(QString, caption);

    QWidget* Widget = nullptr;
    // For "CB_CustomFormat.lineEdit", section() keeps the part before the dot, "CB_CustomFormat",
    // and lineEdit() gives the edit of that combo box.
    if (control.endsWith(u".lineEdit"_s))
        Widget = MainControl<QComboBox>(control.section(u'.', 0, 0))->lineEdit();
    else
        Widget = MainControl(control);
    QAccessibleInterface* Interface = Accessible(Widget);
    QCOMPARE(int(Interface->role()), role);
    QCOMPARE(Interface->text(QAccessible::Name), name);
    QCOMPARE(LabelledBy(Interface), labelledBy);
    QCOMPARE(Interface->text(QAccessible::Description), description);
    QCOMPARE(Caption(Widget), caption);
}

// Seen from the labels: each row label reports the control it labels.
void TestAccessibility::rowLabelsNameTheirControls()
{
    const QList<std::pair<QString, QString>> Rows{
        {u"Label1"_s, u"Edit_PasswordLength"_s}, {u"Label2"_s, u"Edit_NumberOfPasswords"_s},
        {u"Label3"_s, u"CB_UseLowerLetters"_s},  {u"Label4"_s, u"CB_UseUpperLetters"_s},
        {u"Label5"_s, u"CB_UseDigits"_s},        {u"Label6"_s, u"CB_DoubleDigitProbability"_s},
        {u"Label7"_s, u"CB_NoSimilarChars"_s},   {u"Label8"_s, u"CB_UseCustomChars"_s},
        {u"Label9"_s, u"CB_UseCustomFormat"_s},
    };
    for (const auto& [Label, Control] : Rows) {
        const auto Labelled = Accessible(MainControl(Label))->relations(QAccessible::Labelled);
        // A failed QCOMPARE returns from the function, so first() below is not reached with an
        // empty list. The count of exactly one also rules out that a label claims the second
        // control of its row.
        QCOMPARE(Labelled.size(), 1);
        // Compares the objects and not their names, because names repeat: both CB_UseCustomChars
        // and Edit_CustomChars are called "Use custom characters:".
        QCOMPARE(Labelled.first().first->object(), MainControl(Control));
    }
}

// Walks the whole accessible tree of the main window and gathers the unnamed buttons in a list, so
// that one failure shows all of them instead of the first.
void TestAccessibility::noButtonWithoutName()
{
    QStringList Unnamed;
    int Buttons = 0;
    for (QAccessibleInterface* Interface : Descendants(Accessible(FMain.get()))) {
        const QAccessible::Role Role = Interface->role();
        // Things a user can press or tick count as buttons here, menu items among them; other
        // roles are passed over.
        if (Role != QAccessible::Button && Role != QAccessible::CheckBox &&
            Role != QAccessible::RadioButton && Role != QAccessible::MenuItem)
            continue;
        // Counted because an empty walk would also leave Unnamed empty and pass. One Generate
        // button, seven check boxes and four spinner buttons make the minimum of 12 tested at the
        // end.
        ++Buttons;
        // A name made only of spaces counts as none. An interface need not have a QObject behind
        // it, and such an entry is listed as "?".
        if (Interface->text(QAccessible::Name).trimmed().isEmpty())
            Unnamed << (Interface->object() ? Interface->object()->objectName() : u"?"_s);
    }
    QCOMPARE(Unnamed, QStringList());
    // The Generate button, seven check boxes, four spinner buttons and the
    // menu's items at the least.
    QVERIFY(Buttons >= 12);
}

// A spinner is a spin box named after its edit, labelled as the edit is, in
// control of it, with the position as value within 1 to 1000; its arrow
// buttons are the increase and decrease of that edit.
void TestAccessibility::spinners_data()
{
    QTest::addColumn<QString>("spinner");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("value");
    // The values 10 and 5 are the positions that ResetSpinners sets before each row is checked.
    QTest::newRow("UD_PasswordLength")
        << u"UD_PasswordLength"_s << u"Edit_PasswordLength"_s << u"Password length:"_s << 10;
    QTest::newRow("UD_NumberOfPasswords")
        << u"UD_NumberOfPasswords"_s << u"Edit_NumberOfPasswords"_s << u"Number of passwords:"_s
        << 5;
}

void TestAccessibility::spinners()
{
    QFETCH(QString, spinner);
    QFETCH(QString, edit);
    QFETCH(QString, name);
    QFETCH(int, value);
    ResetSpinners();

    QAccessibleInterface* Interface = Accessible(Spinner(spinner));
    QCOMPARE(Interface->role(), QAccessible::SpinBox);
    QCOMPARE(Interface->text(QAccessible::Name), name);
    // The extra parentheses are needed: the preprocessor would otherwise split the macro's
    // arguments at the comma inside the braces.
    QCOMPARE(LabelledBy(Interface), (QStringList{name, u"Parameters:"_s}));
    const auto Controlled = Interface->relations(QAccessible::Controlled);
    QCOMPARE(Controlled.size(), 1);
    QCOMPARE(Controlled.first().first->object(), MainControl(edit));

    QAccessibleValueInterface* Value = Interface->valueInterface();
    // Stops the test here when the spinner offers no value interface, since the next lines use the
    // pointer.
    QVERIFY(Value);
    QCOMPARE(Value->currentValue().toInt(), value);
    QCOMPARE(Value->minimumValue().toInt(), 1);
    QCOMPARE(Value->maximumValue().toInt(), 1000);
    QCOMPARE(Value->minimumStepSize().toInt(), 1);
    // The value as text must agree with the number from the value interface, as a reader may use
    // either.
    QCOMPARE(Interface->text(QAccessible::Value), QString::number(value));

    QStringList Children;
    for (int I = 0; I < Interface->childCount(); ++I) {
        QAccessibleInterface* Child = Interface->child(I);
        QCOMPARE(Child->role(), QAccessible::Button);
        Children << Child->text(QAccessible::Name);
    }
    // Order counts: increase is the first child and decrease the second. For the password length
    // the first is read as "Password length: increase".
    QCOMPARE(Children, (QStringList{name + u" increase"_s, name + u" decrease"_s}));
    // The loop above went from the spinner down to its buttons; this one starts at the buttons and
    // checks that parent() leads back to the same spinner, so the tree holds in both directions.
    for (const char* Button : {"Up", "Down"}) {
        QAccessibleInterface* Child = Accessible(Spinner(spinner)->findChild<QToolButton*>(
            QLatin1String(Button), Qt::FindDirectChildrenOnly));
        QCOMPARE(Child->parent()->object(), Spinner(spinner));
    }
}

// The edit is the truth while the user types, and the spinner takes a new
// number from it only when the program asks. A screen reader reading the
// value in between must not take it either: after "500" and then "5000"
// the batch still uses the length from before the typing.
void TestAccessibility::spinnerValueIsReadWithoutTakingIt()
{
    ResetSpinners();
    auto* Edit = MainControl<QLineEdit>(u"Edit_PasswordLength"_s);
    QAccessibleValueInterface* Value =
        Accessible(Spinner(u"UD_PasswordLength"_s))->valueInterface();

    Edit->setText(u"500"_s);
    // 500 lies within 1 to 1000, so the typed number is what gets read, although the spinner's own
    // position is still 10.
    QCOMPARE(Value->currentValue().toInt(), 500);
    Edit->setText(u"5000"_s);
    // 5000 is out of range, so the value falls back to the spinner's position. Had the read before
    // stored what it found, 500 would come back here instead of 10.
    QCOMPARE(Value->currentValue().toInt(), 10);
    Edit->setText(QString());
    QCOMPARE(Value->currentValue().toInt(), 10);
    // An empty edit holds no number, so the options too get the length from before the typing.
    QCOMPARE(FMain->ReadOptions().PasswordLength, 10);
    QCOMPARE(Edit->text(), QString()); // reading fixed nothing in the edit
    ResetSpinners();
}

// Each row starts from position 10, set by ResetSpinners, so an expected 10 means that the value
// was refused.
void TestAccessibility::spinnerValueSetByAssistiveTechnology_data()
{
    QTest::addColumn<QVariant>("set");
    QTest::addColumn<int>("position");
    QTest::newRow("within the range") << QVariant(42) << 42;
    QTest::newRow("lowest") << QVariant(1) << 1;
    QTest::newRow("highest") << QVariant(1000) << 1000;
    QTest::newRow("below: held at 1") << QVariant(0) << 1;
    QTest::newRow("negative") << QVariant(-7) << 1;
    QTest::newRow("above: held at 1000") << QVariant(1500) << 1000;
    // 1e12 does not fit into an int, so it has to be held to the range while still a double;
    // converting first would not reliably give 1000.
    QTest::newRow("beyond int") << QVariant(1e12) << 1000;
    // Cutting off the fraction would give 41; the expected 42 asks for rounding to the nearest
    // whole number.
    QTest::newRow("a fraction, rounded") << QVariant(41.6) << 42;
    QTest::newRow("a number as text") << QVariant(u"77"_s) << 77;
    // A failed conversion yields 0 in QVariant, which the range would turn into 1. Expecting 10
    // makes sure the failure itself is noticed and the value left alone.
    QTest::newRow("not a number: unchanged") << QVariant(u"many"_s) << 10;
    // NaN compares false with both ends of the range, so a plain range check does not catch it and
    // it needs handling of its own.
    QTest::newRow("NaN: unchanged") << QVariant(std::numeric_limits<double>::quiet_NaN()) << 10;
}

// AT-SPI hands a value over as a double; it lands within the range, and the
// edit shows it as the spinner's buttons would.
void TestAccessibility::spinnerValueSetByAssistiveTechnology()
{
    QFETCH(QVariant, set);
    QFETCH(int, position);
    ResetSpinners();

    QAccessibleValueInterface* Value =
        Accessible(Spinner(u"UD_PasswordLength"_s))->valueInterface();
    Value->setCurrentValue(set);
    // The new value must show in three places: read back through the interface, as the spinner's
    // position, and as the text of the edit.
    QCOMPARE(Value->currentValue().toInt(), position);
    QCOMPARE(Spinner(u"UD_PasswordLength"_s)->Position(), position);
    QCOMPARE(MainControl<QLineEdit>(u"Edit_PasswordLength"_s)->text(), QString::number(position));
    // The other spinner keeps its 5, so setting one value does not spill over to the second
    // spinner.
    QCOMPARE(Spinner(u"UD_NumberOfPasswords"_s)->Position(), 5);
}

// Covers both ways to take a step: the increase and decrease actions of the spinner itself, and
// the press action of its two buttons. From 10 either way leads to 11 or 9, and at the ends, 1000
// and 1, the position stays where it is.
void TestAccessibility::spinnerActions_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("target"); // the spinner, or one of its buttons
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("position");
    const QString Increase = QAccessibleActionInterface::increaseAction();
    const QString Decrease = QAccessibleActionInterface::decreaseAction();
    const QString Press = QAccessibleActionInterface::pressAction();
    QTest::newRow("increase") << 10 << u"spinner"_s << Increase << 11;
    QTest::newRow("decrease") << 10 << u"spinner"_s << Decrease << 9;
    QTest::newRow("increase at the top") << 1000 << u"spinner"_s << Increase << 1000;
    QTest::newRow("decrease at the bottom") << 1 << u"spinner"_s << Decrease << 1;
    QTest::newRow("press Up") << 10 << u"Up"_s << Press << 11;
    QTest::newRow("press Down") << 10 << u"Down"_s << Press << 9;
    QTest::newRow("press Down at the bottom") << 1 << u"Down"_s << Press << 1;
}

void TestAccessibility::spinnerActions()
{
    QFETCH(int, start);
    QFETCH(QString, target);
    QFETCH(QString, action);
    QFETCH(int, position);
    TUpDown* UpDown = Spinner(u"UD_NumberOfPasswords"_s);
    UpDown->SetPosition(start);

    // The cast gives both branches a common type, as TUpDown* and QToolButton* do not convert to
    // each other. A target other than "spinner" is the object name of a button directly below the
    // spinner.
    QObject* Object = target == u"spinner"_s
                          ? static_cast<QObject*>(UpDown)
                          : UpDown->findChild<QToolButton*>(target, Qt::FindDirectChildrenOnly);
    QAccessibleActionInterface* Actions = Accessible(Object)->actionInterface();
    QVERIFY(Actions);
    // On failure the message lists the actions that are offered.
    QVERIFY2(Actions->actionNames().contains(action),
             qPrintable(Actions->actionNames().join(u',')));
    // No events are processed between this call and the checks, so the step has to be complete,
    // edit text included, when doAction returns.
    Actions->doAction(action);
    QCOMPARE(UpDown->Position(), position);
    QCOMPARE(MainControl<QLineEdit>(u"Edit_NumberOfPasswords"_s)->text(),
             QString::number(position));
    ResetSpinners();
}

// A spinner on its own (no edit bound yet) still names its buttons.
void TestAccessibility::spinnerWithoutEdit()
{
    TUpDown UpDown;
    UpDown.SetRange(1, 9);
    QAccessibleInterface* Interface = Accessible(&UpDown);
    // With no edit and no name of its own the spinner reads as unnamed, and its buttons fall back
    // to the bare "Increase" and "Decrease", capitalised because nothing precedes them.
    QCOMPARE(Interface->text(QAccessible::Name), QString());
    QCOMPARE(Interface->valueInterface()->maximumValue().toInt(), 9);
    QCOMPARE(Interface->relations(QAccessible::Controlled).size(), 0);
    QCOMPARE(Interface->childCount(), 2);
    QCOMPARE(Interface->child(0)->text(QAccessible::Name), u"Increase"_s);
    QCOMPARE(Interface->child(1)->text(QAccessible::Name), u"Decrease"_s);

    // Its own name, where one is given, wins over the edit's.
    QLineEdit Edit;
    Edit.setAccessibleName(u"Width"_s);
    UpDown.SetAssociate(&Edit);
    // Interface was obtained before the edit was bound, so the name has to be worked out at each
    // call; a name kept from the first reading would still be empty.
    QCOMPARE(Interface->text(QAccessible::Name), u"Width"_s);
    QCOMPARE(Interface->child(0)->text(QAccessible::Name), u"Width increase"_s);
    UpDown.setAccessibleName(u"Columns"_s);
    QCOMPARE(Interface->text(QAccessible::Name), u"Columns"_s);
}

void TestAccessibility::aboutControls_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("labelledBy");
    QTest::addColumn<QString>("description");
    // "TFormAbout" is the object name of the window itself, which aboutControls treats apart from
    // its children.
    QTest::newRow("the window") << u"TFormAbout"_s << int(QAccessible::Dialog) << u"About"_s
                                << QStringList{} << u"Ctrl+C copies the version line."_s;
    QTest::newRow("Image") << u"Image"_s << int(QAccessible::Graphic) << u"Kestrix logo"_s
                           << QStringList{} << QString();
    QTest::newRow("Label_Title") << u"Label_Title"_s << int(QAccessible::StaticText) << u"Kestrix"_s
                                 << QStringList{} << QString();
    // The author comes from the build configuration, so the expectation follows the build. The
    // name is the label's own text, while the caption "Author:" beside it shows up only as a
    // relation.
    QTest::newRow("Label_Author") << u"Label_Author"_s << int(QAccessible::StaticText)
                                  << QStringLiteral(KESTRIX_AUTHOR) << QStringList{u"Author:"_s}
                                  << QString();
    QTest::newRow("Label_Translator") << u"Label_Translator"_s << int(QAccessible::StaticText)
                                      << u"---"_s << QStringList{u"Translation:"_s} << QString();
}

void TestAccessibility::aboutControls()
{
    QFETCH(QString, control);
    QFETCH(int, role);
    QFETCH(QString, name);
    QFETCH(QStringList, labelledBy);
    QFETCH(QString, description);
    // findChild searches below the window and never returns the window itself, so that row is
    // recognised by the object name.
    QWidget* Widget =
        control == FAbout->objectName() ? FAbout.get() : FAbout->findChild<QWidget*>(control);
    QVERIFY(Widget);
    QAccessibleInterface* Interface = Accessible(Widget);
    QCOMPARE(int(Interface->role()), role);
    QCOMPARE(Interface->text(QAccessible::Name), name);
    QCOMPARE(LabelledBy(Interface), labelledBy);
    QCOMPARE(Interface->text(QAccessible::Description), description);
}

// The two links: announced as links, with the address each opens as its
// value (what Windows readers speak) and description (what AT-SPI carries).
void TestAccessibility::aboutLinks_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("target");
    // The compiler joins adjacent string literals, so the macro has to be a plain literal for the
    // target to form. The visible name is the bare address, and the target adds the scheme and the
    // subject.
    QTest::newRow("Label_Email") << u"Label_Email"_s << QStringLiteral(KESTRIX_SUPPORT_EMAIL)
                                 << u"Email:"_s
                                 << QStringLiteral("mailto:" KESTRIX_SUPPORT_EMAIL
                                                   "?subject=Kestrix");
    QTest::newRow("Label_Website")
        << u"Label_Website"_s << QStringLiteral(KESTRIX_WEBSITE_HOST) << u"Website:"_s
        << QStringLiteral("http://" KESTRIX_WEBSITE_HOST "/");
}

void TestAccessibility::aboutLinks()
{
    QFETCH(QString, link);
    QFETCH(QString, name);
    QFETCH(QString, label);
    QFETCH(QString, target);
    auto* Label = FAbout->findChild<QLabel*>(link);
    QVERIFY(Label);
    QAccessibleInterface* Interface = Accessible(Label);
    QCOMPARE(Interface->role(), QAccessible::Link);
    QCOMPARE(Interface->text(QAccessible::Name), name);
    QCOMPARE(Interface->text(QAccessible::Value), target);
    QCOMPARE(Interface->text(QAccessible::Description), target);
    // Ties what is announced to what the window itself reports as the target of that label.
    QCOMPARE(FAbout->LinkTarget(Label), target);
    QVERIFY(Interface->state().linked);
    QCOMPARE(LabelledBy(Interface), QStringList{label});
    QVERIFY(Interface->actionInterface());
    // The press action is only looked for and not run, so the test opens neither a mail program
    // nor a browser.
    QVERIFY(Interface->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::pressAction()));
    // What the label shows is unchanged: the address, not the target.
    QCOMPARE(Label->text(), name);
}

// The further-options window: each control named by its caption or its
// row label, with a description of what it does; the buttons named.
void TestAccessibility::optionsControls_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("labelledBy");
    QTest::addColumn<QString>("description");
    QTest::newRow("the window") << u"TFormOptions"_s << int(QAccessible::Dialog)
                                << u"Further options"_s << QStringList{} << QString();
    // A check box with a caption of its own takes its name from that caption, so it expects no
    // label, unlike the edits below, which are named by a separate label.
    QTest::newRow("CB_EveryClassAtLeastOnce")
        << u"CB_EveryClassAtLeastOnce"_s << int(QAccessible::CheckBox)
        << u"Every chosen class at least once"_s << QStringList{}
        << u"Each password then holds at least one lower letter, one upper letter, one digit "
           u"and one custom character, of those that are used"_s;
    QTest::newRow("Edit_ExcludedChars")
        << u"Edit_ExcludedChars"_s << int(QAccessible::EditableText) << u"Characters to exclude:"_s
        << QStringList{u"Characters to exclude:"_s}
        << u"Left out of every class and of the custom characters"_s;
    // One text is the expected name and the only label of both the edit and its spinner, so it is
    // kept in one place.
    const QString Seconds = u"Clear the clipboard after (seconds, 0 = never):"_s;
    QTest::newRow("Edit_ClearClipboardSeconds")
        << u"Edit_ClearClipboardSeconds"_s << int(QAccessible::EditableText) << Seconds
        << QStringList{Seconds}
        << u"Passwords that Kestrix put on the clipboard are taken off it after this many "
           u"seconds; 0 leaves them there"_s;
    // The spinner beside it, named after it, as the main window's are.
    QTest::newRow("UD_ClearClipboardSeconds")
        << u"UD_ClearClipboardSeconds"_s << int(QAccessible::SpinBox) << Seconds
        << QStringList{Seconds} << QString();
    QTest::newRow("OK") << u"BT_OK"_s << int(QAccessible::Button) << u"OK"_s << QStringList{}
                        << QString();
    QTest::newRow("Cancel") << u"BT_Cancel"_s << int(QAccessible::Button) << u"Cancel"_s
                            << QStringList{} << QString();
}

void TestAccessibility::optionsControls()
{
    QFETCH(QString, control);
    QFETCH(int, role);
    QFETCH(QString, name);
    QFETCH(QStringList, labelledBy);
    QFETCH(QString, description);
    // Every row gets a fresh window that is destroyed when the row ends, so nothing carries over
    // between rows. show() returns at once, where a modal call would wait for the user.
    TFormOptions Form(FMain.get());
    Form.show();
    QWidget* Widget = control == Form.objectName() ? &Form : Form.findChild<QWidget*>(control);
    QVERIFY(Widget);
    QAccessibleInterface* Interface = Accessible(Widget);
    QCOMPARE(int(Interface->role()), role);
    // The name may still carry the "&" that marks a keyboard shortcut; the table lists names
    // without it.
    QCOMPARE(Interface->text(QAccessible::Name).remove(u'&'), name);
    QCOMPARE(LabelledBy(Interface), labelledBy);
    QCOMPARE(Interface->text(QAccessible::Description), description);
}

void TestAccessibility::messageBoxReadsWholeText_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("read");
    // Each lone CR becomes one line break, so two in a row leave an empty line between the
    // paragraphs.
    QTest::newRow("lone CRs")
        << int(TMessageKind::Information) << u"Information"_s
        << u"Command line parameters:\r\r/file <filename> - store.\r/clipboard - copy."_s
        << u"Command line parameters:\n\n/file <filename> - store.\n/clipboard - copy."_s;
    // CR LF has to be taken as a pair: turning each CR into a break by itself would give "one", an
    // empty line and then "two".
    QTest::newRow("CR LF is one break") << int(TMessageKind::Warning) << u"Warning"_s
                                        << u"one\r\ntwo\r\rthree"_s << u"one\ntwo\n\nthree"_s;
    QTest::newRow("trailing CR") << int(TMessageKind::Error) << u"Error"_s << u"ends\r"_s
                                 << u"ends\n"_s;
    // 11 characters repeated 300 times make 3300, and the "end" after them shows whether the text
    // was cut short.
    const QString Long = QString(u"0123456789 "_s).repeated(300);
    QTest::newRow("long text, whole")
        << int(TMessageKind::Warning) << u"Warning"_s << Long + u"\rend"_s << Long + u"\nend"_s;
}

// The real box, read while it is up: its caption as name, its whole text
// with each CR as a line break as value, and the same text as the static
// text inside it; its one button is named.
void TestAccessibility::messageBoxReadsWholeText()
{
    QFETCH(int, kind);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(QString, read);

    TBoxReading Reading;
    // The function reschedules itself and so needs a handle to itself. It captures only a weak
    // pointer, because a shared one stored inside the function it owns would form a cycle and
    // never be freed.
    auto Poll = std::make_shared<std::function<void(int)>>();
    *Poll = [&Reading, Weak = std::weak_ptr<std::function<void(int)>>(Poll)](int Left) {
        auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!Box) {
            // The box may not be up yet, so the look is repeated every 10 ms while Left lasts;
            // starting from 500, that is about 5 seconds. The timer's copy of Again keeps the
            // function alive until the next call.
            if (auto Again = Weak.lock(); Again && Left > 0)
                QTimer::singleShot(10, [Again, Left] { (*Again)(Left - 1); });
            return;
        }
        QAccessibleInterface* Interface = QAccessible::queryAccessibleInterface(Box);
        Reading.Seen = true;
        Reading.Role = Interface->role();
        Reading.Name = Interface->text(QAccessible::Name);
        Reading.Value = Interface->text(QAccessible::Value);
        // The texts and buttons may sit at any depth in the box, so the whole subtree is sorted by
        // role; other roles are ignored.
        for (QAccessibleInterface* Child : Descendants(Interface)) {
            if (Child->role() == QAccessible::StaticText)
                Reading.Labels << Child->text(QAccessible::Name);
            else if (Child->role() == QAccessible::Button)
                Reading.Buttons << Child->text(QAccessible::Name);
        }
        // Closes the box so that ShowWindowBox can return. It comes last because everything above
        // reads from the live box.
        Box->accept();
    };
    // Has to be scheduled before the box is shown: ShowWindowBox returns only once the box is
    // closed, and the timer fires in the event loop that runs meanwhile.
    QTimer::singleShot(0, [Poll] { (*Poll)(500); });
    ShowWindowBox(TMessageKind(kind), caption, text);

    // Tested first, since without a box the comparisons below would fail on empty values and hide
    // the real cause.
    QVERIFY(Reading.Seen);
    QCOMPARE(Reading.Role, QAccessible::AlertMessage);
    QCOMPARE(Reading.Name, caption);
    QCOMPARE(Reading.Value, read);
    // Exactly one static text is allowed, and it holds the entire message, so text split over
    // several labels fails as well.
    QCOMPARE(Reading.Labels, QStringList{read});
    QCOMPARE(Reading.Buttons, QStringList{u"OK"_s});
}

// Supplies main() with a QApplication and runs the class. The .moc include after it is needed
// because a class with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
