// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QStringList>

class QPainter;
class QTextBlock;

// The text pane of the password list: one password per line, and only a line
// break (CR LF, a lone CR or a lone LF) ends a line. The text document under
// the pane would take four more characters as line or paragraph breaks: the
// line separator U+2028, the paragraph separator U+2029, and U+FDD0 and U+FDD1,
// with which it marks frames. A pool may hold them like any other character,
// so the document holds each as a rarely used character of its own, over
// which the pane paints a stand-in symbol in a muted colour, and gives it
// back as itself in every text it hands out: its lines, its whole text, and
// what is copied or dragged from it. Pasted, dropped and typed text is taken
// by the same rule. A batch with these characters is still one piece of the
// document; only those rare characters that come in as themselves are
// marked, as runs of their own.
class TPasswordMemo : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit TPasswordMemo(QWidget* Parent = nullptr);

    // Replaces the whole content, as setPlainText does (the undo history goes).
    void SetText(const QString& Text);
    // The lines joined by CR LF, every character as it stands in the list.
    QString Text() const;
    // Every line, an empty last one included.
    QStringList Lines() const;
    // Replaces the first Lines.size() lines in place, as one undo step and the
    // only one kept (the history before it goes); lines beyond the last are
    // left alone, and none are added.
    void ReplaceLines(const QStringList& Lines);

protected:
    QMimeData* createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData* Source) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;

private:
    // Inserts Text at Cursor: line breaks start new lines, and the four
    // characters above go in as their held ones.
    void InsertText(QTextCursor& Cursor, const QString& Text);
    // Draws the stand-in symbols of Block's held characters over their cells.
    void PaintStandIns(QPainter& Painter, const QTextBlock& Block, const QPointF& TopLeft,
                       const QAbstractTextDocumentLayout::PaintContext& Context) const;
    // Block's text from document position From up to To, with the held
    // characters given back as the ones they hold.
    static QString LineText(const QTextBlock& Block, int From, int To);
    void ResetTypingFormat();
    // The same text in a fresh document state, without undo history, the
    // selection and the scrolled position kept.
    void PutInAfresh();

    // Set once a stand-in may be in the document (undo can bring one back),
    // cleared when the whole text is replaced by one without any: a list
    // without them is painted by the plain text pane alone.
    bool FMayHoldStandIns = false;
};
