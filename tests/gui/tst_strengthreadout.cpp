// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The strength readout in the main window's status bar, under the offscreen
// platform: where it stands, and that it follows every option as the user
// changes it, before any batch.

#include "ui/MainForm.h"

#include "common/MessageBox.h"
#include "common/MyConfig.h"
#include "support/MainWindow.h"
#include "ui/UpDown.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(TPasswordOptions)

namespace {

// The pool's entries, and the distinct characters among them where some repeat.
QString Readout(const QString& Bits, int Characters, int Distinct, int Drawn)
{
    if (Distinct == Characters)
        return u"Strength: %1 bits per password (%2 characters, %3 drawn)"_s.arg(Bits)
            .arg(Characters)
            .arg(Drawn);
    return u"Strength: %1 bits per password (%2 characters, %3 distinct, %4 drawn)"_s.arg(Bits)
        .arg(Characters)
        .arg(Distinct)
        .arg(Drawn);
}

// The design values: 47 letters once and the digits 2 to 9 twice.
const QString DesignReadout = Readout(u"57.2"_s, 63, 55, 10);

} // namespace

class TestStrengthReadout : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void standsBelowTheClientArea();
    void fitsAtTheMinimumSize();
    void followsEveryOption_data();
    void followsEveryOption();
    void showsLoadedOptions_data();
    void showsLoadedOptions();
    void lookLeavesTheSpinnerAlone();

private:
    TFormMain& Form() { return OpenMainWindow(FForm); }
    template <typename T = QWidget> T* Control(const QString& Name)
    {
        return ControlOf<T>(Form(), Name);
    }
    QString Shown() { return Control<QLabel>(u"Label_Strength"_s)->text(); }
    void RunStep(const QString& Step);

    std::unique_ptr<TFormMain> FForm;
    std::unique_ptr<QTemporaryDir> FDir;
};

// One thing a user does, written "control:what[:text]": "click" a check box,
// "type" into an edit or the format box (replacing its text), press the "up"
// or "down" key in an edit, click a spinner's "up" or "down" arrow, "leave" an
// edit for the next control, "pick" a preset of the format box by its index.
void TestStrengthReadout::RunStep(const QString& Step)
{
    const QStringList Parts = Step.split(u':');
    const QString Name = Parts.value(0);
    const QString What = Parts.value(1);
    const QString Text = Parts.mid(2).join(u':');
    QWidget* Widget = Control(Name);
    QVERIFY2(Widget, qPrintable(Step));

    if (auto* Box = qobject_cast<QCheckBox*>(Widget); Box && What == u"click") {
        QTest::mouseClick(Box, Qt::LeftButton, {}, QPoint(6, Box->height() / 2));
    } else if (auto* UpDown = qobject_cast<TUpDown*>(Widget)) {
        auto* Arrow = UpDown->findChild<QToolButton*>(What == u"up" ? u"Up"_s : u"Down"_s);
        QVERIFY2(Arrow, qPrintable(Step));
        QTest::mouseClick(Arrow, Qt::LeftButton);
    } else if (auto* Format = qobject_cast<QComboBox*>(Widget)) {
        FocusOn(Format);
        if (What == u"pick") {
            Format->showPopup();
            QAbstractItemView* List = Format->view();
            QTRY_VERIFY(List->isVisible());
            List->setCurrentIndex(List->model()->index(Text.toInt(), 0));
            QTest::keyClick(List, Qt::Key_Return);
            QTRY_VERIFY(!List->isVisible());
        } else if (What == u"type") {
            Format->lineEdit()->selectAll();
            QTest::keyClick(Format->lineEdit(), Qt::Key_Delete);
            QTest::keyClicks(Format->lineEdit(), Text);
        } else {
            QFAIL(qPrintable(Step));
        }
    } else if (auto* Edit = qobject_cast<QLineEdit*>(Widget)) {
        FocusOn(Edit);
        if (What == u"type") {
            Edit->selectAll();
            QTest::keyClick(Edit, Qt::Key_Delete);
            QTest::keyClicks(Edit, Text);
        } else if (What == u"up" || What == u"down") {
            QTest::keyClick(Edit, What == u"up" ? Qt::Key_Up : Qt::Key_Down);
        } else if (What == u"leave") {
            QTest::keyClick(Edit, Qt::Key_Tab);
            QVERIFY(QApplication::focusWidget() != Edit);
        } else {
            QFAIL(qPrintable(Step));
        }
    } else {
        QFAIL(qPrintable(Step));
    }
}

