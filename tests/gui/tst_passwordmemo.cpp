// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// How the password pane draws the four characters its document would take as
// breaks: the pixels on the screen, against a plain text pane that shows the
// stand-in symbol itself in the muted colour, as the pane always has. And what
// leaves the pane by each way out (Ctrl+C, the context menu's Copy, a drag):
// it carries the marks that keep clipboard managers from recording it.

#include "ui/PasswordMemo.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QMap>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRawFont>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString Passwords = u"aB3dE5gH7j\r\nkL9mN2pQ4r"_s;

// Type and value of every format of Data.
QMap<QString, QByteArray> Contents(const QMimeData* Data)
{
    QMap<QString, QByteArray> Map;
    if (Data != nullptr)
        for (const QString& Format : Data->formats())
            Map.insert(Format, Data->data(Format));
    return Map;
}

const QColor Base(255, 255, 255);
const QColor Ink(0, 0, 0);
const QColor Muted(128, 128, 128);
const QColor Highlight(0, 0, 200);
const QColor HighlightedInk(255, 255, 0);

// Both panes alike: font, colours, size, no cursor.
void Prepare(QPlainTextEdit& Pane)
{
    QFont Font(QStringList{u"Liberation Mono"_s, u"DejaVu Sans Mono"_s});
    Font.setPixelSize(13);
    Font.setStyleHint(QFont::Monospace);
    Pane.setFont(Font);
    QPalette Colours = Pane.palette();
    for (const QPalette::ColorGroup Group : {QPalette::Active, QPalette::Inactive}) {
        Colours.setColor(Group, QPalette::Base, Base);
        Colours.setColor(Group, QPalette::Text, Ink);
        Colours.setColor(Group, QPalette::PlaceholderText, Muted);
        Colours.setColor(Group, QPalette::Highlight, Highlight);
        Colours.setColor(Group, QPalette::HighlightedText, HighlightedInk);
    }
    Pane.setPalette(Colours);
    Pane.setLineWrapMode(QPlainTextEdit::NoWrap);
    Pane.setFrameShape(QFrame::NoFrame);
    Pane.resize(240, 60);
}

// The cell of the character at Position, in the viewport.
QRect CellOf(QPlainTextEdit& Pane, int Position)
{
    QTextCursor Cursor(Pane.document());
    Cursor.setPosition(Position);
    const QRect Left = Pane.cursorRect(Cursor);
    Cursor.setPosition(Position + 1);
    const QRect Right = Pane.cursorRect(Cursor);
    return QRect(QPoint(Left.left(), Left.top()), QPoint(Right.left() - 1, Left.bottom()));
}

QImage Shot(QPlainTextEdit& Pane)
{
    return Pane.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

int Lightness(QRgb Pixel)
{
    return QColor(Pixel).lightness();
}

// The darkest pixel of Area in Image.
int DarkestIn(const QImage& Image, const QRect& Area)
{
    int Darkest = 255;
    for (int Y = Area.top(); Y <= Area.bottom(); ++Y)
        for (int X = Area.left(); X <= Area.right(); ++X)
            Darkest = std::min(Darkest, Lightness(Image.pixel(X, Y)));
    return Darkest;
}

int CountOf(const QImage& Image, const QRect& Area, const QColor& Colour)
{
    int Count = 0;
    for (int Y = Area.top(); Y <= Area.bottom(); ++Y)
        for (int X = Area.left(); X <= Area.right(); ++X)
            Count += QColor(Image.pixel(X, Y)) == Colour ? 1 : 0;
    return Count;
}

} // namespace

class TestPasswordMemo : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void standInDrawnInItsCell_data();
    void standInDrawnInItsCell();
    void heldCharacterOfThePoolDrawnAsItself();
    void selectedStandInTakesTheSelectionColours();
    void cursorBeforeAStandInStaysVisible();
    void scrolledLineDrawsItsStandIns();
    void copyCarriesMarks_data();
    void copyCarriesMarks();

private:
    void ShowBoth(const QString& Text, const QString& ReferenceText, int MutedFrom = -1,
                  int MutedTo = -1);

    std::unique_ptr<TPasswordMemo> FPane;
    std::unique_ptr<QPlainTextEdit> FReference;
};

void TestPasswordMemo::init()
{
    FPane = std::make_unique<TPasswordMemo>();
    FReference = std::make_unique<QPlainTextEdit>();
    Prepare(*FPane);
    Prepare(*FReference);
}

void TestPasswordMemo::cleanup()
{
    FPane.reset();
    FReference.reset();
}

