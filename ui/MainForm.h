// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "generation/PasswordOptions.h"
#include "ui/SaveDialog.h"

#include <QEvent>
#include <QMainWindow>
#include <QStringList>

#include <memory>

class QAction;
class QKeyEvent;
class QLabel;
class QMenu;
class TClipboardClearing;
class TFormAbout;

namespace Ui {
class TFormMain;
}

// The main window: the options on the left, the Generate button below them,
// the password list on the right, and every command as an action with its
// shortcut and menu item.
//
// Its source is split by concern: MainForm.cpp (building the window, the
// options, the pane, closing, the controls' and actions' handlers),
// MainFormActions.cpp (the action list and the menu), MainFormEvents.cpp (the
// event filter), MainFormLayout.cpp (fonts, layout, sizes, centring) and
// MainFormStrength.cpp (the strength readout).
class TFormMain : public QMainWindow
{
    Q_OBJECT

public:
    // Builds the window with the design values, fixes its minimum size, then
    // puts Options into the controls in the order the settings are read (so
    // that the stored flags win over the automatic ticking) and PasswordsText
    // into the pane.
    TFormMain(const TPasswordOptions& Options, const QString& PasswordsText, bool PasswordAscii,
              QWidget* Parent = nullptr);
    ~TFormMain() override;

    // The About window to show; without one, the window makes its own on the
    // first About, after the window is on the screen, and keeps it.
    void SetAboutForm(TFormAbout* FormAbout);

    // The first show: centred in the screen's work area, focus in the length edit.
    void ShowCentered();

    // The options as the controls hold them now, the two spinner positions
    // re-read from their edits.
    TPasswordOptions ReadOptions();
    // The same without taking the spinner positions from the edits: what
    // ReadOptions would give now.
    TPasswordOptions PeekOptions() const;

    // The pane's whole text: its lines joined by CR LF, exactly as it holds them.
    QString PasswordsText() const;
    // The pane's lines; an empty last line is not counted.
    QStringList PasswordLines() const;
    // Replaces the first Lines.size() lines of the pane in place.
    void WritePasswordLines(const QStringList& Lines);

    // Writes the pane's whole text to FileName in the named encoding, as the
    // save action does after its dialog. Errors pass to the caller.
    void SavePasswordsTo(const QString& FileName, const QString& EncodingName);

    // Set by every batch that gets past the empty-pool check.
    bool IsPasswordAscii = false;

public Q_SLOTS:
    void ActionSelectAllExecute();
    void ActionSelectAllUpdate();
    void ActionGenerateExecute();
    void ActionCloseExecute();
    void ActionSavePasswordsExecute();
    void ActionShowCharactersExecute();
    void ActionCheckUniquenessExecute();
    void ActionUpperCaseExecute();
    void ActionLowerCaseExecute();
    void ActionRandomCaseExecute();
    void ActionWebsiteExecute();
    void ActionForumExecute();
    void ActionVersionHistoryExecute();
    void ActionAboutExecute();
    // The further options in their own window; OK keeps them, Cancel drops them.
    void ActionFurtherOptionsExecute();
    void MI_CommandLineHelpClick();

    void Edit_PasswordLengthExit();
    void Edit_NumberOfPasswordsExit();
    void Edit_CustomCharsChange();
    void CB_CustomFormatChange();

    // The close query: saves the settings, shows a failure as a warning, and
    // never keeps the window open.
    void FormCloseQuery();

    // A close that nobody is there to answer: the end of the session (a
    // termination signal). Every open box is dismissed, the window closes
    // as it always does, a failure to save goes to standard error, and the
    // event loop ends.
    void CloseWithoutBoxes();

protected:
    void closeEvent(QCloseEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    void moveEvent(QMoveEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void SetUpFonts();
    // The pane's font, once: before the pane first shows anything, its first
    // text or its cursor (the focus).
    void SetUpPaneFont();
    // Centres the window, its frame as far as it is known, in the work area.
    void CentreOnScreen();
    // The window icon in all its sizes. Decoding and handing them to the
    // window system waits until the window is first on the screen.
    void SetUpWindowIcon();
    void SetUpActions();
    void SetUpMenu();
    void SetUpBehaviour();
    void SetUpAccessibility();
    // The window at the design size, the bars' heights as the layout
    // estimates them before the first show.
    void ResizeToDesign();
    void ApplySizeConstraints();
    // The status bar below the client area: the strength of the options as
    // they stand, updated on every change of a control.
    void SetUpStrengthReadout();
    void UpdateStrengthReadout();
    // The readout's text as wide as the label is, cut short with an ellipsis.
    void ShowStrengthText();
    // What the status bar adds to the window's height.
    int StatusBarHeight() const;
    void LoadOptions(const TPasswordOptions& Options);
    // The options of the further-options window, which the window keeps
    // without a control of its own; a new clearing time applies at once.
    void KeepFurtherOptions(const TPasswordOptions& Options);
    void LayOutClientArea();
    void FitTranslatedTexts();
    QSize ClientSize() const;
    void GeneratePasswordsIntoPane();
    bool IsActionShortcut(const QKeyEvent* Key) const;
    // The event filter's steps, one per concern. A filter returns true for an
    // event that goes no further.
    bool IsNumericEdit(const QObject* Watched) const;
    bool FilterKeyPress(const QObject* Watched, const QKeyEvent* Key);
    bool FilterPaneKey(const QKeyEvent* Key);
    // A numeric edit left for another control is normalised.
    void NumericEditFocusOut(const QObject* Watched, Qt::FocusReason Reason);
    // The client area laid out again at its new size, the strength label's
    // text cut again to its new size or font.
    void FollowSizeOrFont(const QObject* Watched, QEvent::Type Type);
    // The settings saved for the session manager (save-yourself, checkpoint):
    // the window stays open, and a failure goes to standard error, since the
    // session may be ending with no one to answer a box.
    void SaveSettingsForSession();

    const std::unique_ptr<Ui::TFormMain> ui;
    QObject* FActionManager = nullptr;
    QList<QAction*> FActions;
    TFormAbout* FFormAbout = nullptr;
    // The options without a control of their own here (TFormOptions).
    bool FEveryClassAtLeastOnce = false;
    QString FExcludedChars;
    qint32 FClearClipboardSeconds = 0;
    // The language of the settings file, written back as it came.
    QString FLanguage;
    QLabel* FLabelStrength = nullptr;
    // The readout whole, which the label may show cut short.
    QString FStrengthText;

    // Set by the first show, which sizes the window from its real bars.
    bool FShown = false;
    // How much wider than designed the label column is, for a longer translation.
    int FLabelGrowth = 0;
    QRect FGroupGeometry;
    QRect FButtonGeometry;
    // Shown centred before the window manager framed it: centred again, by
    // the frame, once the frame is known.
    bool FCentreByFrame = false;
    // Set once the session ends: no box may wait for an answer any more.
    bool FClosingWithoutBoxes = false;
    bool FIconPending = true;
    bool FPaneFontPending = true;
    QMetaObject::Connection FPaneFontOnText;
    // Takes passwords copied from the window off the clipboard again, after
    // FClearClipboardSeconds.
    TClipboardClearing* FClipboardClearing = nullptr;

    // One for the run, so that it offers its last choices again.
    TSaveDialog FSaveDialog;

    // The About window the window made itself; the first to go with it.
    std::unique_ptr<TFormAbout> FOwnAboutForm;
};