void TestStrengthReadout::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    SetSettingsFileNameForTesting(FDir->filePath(u"kestrix.ini"_s));
    SetMessageBoxHookForTesting([](TMessageKind, const QString&, const QString& Text) {
        QFAIL(qPrintable(u"unexpected box: "_s + Text));
    });
}

void TestStrengthReadout::cleanup()
{
    if (FForm) {
        FForm->hide();
        FForm.reset();
    }
    SetMessageBoxHookForTesting({});
    SetSettingsFileNameForTesting({});
    FDir.reset();
}

void TestStrengthReadout::standsBelowTheClientArea()
{
    TFormMain& F = Form();
    auto* Label = Control<QLabel>(u"Label_Strength"_s);
    QStatusBar* Bar = F.statusBar();
    QCOMPARE(Bar->objectName(), u"StatusBar"_s);
    QVERIFY(Bar->isAncestorOf(Label));
    QVERIFY(Label->isVisible());
    QCOMPARE(Label->text(), DesignReadout);
    // The readout whole, what the figure means, and what the two counts are.
    QCOMPARE(Label->toolTip(),
             DesignReadout +
                 u"\n\nAn attacker who knows these settings needs about 2 to the power of this "
                 "figure guesses to be sure of finding a password, and half as many on average."
                 "\n\nA character that the pool holds twice (a doubled digit, a custom character "
                 "typed twice) is drawn twice as often as one it holds once. With every distinct "
                 "character held equally often the figure is the drawn characters times log2 of "
                 "the distinct ones; otherwise it is less."_s);
    QCOMPARE(Label->accessibleName(), DesignReadout);

    // Below the client area, which keeps its design size: the window is as
    // much taller as the status bar is high.
    const QRect Client = F.centralWidget()->geometry();
    QVERIFY(Bar->height() > 0);
    QCOMPARE(Bar->geometry().top(), Client.bottom() + 1);
    QCOMPARE(Bar->geometry().bottom(), F.rect().bottom());
    QCOMPARE(Client.height(), F.height() - F.menuBar()->height() - Bar->height());
    QVERIFY(Client.height() >= 369);
    QVERIFY(F.minimumHeight() >= F.menuBar()->height() + 320 + 33 + Bar->height());
    QVERIFY2(Label->sizeHint().width() <= Label->width(), qPrintable(Label->text()));
    QVERIFY2(Label->x() <= 8, "the readout starts at the left of the bar");

    // A status tip, as a menu item may show, leaves the readout in view.
    QStatusTipEvent Tip(u"a tip"_s);
    QApplication::sendEvent(&F, &Tip);
    QCOMPARE(Bar->currentMessage(), u"a tip"_s);
    QVERIFY(Label->isVisible());
}

void TestStrengthReadout::fitsAtTheMinimumSize()
{
    TFormMain& F = Form();
    F.resize(100, 100);
    QTRY_COMPARE(F.size(), F.minimumSize());
    // The group box and the button stay whole above the status bar.
    const QRect Client = F.centralWidget()->rect();
    QVERIFY(Client.contains(Control(u"BB_Generate"_s)->geometry()));
    QCOMPARE(F.statusBar()->geometry().top(), F.centralWidget()->geometry().bottom() + 1);
    // The readout is cut short with an ellipsis, never mid-glyph at the
    // bar's edge; the tooltip and a screen reader keep it whole.
    auto* Label = Control<QLabel>(u"Label_Strength"_s);
    QVERIFY(F.statusBar()->rect().contains(Label->geometry()));
    const QString Shown = Label->text();
    QVERIFY2(Label->fontMetrics().horizontalAdvance(Shown) <= Label->contentsRect().width(),
             qPrintable(Shown));
    QVERIFY2(Shown != DesignReadout, "the design values' readout is wider than the minimum");
    QVERIFY2(Shown.endsWith(QChar(0x2026)) && DesignReadout.startsWith(Shown.chopped(1)),
             qPrintable(Shown));
    QVERIFY(Label->toolTip().startsWith(DesignReadout + u"\n"_s));
    QCOMPARE(Label->accessibleName(), DesignReadout);

    // Wide again: whole again.
    F.resize(900, F.height());
    QTRY_COMPARE(Label->text(), DesignReadout);
}

