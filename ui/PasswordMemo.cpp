// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/PasswordMemo.h"

#include "common/TextUnits.h"
#include "ui/Clipboard.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Marks characters that the document holds as themselves although they are
// among the held characters below: a pool may hold those too.
constexpr int LiteralProperty = QTextFormat::UserProperty + 1;

struct TStandIn
{
    char16_t Original; // the character of the list
    char16_t Held;     // what the document holds in its place
    char16_t Shown;    // the symbol the pane draws in the held one's cell
};

// The held characters come from the old PC graphics set, which the pane's
// fonts (Courier New, Liberation Mono, DejaVu Sans Mono) all have, so that
// laying them out costs no search through the fallback fonts; passwords
// hardly use them, and where one does it is marked.
constexpr TStandIn StandIns[] = {
    {u'\u2028', u'\u2302', u'\u21B5'}, // line separator: a return arrow
    {u'\u2029', u'\u2310', u'\u00B6'}, // paragraph separator: a pilcrow
    {u'\uFDD0', u'\u2320', u'\uFFFD'}, // the document's frame marks: the replacement character
    {u'\uFDD1', u'\u2321', u'\uFFFD'},
};

const TStandIn* StandInForOriginal(QChar C)
{
    for (const TStandIn& StandIn : StandIns) {
        if (StandIn.Original == C.unicode()) {
            return &StandIn;
        }
    }
    return nullptr;
}

const TStandIn* StandInForHeld(QChar C)
{
    // The four lie in U+2302 to U+2321.
    if (C.unicode() < u'\u2302' || C.unicode() > u'\u2321') {
        return nullptr;
    }
    for (const TStandIn& StandIn : StandIns) {
        if (StandIn.Held == C.unicode()) {
            return &StandIn;
        }
    }
    return nullptr;
}

bool IsHeld(QChar C)
{
    return StandInForHeld(C) != nullptr;
}

bool HasOriginal(const QString& Text)
{
    return std::any_of(Text.begin(), Text.end(),
                       [](QChar C) { return StandInForOriginal(C) != nullptr; });
}

bool HasHeld(const QString& Text)
{
    return std::any_of(Text.begin(), Text.end(), IsHeld);
}

// Text as the document holds it: each of the four characters as its held one.
QString ToHeld(QString Text)
{
    for (QChar& C : Text) {
        if (const TStandIn* StandIn = StandInForOriginal(C)) {
            C = QChar(StandIn->Held);
        }
    }
    return Text;
}

// Text as the password list has it: CR LF, a lone CR and a lone LF each end
// a line.
QStringList SplitLines(const QString& Text)
{
    QStringList Lines;
    qsizetype Start = 0;
    for (qsizetype I = 0; I < Text.size(); ++I) {
        if (const qsizetype Break = LineBreakSizeAt(Text, I)) {
            Lines.append(Text.mid(Start, I - Start));
            I += Break - 1;
            Start = I + 1;
        }
    }
    Lines.append(Text.mid(Start));
    return Lines;
}

} // namespace

TPasswordMemo::TPasswordMemo(QWidget* Parent) : QPlainTextEdit(Parent)
{
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &TPasswordMemo::ResetTypingFormat);
}

void TPasswordMemo::SetText(const QString& Text)
{
    if (!HasHeld(Text)) {
        // One piece: a full batch goes in at once, its separators and all.
        FMayHoldStandIns = HasOriginal(Text);
        setPlainText(FMayHoldStandIns ? ToHeld(Text) : Text);
        return;
    }
    QTextDocument* Document = document();
    const bool Undo = Document->isUndoRedoEnabled();
    Document->setUndoRedoEnabled(false);
    Document->clear();
    QTextCursor Cursor(Document);
    Cursor.beginEditBlock();
    InsertText(Cursor, Text);
    Cursor.endEditBlock();
    Document->setUndoRedoEnabled(Undo);
    Document->setModified(false);
    setTextCursor(QTextCursor(Document));
}

