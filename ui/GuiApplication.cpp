// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/GuiApplication.h"

#include "common/KestrixErrors.h"
#include "common/MessageBox.h"
#include "common/TextUnits.h"
#include "resources/Translation.h"

#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QThreadPool>

#include <algorithm>

#include <memory>

namespace {

constexpr int PaintThreadExpiryMs = 100;

// QApplication keeps references to argc and argv for its whole life.
int GArgc = 1;
char GProgramName[] = "kestrix";
char* GArgv[] = {GProgramName, nullptr};

std::unique_ptr<QApplication>& OwnedApplication()
{
    static std::unique_ptr<QApplication> Application;
    return Application;
}

// The presenter that was in place before the window boxes took over.
TMessageBoxHook& EarlierPresenter()
{
    static TMessageBoxHook Presenter;
    return Presenter;
}

QMessageBox::Icon IconOf(TMessageKind Kind)
{
    switch (Kind) {
    case TMessageKind::Warning:
        return QMessageBox::Warning;
    case TMessageKind::Error:
        return QMessageBox::Critical;
    case TMessageKind::Information:
        break;
    }
    return QMessageBox::Information;
}

// The widest a box's text runs before the box wraps it (QMessageBox's own
// soft limit), and the part of the screen's height its text may take.
constexpr int WrapWidth = 500;

// A text taller than the screen allows (Show characters with a pool of
// 100,000 custom characters) would make the box taller than the screen, its
// OK button out of reach: the text then scrolls inside the box, which keeps
// within the screen's available area. Shorter texts keep the box's label.
void FitTextToScreen(QMessageBox& Box)
{
    auto* Label = Box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* Grid = qobject_cast<QGridLayout*>(Box.layout());
    const QScreen* Screen = Box.screen() ? Box.screen() : QGuiApplication::primaryScreen();
    if (!Label || !Grid || !Screen)
        return;
    const QRect Available = Screen->availableGeometry();
    // What the box needs around its text: title bar, margins, the button.
    const int TextHeight = std::min(Available.height() * 3 / 4, Available.height() - 200);
    // Broken anywhere, as the box breaks a line without spaces (a pool).
    const int Needed =
        Label->fontMetrics()
            .boundingRect(QRect(0, 0, WrapWidth, 1 << 24), Qt::TextWrapAnywhere, Label->text())
            .height();
    if (Needed <= TextHeight)
        return;
    const int Index = Grid->indexOf(Label);
    int Row = 0, Column = 0, RowSpan = 0, ColumnSpan = 0;
    Grid->getItemPosition(Index, &Row, &Column, &RowSpan, &ColumnSpan);
    Grid->removeWidget(Label);
    Label->hide();
    // A read-only text view in the label's place: it scrolls, breaks a run
    // without spaces anywhere (a label would cut it off at its edge), and
    // lets the text be selected and read by a screen reader whole.
    auto* View = new QPlainTextEdit(&Box);
    View->setObjectName(QStringLiteral("Text_Box"));
    View->setReadOnly(true);
    View->setFrameShape(QFrame::NoFrame);
    View->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    View->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    View->setPlainText(Label->text());
    View->setFocusPolicy(Qt::NoFocus);
    QPalette Colours = View->palette();
    Colours.setBrush(QPalette::Base, Colours.brush(QPalette::Window));
    Colours.setBrush(QPalette::Text, Colours.brush(QPalette::WindowText));
    View->setPalette(Colours);
    const int Bar = View->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, View);
    View->setFixedSize(std::min(WrapWidth + Bar, Available.width() - 100),
                       std::max(TextHeight, 100));
    Grid->addWidget(View, Row, Column, RowSpan, ColumnSpan);
}

} // namespace

void ShowWindowBox(TMessageKind Kind, const QString& Caption, const QString& Text)
{
    // The text keeps its lone CRs; the box shows each as a line break, and
    // so gives it to a screen reader, whole, as its label and its value.
    QMessageBox Box(IconOf(Kind), Caption, FoldLineBreaksToLf(Text), QMessageBox::Ok,
                    QApplication::activeWindow());
    Box.setTextFormat(Qt::PlainText);
    FitTextToScreen(Box);
    Box.exec();
}

void StartGuiApplication()
{
    if (QCoreApplication::instance() != nullptr)
        return;
    OwnedApplication() = std::make_unique<QApplication>(GArgc, GArgv);
    InstallTranslations();
    // The program starts no threads; Qt's raster painter splits a tall fill
    // (a group box frame, a scroll bar) over the global pool, whose threads
    // would then idle for 30 s. A short expiry keeps them for one burst of
    // painting, such as a resize, and no longer.
    QThreadPool::globalInstance()->setExpiryTimeout(PaintThreadExpiryMs);
    EarlierPresenter() = SetMessageBoxPresenter(ShowWindowBox);
}

void StopGuiApplication()
{
    if (OwnedApplication()) {
        SetMessageBoxPresenter(std::move(EarlierPresenter()));
        OwnedApplication().reset();
    }
}

void RunGuarded(const std::function<void()>& Handler)
{
    try {
        Handler();
    } catch (const std::exception& Error) {
        ShowApplicationErrorBox(ErrorReportOf(Error).Message);
    }
}