void TestStrengthReadout::followsEveryOption_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("shown");

    QTest::newRow("design values") << QStringList() << DesignReadout;
    QTest::newRow("lower letters off")
        << QStringList{u"CB_UseLowerLetters:click"_s} << Readout(u"49.2"_s, 40, 32, 10);
    QTest::newRow("upper letters off")
        << QStringList{u"CB_UseUpperLetters:click"_s} << Readout(u"48.7"_s, 39, 31, 10);
    QTest::newRow("digits off") << QStringList{u"CB_UseDigits:click"_s}
                                << Readout(u"55.5"_s, 47, 47, 10);
    QTest::newRow("digits not doubled")
        << QStringList{u"CB_DoubleDigitProbability:click"_s} << Readout(u"57.8"_s, 55, 55, 10);
    // Ten digits, each held twice: 8 draws of log2 10 bits, as a person
    // checking the figure by hand gets from the distinct count.
    QTest::newRow("ten digits doubled")
        << QStringList{u"CB_UseLowerLetters:click"_s, u"CB_UseUpperLetters:click"_s,
                       u"CB_NoSimilarChars:click"_s, u"Edit_PasswordLength:type:8"_s}
        << Readout(u"26.5"_s, 20, 10, 8);
    QTest::newRow("look-alikes kept")
        << QStringList{u"CB_NoSimilarChars:click"_s} << Readout(u"58.9"_s, 72, 62, 10);
    QTest::newRow("no class: nothing to draw from")
        << QStringList{u"CB_UseLowerLetters:click"_s, u"CB_UseUpperLetters:click"_s,
                       u"CB_UseDigits:click"_s}
        << u"No characters to draw from"_s;
    // Typing ticks the box; a weighs four: once in the class, three times typed.
    QTest::newRow("custom characters typed")
        << QStringList{u"Edit_CustomChars:type:aaa"_s} << Readout(u"56.8"_s, 66, 55, 10);
    QTest::newRow("custom characters unticked")
        << QStringList{u"Edit_CustomChars:type:aaa"_s, u"CB_UseCustomChars:click"_s}
        << DesignReadout;
    QTest::newRow("one custom character alone")
        << QStringList{u"CB_UseLowerLetters:click"_s, u"CB_UseUpperLetters:click"_s,
                       u"CB_UseDigits:click"_s, u"Edit_CustomChars:type:x"_s}
        << u"Strength: 0.0 bits per password (1 character, 10 drawn)"_s;
    QTest::newRow("exactly 59.5") << QStringList{u"CB_UseLowerLetters:click"_s,
                                                 u"CB_UseUpperLetters:click"_s,
                                                 u"CB_UseDigits:click"_s,
                                                 u"Edit_CustomChars:type:aaaabbcd"_s,
                                                 u"Edit_PasswordLength:type:34"_s}
                                  << Readout(u"59.5"_s, 8, 4, 34);
    QTest::newRow("length typed, not left")
        << QStringList{u"Edit_PasswordLength:type:32"_s} << Readout(u"183.1"_s, 63, 55, 32);
    QTest::newRow("length typed out of range: the last valid one")
        << QStringList{u"Edit_PasswordLength:type:5000"_s} << DesignReadout;
    QTest::newRow("length out of range, left")
        << QStringList{u"Edit_PasswordLength:type:5000"_s, u"Edit_PasswordLength:leave"_s}
        << Readout(u"5723.3"_s, 63, 55, 1000);
    QTest::newRow("length 0, left")
        << QStringList{u"Edit_PasswordLength:type:0"_s, u"Edit_PasswordLength:leave"_s}
        << Readout(u"5.7"_s, 63, 55, 1);
    QTest::newRow("length up arrow")
        << QStringList{u"UD_PasswordLength:up"_s} << Readout(u"62.9"_s, 63, 55, 11);
    QTest::newRow("length down key")
        << QStringList{u"Edit_PasswordLength:down"_s} << Readout(u"51.5"_s, 63, 55, 9);
    QTest::newRow("count typed, arrows: the same figure")
        << QStringList{u"Edit_NumberOfPasswords:type:700"_s, u"UD_NumberOfPasswords:up"_s,
                       u"Edit_NumberOfPasswords:down"_s, u"Edit_NumberOfPasswords:leave"_s}
        << DesignReadout;
    QTest::newRow("template of literals only typed")
        << QStringList{u"CB_CustomFormat:type:{-}"_s} << Readout(u"0.0"_s, 63, 55, 0);
    QTest::newRow("template unticked")
        << QStringList{u"CB_CustomFormat:type:{-}"_s, u"CB_UseCustomFormat:click"_s}
        << DesignReadout;
    QTest::newRow("template ticked again")
        << QStringList{u"CB_CustomFormat:type:{-}"_s, u"CB_UseCustomFormat:click"_s,
                       u"CB_UseCustomFormat:click"_s}
        << Readout(u"0.0"_s, 63, 55, 0);
    QTest::newRow("template typed, length 5")
        << QStringList{u"Edit_PasswordLength:type:5"_s, u"CB_CustomFormat:type:{8-4}"_s}
        << Readout(u"28.6"_s, 63, 55, 5);
    QTest::newRow("preset picked, length 40: 32 shown")
        << QStringList{u"Edit_PasswordLength:type:40"_s, u"CB_CustomFormat:pick:2"_s}
        << Readout(u"183.1"_s, 63, 55, 32);
}

