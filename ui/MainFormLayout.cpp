// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// TFormMain, its geometry: the window's fonts, the label column widened for a
// longer translation, the client area's layout, the size constraints, and
// the window centred on its screen.

#include "ui/MainForm.h"

#include "ui_MainForm.h"

#include "ui/MyFunctionsGui.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>

#include <algorithm>

namespace {

// The client area at design size, below the menu bar.
constexpr QSize DesignClientSize(577, 369);
// The design's label column and the pane's left edge, which a longer
// translation moves right.
constexpr int DesignLabelWidth = 150;
constexpr int PaneDesignLeft = 352;
// The room a group box's frame takes beside its title.
constexpr int GroupTitleRoom = 24;
constexpr QChar LeftToRightMark(0x200E);

// The pane's family, then the nearest ones Debian installs: Liberation Mono
// has the metrics of Courier New. (The window's family: SetUpFonts.)
const QStringList& PaneFontFamilies()
{
    static const QStringList Families{QStringLiteral("Courier New"),
                                      QStringLiteral("Liberation Mono"),
                                      QStringLiteral("DejaVu Sans Mono")};
    return Families;
}

// The height the window's layout gives its menu bar at Width.
int MenuBarHeightFor(QMenuBar* Bar, int Width)
{
    const int ForWidth = Bar->heightForWidth(Width);
    return ForWidth > 0 ? ForWidth : Bar->sizeHint().height();
}

} // namespace

void TFormMain::SetUpFonts()
{
    // The client area carries the window's font; the menu keeps the system's,
    // as a menu bar does.
    QFont WindowFont = ui->ClientArea->font();
    WindowFont.setFamily(QStringLiteral("Tahoma"));
    WindowFont.setPixelSize(13);
    WindowFont.setWeight(QFont::Normal);
    // Without Tahoma: DejaVu Sans, which fontconfig always brings, narrowed to
    // Tahoma's width so that no caption is cut off. That is its condensed face
    // where fonts-dejavu-extra is installed, else the regular face scaled.
    // Asked of the font list: matching a family that is not there makes Qt
    // sort every installed font as a fallback, and load the one it picks.
    if (!QFontDatabase::hasFamily(WindowFont.family())) {
        WindowFont.setFamily(QStringLiteral("DejaVu Sans"));
        WindowFont.setStretch(QFont::SemiCondensed);
    }
    ui->ClientArea->setFont(WindowFont);
    // The pane's own font comes before the pane shows anything in it: with
    // its first text, whoever puts it there, or with the focus, which shows
    // its cursor (SetUpPaneFont; the focus through the event filter). An
    // empty pane without the focus shows no character, and loading a face
    // is a good part of the window's start and of its memory.
}

void TFormMain::SetUpPaneFont()
{
    if (!FPaneFontPending)
        return;
    FPaneFontPending = false;
    disconnect(FPaneFontOnText);
    QFont PaneFont = ui->ClientArea->font();
    PaneFont.setFamilies(PaneFontFamilies());
    PaneFont.setStretch(QFont::AnyStretch); // the passwords at their natural width
    PaneFont.setStyleHint(QFont::Monospace);
    PaneFont.setPixelSize(13);
    ui->Memo_Passwords->setFont(PaneFont);
}

void TFormMain::ResizeToDesign()
{
    move(0, 0);
    // The client area has the design size; the menu bar comes on top of it
    // and the status bar below it. Until the window is shown the bars'
    // heights are the layout's estimates; the first show sets the size again
    // from the real ones.
    ensurePolished();
    ui->MainMenu->ensurePolished();
    resize(ClientSize().width(), ClientSize().height() +
                                     MenuBarHeightFor(ui->MainMenu, ClientSize().width()) +
                                     StatusBarHeight());
    LayOutClientArea();
}

void TFormMain::ApplySizeConstraints()
{
    // The client area's screen origin while the window stands at (0, 0): the
    // left frame, and the top frame, caption and menu bar. The minimum spans
    // the group box with its left margin repeated on the right, and the button
    // with one menu bar height below it.
    const QRect Frame = frameGeometry();
    const QRect Inner = geometry();
    const int LeftFrame = Inner.left() - Frame.left();
    const int TopFrame = Inner.top() - Frame.top();
    const int RightFrame = Frame.right() - Inner.right();
    const int BottomFrame = Frame.bottom() - Inner.bottom();
    const int MenuHeight =
        isVisible() ? ui->MainMenu->height() : MenuBarHeightFor(ui->MainMenu, width());
    const int Ox = LeftFrame;
    const int Oy = TopFrame + MenuHeight;
    const QRect Group = FGroupGeometry;
    const QRect Button = FButtonGeometry;
    const int MinWidth = Ox + 2 * Group.left() + Group.width();
    const int StatusHeight = isVisible() ? statusBar()->height() : StatusBarHeight();
    const int MinHeight = Oy + Button.top() + Button.height() + GetMenuBarHeight() + StatusHeight;
    // Qt's minimum excludes the frame that the outer sizes above include.
    const QSize Minimum(MinWidth - LeftFrame - RightFrame, MinHeight - TopFrame - BottomFrame);
    // The menu bar height below the button stands for the bottom frame and
    // the margin there. A window with a thin bottom frame, or none (as under a
    // bare X server), would get a minimum above the design size and open
    // taller than designed: the design size is the most the minimum asks.
    setMinimumSize(Minimum.boundedTo(ClientSize() + QSize(0, MenuHeight + StatusHeight)));
}