// The pane with Text, and the reference with ReferenceText whose characters
// MutedFrom to MutedTo are in the muted colour; both shown, neither focused.
void TestPasswordMemo::ShowBoth(const QString& Text, const QString& ReferenceText, int MutedFrom,
                                int MutedTo)
{
    FPane->SetText(Text);
    FReference->setPlainText(ReferenceText);
    if (MutedFrom >= 0) {
        QTextCursor Cursor(FReference->document());
        Cursor.setPosition(MutedFrom);
        Cursor.setPosition(MutedTo, QTextCursor::KeepAnchor);
        QTextCharFormat Format;
        Format.setForeground(Muted);
        Cursor.mergeCharFormat(Format);
    }
    FPane->show();
    FReference->show();
    QVERIFY(QTest::qWaitForWindowExposed(FPane.get()));
    QVERIFY(QTest::qWaitForWindowExposed(FReference.get()));
}

void TestPasswordMemo::standInDrawnInItsCell_data()
{
    QTest::addColumn<QString>("character");
    QTest::addColumn<QString>("symbol");
    QTest::newRow("line separator: a return arrow") << u"\u2028"_s << u"\u21B5"_s;
    QTest::newRow("paragraph separator: a pilcrow") << u"\u2029"_s << u"\u00B6"_s;
    QTest::newRow("frame start: the replacement character") << u"\uFDD0"_s << u"\uFFFD"_s;
    QTest::newRow("frame end: the replacement character") << u"\uFDD1"_s << u"\uFFFD"_s;
}

void TestPasswordMemo::standInDrawnInItsCell()
{
    QFETCH(QString, character);
    QFETCH(QString, symbol);
    // Where the pane's font lacks the symbol, the reference would lay it out
    // in a fallback font; an ordinary character of the font stands in there.
    const bool InFont = QRawFont::fromFont(FPane->font()).supportsCharacter(symbol.at(0));
    ShowBoth(u"ab"_s + character + u"cd"_s, u"ab"_s + (InFont ? symbol : u"x"_s) + u"cd"_s, 2, 3);
    QCOMPARE(FPane->Lines(), QStringList{u"ab"_s + character + u"cd"_s});

    const QImage Pane = Shot(*FPane);
    const QImage Reference = Shot(*FReference);
    const QRect Cell = CellOf(*FPane, 2);
    QVERIFY(Cell.width() > 3);
    // The symbol is there, in the muted colour: nothing as dark as the ink.
    QVERIFY2(DarkestIn(Pane, Cell) < 200, "the cell is blank");
    QVERIFY2(DarkestIn(Pane, Cell) >= Muted.lightness() - 8, "the cell holds ink");
    if (InFont) {
        // The reference's pixels, the symbol's cell and all.
        QCOMPARE(Pane, Reference);
        return;
    }
    // Outside its cell the pane is the reference's: the characters around it
    // are where they were. A symbol from a fallback font may reach a pixel
    // beyond the cell with its edge, as it did when laid out there.
    QImage A = Pane;
    QImage B = Reference;
    const QRect Around = Cell.adjusted(-1, -1, 1, 1);
    for (int Y = Around.top(); Y <= Around.bottom(); ++Y) {
        for (int X = Around.left(); X <= Around.right(); ++X) {
            A.setPixel(X, Y, Base.rgb());
            B.setPixel(X, Y, Base.rgb());
        }
    }
    QCOMPARE(A, B);
}

void TestPasswordMemo::heldCharacterOfThePoolDrawnAsItself()
{
    // The characters the document holds in place of the four, when a pool
    // has them itself, next to one of the four.
    const QString Text = u"\u2302\u2310\u2029\u2320\u2321"_s;
    ShowBoth(Text, u"\u2302\u2310\u00B6\u2320\u2321"_s, 2, 3);
    QCOMPARE(FPane->Lines(), QStringList{Text});
    QCOMPARE(FPane->Text(), Text);
    QCOMPARE(Shot(*FPane), Shot(*FReference));
}

void TestPasswordMemo::selectedStandInTakesTheSelectionColours()
{
    ShowBoth(u"a\u2029b"_s, u"a\u00B6b"_s);
    FPane->selectAll();
    FReference->selectAll();
    const QImage Pane = Shot(*FPane);
    const QRect Cell = CellOf(*FPane, 1);
    // The selection's background fills the cell, and the symbol is in the
    // selection's text colour, as the characters beside it are.
    QVERIFY(CountOf(Pane, Cell, Highlight) > Cell.width() * Cell.height() / 2);
    QVERIFY(CountOf(Pane, Cell, HighlightedInk) > 0);
    QVERIFY(CountOf(Pane, Cell, Base) == 0);
    QCOMPARE(Pane, Shot(*FReference));
}

// With the cursor focused at Position of Pane, always on.
QImage ShotWithCursor(QPlainTextEdit& Pane, int Position)
{
    QApplication::setActiveWindow(&Pane);
    Pane.setFocus();
    QTextCursor Cursor(Pane.document());
    Cursor.setPosition(Position);
    Pane.setTextCursor(Cursor);
    if (!QTest::qWaitFor([&Pane] { return Pane.hasFocus(); }))
        return QImage();
    return Shot(Pane);
}

