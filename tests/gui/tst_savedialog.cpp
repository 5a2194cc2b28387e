// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The save dialog under the offscreen platform, answered by keys from inside
// its own event loop.

#include "ui/SaveDialog.h"

#include "support/SaveDialogDriver.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Runs the save dialog for real and checks how it is set up, which choice it returns and what it
// offers at the next opening. A callback is registered with OnSaveDialog before Execute is called,
// and it works on the dialog while Execute is still waiting. Run wraps that sequence: it records
// the offer, lets Answer press the keys and passes back the choice. What is remembered between
// openings belongs to the TSaveDialog object, so tests reuse one object to see it and build
// another to see the defaults.
const QString TextFiles = u"Text files (*.txt)"_s;
const QString AllFiles = u"All files (*.*)"_s;

// What the dialog offers when it comes up.
struct TOffer
{
    QString File;
    QString Filter;
    QStringList Patterns;
    QString Encoding;
};

TOffer OfferOf(QFileDialog& Dialog)
{
    TOffer Offer;
    Offer.File = Dialog.findChild<QLineEdit*>(u"fileNameEdit"_s)->text();
    Offer.Filter = Dialog.selectedNameFilter();
    // The model holds the patterns that really filter the listing, which can differ from the
    // label: for "All files (*.*)" a lone "*" is expected. Without a model the list stays empty.
    if (auto* Model = Dialog.findChild<QFileSystemModel*>()) {
        Offer.Patterns = Model->nameFilters();
    }
    Offer.Encoding = EncodingBoxOf(Dialog)->currentText();
    return Offer;
}

// The user's part: Down Steps times in the encoding list, Down TypeSteps
// times in the file-type box, a file name, then Return (accept) or Escape
// (cancel).
struct TAnswer
{
    // Counted from the entry the dialog comes up with, not from the top of the list: 3 steps in a
    // dialog that opens on ASCII end at UTF-8.
    int Steps = 0;
    int TypeSteps = 0;
    QString File = {};
    bool Accept = true;
};

// The name is set after both boxes, so it replaces whatever name the dialog offered and no later
// key changes it. An empty File therefore clears the offered name.
void Answer(QFileDialog& Dialog, const TAnswer& A)
{
    QComboBox* Encoding = EncodingBoxOf(Dialog);
    for (int I = 0; I < A.Steps; ++I) {
        QTest::keyClick(Encoding, Qt::Key_Down);
    }
    auto* Type = Dialog.findChild<QComboBox*>(u"fileTypeCombo"_s);
    for (int I = 0; I < A.TypeSteps; ++I) {
        QTest::keyClick(Type, Qt::Key_Down);
    }
    // Set, not typed: typing would open the name completer's popup.
    auto* Name = Dialog.findChild<QLineEdit*>(u"fileNameEdit"_s);
    Name->setText(A.File);
    if (A.Accept) {
        QTest::keyClick(Name, Qt::Key_Return);
    } else {
        QTest::keyClick(&Dialog, Qt::Key_Escape);
    }
}

// Runs the dialog once, noting what it offered and answering as A says.
std::optional<TSaveChoice> Run(TSaveDialog& Dialog, const TAnswer& A, TOffer* Offered = nullptr)
{
    bool Seen = false;
    OnSaveDialog(
        [&](QFileDialog& Up) {
            // The offer has to be read before Answer, whose keys change the very fields it
            // records.
            if (Offered) {
                *Offered = OfferOf(Up);
            }
            Answer(Up, A);
            return false; // the keys have closed it
        },
        &Seen);
    // Blocks until the callback's keys have closed the dialog, so the locals captured by reference
    // are still alive when the callback uses them.
    auto Choice = Dialog.Execute(nullptr);
    // A warning only, because QVERIFY leaves with a bare return and cannot be used in a function
    // that returns a value.
    if (!Seen) {
        qWarning("the save dialog did not come up");
    }
    return Choice;
}

} // namespace

// Qt Test calls the private slots by name: initTestCase once, init and cleanup around every test
// function and every data row, so each row gets its own directory.
class TestSaveDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void settings();
    void choiceComesBack_data();
    void choiceComesBack();
    void confirmedChoicesOfferedAgain();
    void cancelKeepsOnlyTheEncoding();
    void choicesBelongToOneDialog();

private:
    // A full path keeps the dialog's result independent of the directory it opens in.
    QString PathOf(const QString& Name) const { return FDir->filePath(Name); }

    // Held by pointer so that init can make a fresh directory each time; resetting it deletes the
    // directory and its contents.
    std::unique_ptr<QTemporaryDir> FDir;
};

void TestSaveDialog::initTestCase()
{
    WithoutSessionBus();
    QApplication::setEffectEnabled(Qt::UI_AnimateCombo, false);
}