QString TPasswordMemo::Text() const
{
    return Lines().join(QStringLiteral("\r\n"));
}

QStringList TPasswordMemo::Lines() const
{
    QStringList Result;
    const QTextDocument* Document = document();
    Result.reserve(Document->blockCount());
    for (QTextBlock Block = Document->begin(); Block.isValid(); Block = Block.next()) {
        Result.append(LineText(Block, Block.position(), std::numeric_limits<int>::max()));
    }
    return Result;
}

void TPasswordMemo::ReplaceLines(const QStringList& NewLines)
{
    QTextDocument* Document = document();
    // A whole-list change keeps one level of undo: the history before it
    // goes. The document keeps every text it held while undo was on, so the
    // list is first put in afresh, without history; the change then holds
    // at most the list before it and the lines it replaced, however many
    // conversions came before.
    PutInAfresh();
    QTextCursor Cursor(Document);
    Cursor.beginEditBlock();
    QTextBlock Block = Document->begin();
    for (const QString& Line : NewLines) {
        if (!Block.isValid()) {
            break;
        }
        const QTextBlock Next = Block.next();
        if (LineText(Block, Block.position(), std::numeric_limits<int>::max()) != Line) {
            Cursor.setPosition(Block.position());
            Cursor.setPosition(Block.position() + Block.length() - 1, QTextCursor::KeepAnchor);
            Cursor.removeSelectedText();
            // A line holds no line break; one in Line would add a line.
            QString OneLine = Line;
            OneLine.removeIf([](QChar C) { return IsLineBreak(C); });
            InsertText(Cursor, OneLine);
        }
        Block = Next;
    }
    Cursor.endEditBlock();
}

void TPasswordMemo::PutInAfresh()
{
    const QTextCursor Before = textCursor();
    const int Anchor = Before.anchor();
    const int Position = Before.position();
    const int Down = verticalScrollBar()->value();
    const int Across = horizontalScrollBar()->value();
    const bool Modified = document()->isModified();
    SetText(Text());
    QTextCursor After(document());
    After.setPosition(Anchor);
    After.setPosition(Position, QTextCursor::KeepAnchor);
    setTextCursor(After);
    verticalScrollBar()->setValue(Down);
    horizontalScrollBar()->setValue(Across);
    document()->setModified(Modified);
}

QMimeData* TPasswordMemo::createMimeDataFromSelection() const
{
    // The lines of the selection with their own characters, separated by LF
    // as the pane's copy has always been.
    const QTextCursor Selection = textCursor();
    const int From = Selection.selectionStart();
    const int To = Selection.selectionEnd();
    QStringList Parts;
    for (QTextBlock Block = document()->findBlock(From); Block.isValid() && Block.position() <= To;
         Block = Block.next()) {
        Parts.append(LineText(Block, From, To));
        if (Block.position() + Block.length() > To) {
            break;
        }
    }
    // Whatever is copied or dragged from the list is a password: clipboard
    // managers that honour the marks keep no copy of it.
    return ClipboardMimeData(Parts.join(u'\n'), true);
}

void TPasswordMemo::insertFromMimeData(const QMimeData* Source)
{
    if (Source == nullptr || !Source->hasText() || isReadOnly()) {
        QPlainTextEdit::insertFromMimeData(Source);
        return;
    }
    QTextCursor Cursor = textCursor();
    Cursor.beginEditBlock();
    Cursor.removeSelectedText();
    InsertText(Cursor, Source->text());
    Cursor.endEditBlock();
    setTextCursor(Cursor);
    ensureCursorVisible();
}