void TFormMain::showEvent(QShowEvent* Event)
{
    QMainWindow::showEvent(Event);
    if (FShown) {
        return;
    }
    FShown = true;
    // Now the bars have their real heights, and the frame is known as far as
    // the window system tells it: the minimum from these, and the client
    // area at the design size.
    ApplySizeConstraints();
    resize(ClientSize() + QSize(0, ui->MainMenu->height() + statusBar()->height()));
}

int TFormMain::StatusBarHeight() const
{
    QStatusBar* Bar = statusBar();
    Bar->ensurePolished();
    return Bar->sizeHint().height();
}

void TFormMain::CentreOnScreen()
{
    const QScreen* Screen = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!Screen) {
        return;
    }
    const QRect Area = Screen->availableGeometry();
    const QSize Size = frameGeometry().size();
    move(Area.left() + (Area.width() - Size.width()) / 2,
         Area.top() + (Area.height() - Size.height()) / 2);
}

void TFormMain::ShowCentered()
{
    CentreOnScreen();
    const QSize Before = frameGeometry().size();
    // As when Tab reaches it: the text is selected, so typing replaces it.
    ui->Edit_PasswordLength->setFocus(Qt::OtherFocusReason);
    ui->Edit_PasswordLength->selectAll();
    show();
    // Shown at the design size; the frame as far as the window system knows
    // it by now: centre again by them.
    if (frameGeometry().size() != Before) {
        CentreOnScreen();
    }
    // An X window manager frames the window only after it is mapped, and
    // tells its size later still: until then the frame looks like none, and
    // the window would stand lower by half its title bar.
    FCentreByFrame = frameGeometry().size() == size();
    ActionSelectAllUpdate();
}

void TFormMain::moveEvent(QMoveEvent* Event)
{
    QMainWindow::moveEvent(Event);
    if (FCentreByFrame && frameGeometry().size() != size()) {
        FCentreByFrame = false;
        CentreOnScreen();
    }
}

void TFormMain::LayOutClientArea()
{
    // The pane keeps its distances to all four sides; the group box and the
    // button stay where they are. Right to left, the whole area is mirrored.
    const QRect Client = ui->ClientArea->rect();
    const int PaneLeft = PaneDesignLeft + FLabelGrowth;
    const QRect Pane(PaneLeft, 16, std::max(0, Client.width() - PaneLeft - 16),
                     std::max(0, Client.height() - 16 - 16));
    ui->Memo_Passwords->setGeometry(QStyle::visualRect(layoutDirection(), Client, Pane));
    ui->GB_Parameters->setGeometry(QStyle::visualRect(layoutDirection(), Client, FGroupGeometry));
    ui->BB_Generate->setGeometry(QStyle::visualRect(layoutDirection(), Client, FButtonGeometry));
}

QSize TFormMain::ClientSize() const
{
    return DesignClientSize + QSize(FLabelGrowth, 0);
}

void TFormMain::FitTranslatedTexts()
{
    // The design's label column fits the English captions. A longer
    // translation widens it, and the group box, the button and the window
    // with it, so that no caption is cut; the English window keeps its
    // design geometry to the pixel.
    const QList<QLabel*> Labels{ui->Label1, ui->Label2, ui->Label3, ui->Label4, ui->Label5,
                                ui->Label6, ui->Label7, ui->Label8, ui->Label9};
    int Widest = 0;
    for (const QLabel* Label : Labels)
        Widest = std::max(Widest, Label->sizeHint().width());
    FLabelGrowth = std::max(0, Widest - DesignLabelWidth);
    // The group box's title and the button's caption need their own room.
    const QFontMetrics Title(ui->GB_Parameters->font());
    FLabelGrowth = std::max(FLabelGrowth, Title.horizontalAdvance(ui->GB_Parameters->title()) +
                                              GroupTitleRoom - ui->GB_Parameters->width());
    FLabelGrowth =
        std::max(FLabelGrowth, ui->BB_Generate->sizeHint().width() - ui->BB_Generate->width());

    for (QWidget* Child : ui->GB_Parameters->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (Labels.contains(Child))
            Child->resize(Child->width() + FLabelGrowth, Child->height());
        else
            Child->move(Child->x() + FLabelGrowth, Child->y());
    }
    FGroupGeometry = ui->GB_Parameters->geometry().adjusted(0, 0, FLabelGrowth, 0);
    FButtonGeometry = ui->BB_Generate->geometry().adjusted(0, 0, FLabelGrowth, 0);

    // Right to left the controls of the group box change sides; the pane, the
    // extra characters and the template hold passwords and stay left to right.
    if (layoutDirection() == Qt::RightToLeft) {
        const QRect Box(QPoint(0, 0), FGroupGeometry.size());
        for (QWidget* Child : ui->GB_Parameters->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            Child->setGeometry(QStyle::visualRect(Qt::RightToLeft, Box, Child->geometry()));
        // The check boxes' samples are characters, read left to right: marks
        // at both ends keep "1, i, I" and "abcdef..." in their order.
        for (QCheckBox* Sample : {ui->CB_UseLowerLetters, ui->CB_UseUpperLetters, ui->CB_UseDigits,
                                  ui->CB_DoubleDigitProbability, ui->CB_NoSimilarChars})
            Sample->setText(LeftToRightMark + Sample->text() + LeftToRightMark);
    }
    for (QWidget* Data :
         {static_cast<QWidget*>(ui->Memo_Passwords), static_cast<QWidget*>(ui->Edit_CustomChars),
          static_cast<QWidget*>(ui->CB_CustomFormat)})
        Data->setLayoutDirection(Qt::LeftToRight);
}