void TestSaveDialog::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
}

void TestSaveDialog::cleanup()
{
    FDir.reset();
}

void TestSaveDialog::settings()
{
    QWidget Owner;
    TSaveDialog Dialog;
    bool Seen = false;
    QString Name, Suffix, Current, LabelText, SelectedFilter;
    QStringList Filters, Encodings;
    QWidget* Parent = nullptr;
    // Each flag starts at the opposite of the value expected below, so a callback that stops early
    // cannot pass by accident.
    bool Native = true, Confirms = true, Editable = true, Grip = false, BelowFileType = false;
    OnSaveDialog(
        [&](QFileDialog& Up) {
            Name = Up.objectName();
            Parent = Up.parentWidget();
            Filters = Up.nameFilters();
            SelectedFilter = Up.selectedNameFilter();
            Suffix = Up.defaultSuffix();
            // The options are phrased as "don't", hence the negations: the test wants Qt's own
            // dialog, with its overwrite question turned off.
            Native = !Up.testOption(QFileDialog::DontUseNativeDialog);
            Confirms = !Up.testOption(QFileDialog::DontConfirmOverwrite);
            Grip = Up.isSizeGripEnabled();
            QComboBox* Box = EncodingBoxOf(Up);
            if (!Box) {
                return false;
            }
            for (int I = 0; I < Box->count(); ++I) {
                Encodings.append(Box->itemText(I));
            }
            Current = Box->currentText();
            Editable = Box->isEditable();
            auto* Label = Up.findChild<QLabel*>(u"Label_Encoding"_s);
            LabelText = Label ? Label->text() : QString();
            auto* Grid = qobject_cast<QGridLayout*>(Up.layout());
            auto* Type = Up.findChild<QComboBox*>(u"fileTypeCombo"_s);
            if (Grid && Type && Label) {
                int TypeRow, TypeColumn, BoxRow, BoxColumn, LabelRow, LabelColumn, Span1, Span2;
                Grid->getItemPosition(Grid->indexOf(Type), &TypeRow, &TypeColumn, &Span1, &Span2);
                Grid->getItemPosition(Grid->indexOf(Box), &BoxRow, &BoxColumn, &Span1, &Span2);
                Grid->getItemPosition(Grid->indexOf(Label), &LabelRow, &LabelColumn, &Span1,
                                      &Span2);
                // With the file type at row 3, column 1, the encoding box must be at row 4, column
                // 1 and its label in row 4, column 0.
                BelowFileType = BoxRow == TypeRow + 1 && BoxColumn == TypeColumn &&
                                LabelRow == BoxRow && LabelColumn < BoxColumn;
            }
            return false;
        },
        &Seen);
    QVERIFY(!Dialog.Execute(&Owner));
    QVERIFY(Seen);
    QCOMPARE(Name, u"SaveDialog"_s);
    QCOMPARE(Parent, &Owner);
    QCOMPARE(Filters, (QStringList{TextFiles, AllFiles}));
    QCOMPARE(SelectedFilter, TextFiles);
    QCOMPARE(Suffix, u"txt"_s);
    QVERIFY(!Native);
    QVERIFY(!Confirms);
    QVERIFY(Grip);
    // The order matters as well as the names, since the step counts in the other tests rely on it.
    QCOMPARE(Encodings, (QStringList{u"ANSI"_s, u"ASCII"_s, u"Unicode"_s, u"Big Endian Unicode"_s,
                                     u"UTF-8"_s, u"UTF-7"_s}));
    QCOMPARE(Current, u"ANSI"_s);
    QVERIFY(!Editable);
    QCOMPARE(LabelText, u"Encoding:"_s);
    QVERIFY(BelowFileType);
}

void TestSaveDialog::choiceComesBack_data()
{
    QTest::addColumn<int>("steps"); // Down keys in the encoding list
    QTest::addColumn<int>("typeSteps");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("encoding");

    QTest::newRow("ANSI") << 0 << 0 << u"list"_s << u"list.txt"_s << u"ANSI"_s;
    QTest::newRow("ASCII") << 1 << 0 << u"list"_s << u"list.txt"_s << u"ASCII"_s;
    QTest::newRow("Unicode") << 2 << 0 << u"list"_s << u"list.txt"_s << u"Unicode"_s;
    QTest::newRow("Big Endian Unicode")
        << 3 << 0 << u"list"_s << u"list.txt"_s << u"Big Endian Unicode"_s;
    QTest::newRow("UTF-8") << 4 << 0 << u"list"_s << u"list.txt"_s << u"UTF-8"_s;
    QTest::newRow("UTF-7") << 5 << 0 << u"list"_s << u"list.txt"_s << u"UTF-7"_s;
    QTest::newRow("own extension kept") << 0 << 0 << u"list.csv"_s << u"list.csv"_s << u"ANSI"_s;
    // The default suffix is added under "All files" too, so "list" still becomes "list.txt".
    QTest::newRow("all files, no extension") << 4 << 1 << u"list"_s << u"list.txt"_s << u"UTF-8"_s;
    QTest::newRow("all files, own extension")
        << 4 << 1 << u"list.csv"_s << u"list.csv"_s << u"UTF-8"_s;
}