void TPasswordMemo::keyPressEvent(QKeyEvent* Event)
{
    // Typed text that holds one of the four characters or a held one, or
    // that would take on the marking of a held one beside it, goes in by the
    // pane's own rule.
    const QString Typed = Event->text();
    const bool NoCommand =
        !(Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (NoCommand && !isReadOnly() && !Typed.isEmpty() &&
        (HasOriginal(Typed) || HasHeld(Typed) ||
         (Typed.front().isPrint() && textCursor().charFormat().hasProperty(LiteralProperty)))) {
        QTextCursor Cursor = textCursor();
        Cursor.beginEditBlock();
        Cursor.removeSelectedText();
        InsertText(Cursor, Typed);
        Cursor.endEditBlock();
        setTextCursor(Cursor);
        ensureCursorVisible();
        Event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(Event);
}

void TPasswordMemo::paintEvent(QPaintEvent* Event)
{
    QPlainTextEdit::paintEvent(Event);
    if (!FMayHoldStandIns) {
        return;
    }
    // The layout gave each held character its cell; its symbol goes there.
    QPainter Painter(viewport());
    Painter.setClipRect(Event->rect());
    Painter.setFont(document()->defaultFont());
    const QAbstractTextDocumentLayout::PaintContext Context = getPaintContext();
    const QPointF Offset = contentOffset();
    for (QTextBlock Block = firstVisibleBlock(); Block.isValid(); Block = Block.next()) {
        const QRectF Bounds = blockBoundingGeometry(Block).translated(Offset);
        if (Bounds.top() > Event->rect().bottom()) {
            break;
        }
        if (Block.isVisible() && Bounds.bottom() >= Event->rect().top()) {
            PaintStandIns(Painter, Block, Bounds.topLeft(), Context);
        }
    }
}

void TPasswordMemo::PaintStandIns(QPainter& Painter, const QTextBlock& Block,
                                  const QPointF& TopLeft,
                                  const QAbstractTextDocumentLayout::PaintContext& Context) const
{
    const QTextLayout* Layout = Block.layout();
    if (Layout == nullptr || Layout->lineCount() == 0) {
        return;
    }
    if (!HasHeld(Block.text())) {
        return;
    }
    const QPointF Origin = TopLeft + Layout->position();
    const QBrush Base = viewport()->palette().brush(viewport()->backgroundRole());
    const QColor Muted = palette().color(QPalette::PlaceholderText);
    const bool CursorShown =
        !isReadOnly() || (textInteractionFlags() & Qt::TextSelectableByKeyboard);
    const QRectF Clip = Painter.clipBoundingRect();
    // Only the characters within the exposed columns of each line: a line
    // of the list may be far wider than the pane.
    struct TColumns
    {
        QTextLine Line;
        int From;
        int To;
    };
    QVarLengthArray<TColumns, 4> Lines;
    for (int L = 0; L < Layout->lineCount(); ++L) {
        const QTextLine Line = Layout->lineAt(L);
        if (Origin.y() + Line.y() > Clip.bottom() ||
            Origin.y() + Line.y() + Line.height() < Clip.top()) {
            continue;
        }
        const int A = Line.xToCursor(Clip.left() - Origin.x(), QTextLine::CursorBetweenCharacters);
        const int B = Line.xToCursor(Clip.right() - Origin.x(), QTextLine::CursorBetweenCharacters);
        Lines.append({Line, std::max(Line.textStart(), std::min(A, B) - 1),
                      std::min(Line.textStart() + Line.textLength(), std::max(A, B) + 1)});
    }
    for (QTextBlock::iterator It = Block.begin(); !It.atEnd(); ++It) {
        const QTextFragment Fragment = It.fragment();
        if (Fragment.charFormat().hasProperty(LiteralProperty)) {
            continue;
        }
        const QString Piece = Fragment.text();
        for (const TColumns& Columns : Lines) {
            const int First = std::max(0, Columns.From - (Fragment.position() - Block.position()));
            const int Last =
                std::min(int(Piece.size()), Columns.To - (Fragment.position() - Block.position()));
            for (int I = First; I < Last; ++I) {
                if (!IsHeld(Piece.at(I))) {
                    continue;
                }
                const int Position = Fragment.position() + I;
                const int InBlock = Position - Block.position();
                const QTextLine& Line = Columns.Line;
                const qreal Left = Line.cursorToX(InBlock);
                const qreal Right = Line.cursorToX(InBlock + 1);
                const QRectF Cell(Origin.x() + std::min(Left, Right), Origin.y() + Line.y(),
                                  std::abs(Right - Left), Line.height());
                if (!Cell.intersects(Clip)) {
                    continue;
                }
                QBrush Background = Base;
                QColor Foreground = Muted;
                for (const QAbstractTextDocumentLayout::Selection& Selection : Context.selections) {
                    if (Position >= Selection.cursor.selectionStart() &&
                        Position < Selection.cursor.selectionEnd()) {
                        if (Selection.format.hasProperty(QTextFormat::BackgroundBrush)) {
                            Background = Selection.format.background();
                        }
                        if (Selection.format.hasProperty(QTextFormat::ForegroundBrush)) {
                            Foreground = Selection.format.foreground().color();
                        }
                    }
                }
                Painter.fillRect(Cell, Background);
                Painter.setPen(Foreground);
                Painter.drawText(QPointF(Cell.left(), Origin.y() + Line.y() + Line.ascent()),
                                 QString(QChar(StandInForHeld(Piece.at(I))->Shown)));
                if (CursorShown && Context.cursorPosition == Position) {
                    // The cell covered the cursor at its left edge: drawn again, as the
                    // layout draws it.
                    Painter.setPen(Context.palette.text().color());
                    Layout->drawCursor(&Painter, TopLeft, InBlock, cursorWidth());
                }
            }
        }
    }
}

void TPasswordMemo::InsertText(QTextCursor& Cursor, const QString& Text)
{
    FMayHoldStandIns = FMayHoldStandIns || HasOriginal(Text);
    // Held characters of Text itself go in marked, as runs of their own;
    // everything else goes in as it is held, in one piece per line.
    const QTextCharFormat Ordinary;
    QTextCharFormat Literal;
    Literal.setProperty(LiteralProperty, true);
    const QStringList Lines = SplitLines(Text);
    for (qsizetype L = 0; L < Lines.size(); ++L) {
        if (L > 0) {
            Cursor.insertBlock(Cursor.blockFormat(), Ordinary);
        }
        const QString& Line = Lines[L];
        qsizetype Start = 0;
        while (Start < Line.size()) {
            const bool Marked = IsHeld(Line.at(Start));
            qsizetype End = Start + 1;
            while (End < Line.size() && IsHeld(Line.at(End)) == Marked) {
                ++End;
            }
            const QString Run = Line.mid(Start, End - Start);
            Cursor.insertText(Marked ? Run : ToHeld(Run), Marked ? Literal : Ordinary);
            Start = End;
        }
    }
}

QString TPasswordMemo::LineText(const QTextBlock& Block, int From, int To)
{
    QString Line;
    for (QTextBlock::iterator It = Block.begin(); !It.atEnd(); ++It) {
        const QTextFragment Fragment = It.fragment();
        const int Start = std::max(From, Fragment.position());
        const int End = std::min(To, Fragment.position() + Fragment.length());
        if (Start >= End) {
            continue;
        }
        QString Piece = Fragment.text().mid(Start - Fragment.position(), End - Start);
        if (!Fragment.charFormat().hasProperty(LiteralProperty)) {
            for (QChar& C : Piece) {
                if (IsHeld(C)) {
                    C = QChar(StandInForHeld(C)->Original);
                }
            }
        }
        Line += Piece;
    }
    return Line;
}

void TPasswordMemo::ResetTypingFormat()
{
    // What is typed next to a marked character is an ordinary one. With a
    // selection the format would be applied to it, so leave it alone then.
    if (!textCursor().hasSelection() && currentCharFormat().hasProperty(LiteralProperty)) {
        setCurrentCharFormat(QTextCharFormat());
    }
}