void TestStrengthReadout::followsEveryOption()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, shown);
    Form();
    for (const QString& Step : steps) {
        RunStep(Step);
        if (QTest::currentTestFailed()) {
            return;
        }
    }
    QCOMPARE(Shown(), shown);
}

void TestStrengthReadout::showsLoadedOptions_data()
{
    QTest::addColumn<TPasswordOptions>("options");
    QTest::addColumn<QString>("shown");

    QTest::newRow("design values") << TPasswordOptions{} << DesignReadout;
    // The stored flags win over the ticking that setting the texts causes.
    TPasswordOptions Chars;
    Chars.CustomChars = u"#$%"_s;
    QTest::newRow("custom text, flag off") << Chars << DesignReadout;
    Chars.UseCustomChars = true;
    QTest::newRow("custom text, flag on") << Chars << Readout(u"58.0"_s, 66, 58, 10);
    TPasswordOptions Format;
    Format.CustomFormat = u"{-}"_s;
    QTest::newRow("template, flag off") << Format << DesignReadout;
    Format.UseCustomFormat = true;
    QTest::newRow("template, flag on") << Format << Readout(u"0.0"_s, 63, 55, 0);
    TPasswordOptions Empty;
    Empty.UseLowerLetters = false;
    Empty.UseUpperLetters = false;
    Empty.UseDigits = false;
    QTest::newRow("empty pool") << Empty << u"No characters to draw from"_s;
}

void TestStrengthReadout::showsLoadedOptions()
{
    QFETCH(TPasswordOptions, options);
    QFETCH(QString, shown);
    TFormMain F(options, QString(), false);
    QCOMPARE(F.findChild<QLabel*>(u"Label_Strength"_s)->text(), shown);
}

void TestStrengthReadout::lookLeavesTheSpinnerAlone()
{
    // Typing 5000 passes through 5, 50 and 500; the readout looks at each
    // without making it the spinner's position, so the batch still takes the
    // last valid count.
    RunStep(u"Edit_NumberOfPasswords:type:5000"_s);
    QCOMPARE(Form().ReadOptions().NumberOfPasswords, 5);
    RunStep(u"Edit_PasswordLength:type:5000"_s);
    QCOMPARE(Form().ReadOptions().PasswordLength, 10);
    QCOMPARE(Shown(), DesignReadout);
}

QTEST_MAIN(TestStrengthReadout)
#include "tst_strengthreadout.moc"