void TestSaveDialog::choiceComesBack()
{
    QFETCH(int, steps);
    QFETCH(int, typeSteps);
    QFETCH(QString, typed);
    QFETCH(QString, file);
    QFETCH(QString, encoding);
    TSaveDialog Dialog;
    const auto Choice =
        Run(Dialog, {.Steps = steps, .TypeSteps = typeSteps, .File = PathOf(typed)});
    QVERIFY(Choice);
    QCOMPARE(Choice->FileName, PathOf(file));
    QCOMPARE(Choice->EncodingName, encoding);
}

void TestSaveDialog::confirmedChoicesOfferedAgain()
{
    TSaveDialog Dialog;
    TOffer First;
    QVERIFY(Run(Dialog, {.Steps = 2, .TypeSteps = 1, .File = PathOf(u"out"_s)}, &First));
    QCOMPARE(First.File, QString());
    QCOMPARE(First.Filter, TextFiles);
    QCOMPARE(First.Encoding, u"ANSI"_s);

    // The file, the file type with its "*" (every name, those without a
    // period too) and the encoding; accepting them as offered gives them back.
    TOffer Second;
    std::optional<TSaveChoice> Choice;
    bool Seen = false;
    // Run is not used here because Answer would overwrite the offered name; a bare Return accepts
    // everything as it stands.
    OnSaveDialog(
        [&](QFileDialog& Up) {
            Second = OfferOf(Up);
            QTest::keyClick(Up.findChild<QLineEdit*>(u"fileNameEdit"_s), Qt::Key_Return);
            return false;
        },
        &Seen);
    Choice = Dialog.Execute(nullptr);
    QVERIFY(Seen);
    QCOMPARE(Second.File, u"out.txt"_s);
    QCOMPARE(Second.Filter, AllFiles);
    QCOMPARE(Second.Patterns, QStringList{u"*"_s});
    QCOMPARE(Second.Encoding, u"Unicode"_s);
    QVERIFY(Choice);
    // Only "out.txt" was shown, so getting the full path back proves that the directory was
    // remembered too.
    QCOMPARE(Choice->FileName, PathOf(u"out.txt"_s));
    QCOMPARE(Choice->EncodingName, u"Unicode"_s);
}

void TestSaveDialog::cancelKeepsOnlyTheEncoding()
{
    TSaveDialog Dialog;
    QVERIFY(Run(Dialog, {.Steps = 1, .File = PathOf(u"first"_s)}));

    // Another name, another file type and UTF-8, then Escape.
    QVERIFY(
        !Run(Dialog, {.Steps = 3, .TypeSteps = 1, .File = PathOf(u"second"_s), .Accept = false}));

    TOffer Offer;
    QVERIFY(!Run(Dialog, {.File = PathOf(u"third"_s), .Accept = false}, &Offer));
    QCOMPARE(Offer.File, u"first.txt"_s);
    QCOMPARE(Offer.Filter, TextFiles);
    // ASCII from the accepted run plus the 3 steps of the cancelled one: entry 1 + 3 = 4, UTF-8.
    QCOMPARE(Offer.Encoding, u"UTF-8"_s);

    // A cancel at the very first opening keeps the encoding too, and no name.
    TSaveDialog Fresh;
    QVERIFY(!Run(Fresh, {.Steps = 5, .File = PathOf(u"never"_s), .Accept = false}));
    QVERIFY(!Run(Fresh, {.Accept = false}, &Offer));
    QCOMPARE(Offer.File, QString());
    QCOMPARE(Offer.Filter, TextFiles);
    QCOMPARE(Offer.Encoding, u"UTF-7"_s);
}

void TestSaveDialog::choicesBelongToOneDialog()
{
    TSaveDialog Used;
    QVERIFY(Run(Used, {.Steps = 4, .TypeSteps = 1, .File = PathOf(u"used"_s)}));

    // Used still exists here with all three choices changed, so defaults in Other show that
    // nothing is shared between objects.
    TSaveDialog Other;
    TOffer Offer;
    QVERIFY(!Run(Other, {.Accept = false}, &Offer));
    QCOMPARE(Offer.File, QString());
    QCOMPARE(Offer.Filter, TextFiles);
    QCOMPARE(Offer.Encoding, u"ANSI"_s);
}

QTEST_MAIN(TestSaveDialog)
#include "tst_savedialog.moc"
