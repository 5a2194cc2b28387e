// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// TFormMain, its event filter: the window's shortcuts wherever the focus is,
// the keys the numeric edits and the pane take, the numeric edits' exits, and
// the layout and the strength label following their sizes.

#include "ui/MainForm.h"

#include "ui_MainForm.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QTextCursor>

#include <algorithm>

namespace {

// A key that would put something other than digits into a numeric edit.
bool IsNonDigitInput(const QKeyEvent* Key)
{
    if (Key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        return false;
    }
    const QString Text = Key->text();
    if (Text.isEmpty()) {
        return false;
    }
    return std::any_of(Text.begin(), Text.end(),
                       [](QChar C) { return C.isPrint() && (C < u'0' || C > u'9'); });
}

// Digits and nothing else (or nothing at all), as an input method commits them.
bool IsDigitsOnly(const QString& Text)
{
    return std::all_of(Text.begin(), Text.end(), [](QChar C) { return C >= u'0' && C <= u'9'; });
}

// Tab or Shift+Tab with Ctrl or Alt held.
bool IsTabWithCtrlOrAlt(const QKeyEvent* Key)
{
    return (Key->key() == Qt::Key_Tab || Key->key() == Qt::Key_Backtab) &&
           (Key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

// Return or Enter with Shift held.
bool IsShiftEnter(const QKeyEvent* Key)
{
    return (Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter) &&
           (Key->modifiers() & Qt::ShiftModifier);
}

} // namespace

bool TFormMain::IsActionShortcut(const QKeyEvent* Key) const
{
    const QKeySequence Pressed(
        QKeyCombination(Key->modifiers() & ~Qt::KeypadModifier, Qt::Key(Key->key())));
    return std::any_of(FActions.begin(), FActions.end(), [&](const QAction* Action) {
        return Action->isEnabled() && !Action->shortcut().isEmpty() &&
               Action->shortcut().matches(Pressed) == QKeySequence::ExactMatch;
    });
}

bool TFormMain::eventFilter(QObject* Watched, QEvent* Event)
{
    switch (Event->type()) {
    case QEvent::ShortcutOverride:
        // A control would keep some of these keys for itself (Ctrl+U, Ctrl+A);
        // the window's shortcuts work wherever the focus is. A disabled action
        // (Select All outside the edits) leaves the key to the control.
        if (IsActionShortcut(static_cast<QKeyEvent*>(Event))) {
            return true;
        }
        break;
    case QEvent::KeyPress:
        if (FilterKeyPress(Watched, static_cast<QKeyEvent*>(Event))) {
            return true;
        }
        break;
    case QEvent::InputMethod:
        if (IsNumericEdit(Watched) &&
            !IsDigitsOnly(static_cast<QInputMethodEvent*>(Event)->commitString())) {
            return true;
        }
        break;
    case QEvent::FocusIn:
        // Its cursor is drawn in the pane's own font.
        if (Watched == ui->Memo_Passwords)
            SetUpPaneFont();
        break;
    case QEvent::FocusOut:
        NumericEditFocusOut(Watched, static_cast<QFocusEvent*>(Event)->reason());
        break;
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::FontChange:
        FollowSizeOrFont(Watched, Event->type());
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(Watched, Event);
}

bool TFormMain::IsNumericEdit(const QObject* Watched) const
{
    return Watched == ui->Edit_PasswordLength || Watched == ui->Edit_NumberOfPasswords;
}

bool TFormMain::FilterKeyPress(const QObject* Watched, const QKeyEvent* Key)
{
    if (IsNumericEdit(Watched)) {
        return IsNonDigitInput(Key); // the numeric edits take digit keys only
    }
    if (Watched == ui->Memo_Passwords) {
        return FilterPaneKey(Key);
    }
    return false;
}

bool TFormMain::FilterPaneKey(const QKeyEvent* Key)
{
    if (IsTabWithCtrlOrAlt(Key)) {
        // Tab and Shift+Tab move the focus; with Ctrl or Alt, which the
        // focus chain leaves alone, the pane would type a tab into a
        // password.
        return true;
    }
    if (IsShiftEnter(Key)) {
        // A soft line break would make one list entry look like two.
        ui->Memo_Passwords->textCursor().insertBlock();
        ui->Memo_Passwords->ensureCursorVisible();
        return true;
    }
    return false;
}

void TFormMain::NumericEditFocusOut(const QObject* Watched, Qt::FocusReason Reason)
{
    // Leaving the edit for another control of this window; switching to
    // another window, a popup or the menu bar is no exit.
    if (Reason == Qt::ActiveWindowFocusReason || Reason == Qt::PopupFocusReason ||
        Reason == Qt::MenuBarFocusReason) {
        return;
    }
    if (Watched == ui->Edit_PasswordLength) {
        Edit_PasswordLengthExit();
    } else if (Watched == ui->Edit_NumberOfPasswords) {
        Edit_NumberOfPasswordsExit();
    }
}

void TFormMain::FollowSizeOrFont(const QObject* Watched, QEvent::Type Type)
{
    if (Watched == ui->ClientArea && Type == QEvent::Resize) {
        LayOutClientArea();
    } else if (Watched == FLabelStrength) {
        ShowStrengthText();
    }
}