void TestPasswordMemo::cursorBeforeAStandInStaysVisible()
{
    const int FlashTime = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0); // always on
    ShowBoth(u"a\u2029b"_s, u"a\u00B6b"_s, 1, 2);
    const QImage Pane = ShotWithCursor(*FPane, 1);
    const QImage Reference = ShotWithCursor(*FReference, 1);
    QApplication::setCursorFlashTime(FlashTime);
    QVERIFY(!Pane.isNull() && !Reference.isNull());
    // The cursor runs down the left edge of the symbol's cell, as it does
    // before an ordinary character: the pane draws it again over the cell.
    QCOMPARE(Pane, Reference);
    const QRect Cell = CellOf(*FPane, 1);
    const QRect Edge(Cell.left(), Cell.top() + 1, 1, Cell.height() - 2);
    QVERIFY(CountOf(Pane, Edge, Ink) > Edge.height() / 2);
}

void TestPasswordMemo::scrolledLineDrawsItsStandIns()
{
    // A line far wider than the pane, scrolled to its end: the stand-ins
    // there are drawn too, and only in their cells.
    const QString Line = QString(200, u'x') + u"\u2029y"_s;
    ShowBoth(Line, QString(200, u'x') + u"\u00B6y"_s, 200, 201);
    FPane->moveCursor(QTextCursor::End);
    FReference->moveCursor(QTextCursor::End);
    FPane->clearFocus();
    FReference->clearFocus();
    QApplication::processEvents();
    QCOMPARE(FPane->horizontalScrollBar()->value(), FReference->horizontalScrollBar()->value());
    QVERIFY(FPane->horizontalScrollBar()->value() > 0);
    const QImage Pane = Shot(*FPane);
    const QRect Cell = CellOf(*FPane, 200);
    QVERIFY(Pane.rect().contains(Cell));
    QVERIFY2(DarkestIn(Pane, Cell) < 200, "the cell is blank");
    QVERIFY2(DarkestIn(Pane, Cell) >= Muted.lightness() - 8, "the cell holds ink");
}

void TestPasswordMemo::copyCarriesMarks_data()
{
    QTest::addColumn<QString>("way");

    QTest::newRow("Ctrl+C") << u"key"_s;
    QTest::newRow("context menu") << u"menu"_s;
    QTest::newRow("drag") << u"drag"_s;
}

void TestPasswordMemo::copyCarriesMarks()
{
    QFETCH(QString, way);

    FPane->resize(300, 200);
    FPane->SetText(Passwords);
    FPane->show();
    QVERIFY(QTest::qWaitForWindowExposed(FPane.get()));
    FPane->setFocus();
    FPane->selectAll();
    QApplication::clipboard()->setText(u"before"_s);

    QMap<QString, QByteArray> Got;
    if (way == u"key"_s) {
        QTest::keyClick(FPane.get(), Qt::Key_C, Qt::ControlModifier);
        Got = Contents(QApplication::clipboard()->mimeData());
    } else if (way == u"menu"_s) {
        const std::unique_ptr<QMenu> Menu(FPane->createStandardContextMenu());
        QAction* Copy = Menu->findChild<QAction*>(u"edit-copy"_s);
        QVERIFY(Copy != nullptr && Copy->isEnabled());
        Copy->trigger();
        Got = Contents(QApplication::clipboard()->mimeData());
    } else {
        // Pressed inside the selection and moved past the drag distance: the
        // pane starts a drag, which the offscreen platform ends at once.
        QWidget* Viewport = FPane->viewport();
        const QPoint From = FPane->cursorRect(FPane->textCursor()).center() - QPoint(20, 0);
        const QPoint To = From + QPoint(QApplication::startDragDistance() * 4, 0);
        QTest::mousePress(Viewport, Qt::LeftButton, Qt::NoModifier, From);
        QMouseEvent Move(QEvent::MouseMove, To, Viewport->mapToGlobal(To), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Viewport, &Move);
        const QList<QDrag*> Drags = FPane->findChildren<QDrag*>();
        QVERIFY2(!Drags.isEmpty(), "no drag started");
        Got = Contents(Drags.last()->mimeData());
        QTest::mouseRelease(Viewport, Qt::LeftButton, Qt::NoModifier, To);
    }

    QCOMPARE(QString::fromUtf8(Got.value(u"text/plain"_s)), u"aB3dE5gH7j\nkL9mN2pQ4r"_s);
    QCOMPARE(Got.value(u"x-kde-passwordManagerHint"_s), QByteArray("secret"));
    QCOMPARE(Got.value(u"application/x-copyq-hidden"_s), QByteArray("1"));
}

QTEST_MAIN(TestPasswordMemo)
#include "tst_passwordmemo.moc"
