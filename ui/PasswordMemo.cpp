// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/PasswordMemo.h"

#include "ui/Clipboard.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <limits>

namespace {

// Marks a stand-in; its value is the character the stand-in shows.
constexpr int OriginalProperty = QTextFormat::UserProperty + 1;

struct TStandIn
{
    char16_t Original;
    char16_t Shown;
};

constexpr TStandIn StandIns[] = {
    {u'\u2028', u'\u21B5'}, // line separator: a return arrow
    {u'\u2029', u'\u00B6'}, // paragraph separator: a pilcrow
    {u'\uFDD0', u'\uFFFD'}, // the document's frame marks: the replacement character
    {u'\uFDD1', u'\uFFFD'},
};

const TStandIn* StandInFor(QChar C)
{
    for (const TStandIn& StandIn : StandIns) {
        if (StandIn.Original == C.unicode()) {
            return &StandIn;
        }
    }
    return nullptr;
}

bool NeedsStandIn(const QString& Text)
{
    return std::any_of(Text.begin(), Text.end(), [](QChar C) { return StandInFor(C) != nullptr; });
}

bool IsLineBreak(QChar C)
{
    return C == u'\r' || C == u'\n';
}

// Text as the password list has it: CR LF, a lone CR and a lone LF each end
// a line.
QStringList SplitLines(const QString& Text)
{
    QStringList Lines;
    qsizetype Start = 0;
    for (qsizetype I = 0; I < Text.size(); ++I) {
        if (IsLineBreak(Text.at(I))) {
            Lines.append(Text.mid(Start, I - Start));
            if (Text.at(I) == u'\r' && I + 1 < Text.size() && Text.at(I + 1) == u'\n') {
                ++I;
            }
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
    if (!NeedsStandIn(Text)) {
        setPlainText(Text); // one piece: a full batch goes in at once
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
    // Typed text that holds one of the four characters, or that would take
    // on the marking of a stand-in beside it, goes in by the pane's own rule.
    const QString Typed = Event->text();
    const bool NoCommand =
        !(Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (NoCommand && !isReadOnly() && !Typed.isEmpty() &&
        (NeedsStandIn(Typed) ||
         (Typed.front().isPrint() && textCursor().charFormat().hasProperty(OriginalProperty)))) {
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

void TPasswordMemo::InsertText(QTextCursor& Cursor, const QString& Text) const
{
    const QTextCharFormat Ordinary;
    QTextCharFormat Marked;
    Marked.setForeground(palette().color(QPalette::PlaceholderText));
    const QStringList Lines = SplitLines(Text);
    for (qsizetype L = 0; L < Lines.size(); ++L) {
        if (L > 0) {
            Cursor.insertBlock(Cursor.blockFormat(), Ordinary);
        }
        const QString& Line = Lines[L];
        qsizetype RunStart = 0;
        for (qsizetype I = 0; I <= Line.size(); ++I) {
            const TStandIn* StandIn = I < Line.size() ? StandInFor(Line.at(I)) : nullptr;
            if (I < Line.size() && StandIn == nullptr) {
                continue;
            }
            if (I > RunStart) {
                Cursor.insertText(Line.mid(RunStart, I - RunStart), Ordinary);
            }
            if (StandIn != nullptr) {
                // A run of the same character is one piece of the document.
                qsizetype End = I + 1;
                while (End < Line.size() && Line.at(End) == Line.at(I)) {
                    ++End;
                }
                Marked.setProperty(OriginalProperty, int(StandIn->Original));
                Cursor.insertText(QString(End - I, QChar(StandIn->Shown)), Marked);
                I = End - 1;
            }
            RunStart = I + 1;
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
        const QTextCharFormat Format = Fragment.charFormat();
        if (Format.hasProperty(OriginalProperty)) {
            const QChar Original(char16_t(Format.intProperty(OriginalProperty)));
            if (const TStandIn* StandIn = StandInFor(Original)) {
                // Only the stand-in itself: a character typed beside it may
                // have taken on its marking.
                for (QChar& C : Piece) {
                    if (C == QChar(StandIn->Shown)) {
                        C = Original;
                    }
                }
            }
        }
        Line += Piece;
    }
    return Line;
}

void TPasswordMemo::ResetTypingFormat()
{
    // What is typed next to a stand-in is an ordinary character. With a
    // selection the format would be applied to it, so leave it alone then.
    if (!textCursor().hasSelection() && currentCharFormat().hasProperty(OriginalProperty)) {
        setCurrentCharFormat(QTextCharFormat());
    }
}
