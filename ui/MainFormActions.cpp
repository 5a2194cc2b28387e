// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// TFormMain, its commands: the action list with each action's handlers, and
// the menu, whose items stand for the actions and get their access keys here.

#include "ui/MainForm.h"

#include "ui_MainForm.h"

#include <QApplication>
#include <QMenuBar>
#include <QShortcut>

namespace {

// Captions carry no access keys of their own; the menu gives them out. Our
// rule: within one menu, from the top, each item takes the first letter or
// digit of its caption that no item above it has taken (case is ignored); an
// item whose characters are all taken goes without. The menu bar's titles
// follow the same rule among themselves.
QStringList WithAccessKeys(const QStringList& Captions)
{
    QString Taken;
    QStringList Result;
    for (const QString& Caption : Captions) {
        qsizetype KeyAt = -1;
        for (qsizetype I = 0; I < Caption.size(); ++I) {
            const QChar C = Caption.at(I).toCaseFolded();
            if (Caption.at(I).isLetterOrNumber() && !Taken.contains(C)) {
                KeyAt = I;
                Taken.append(C);
                break;
            }
        }
        QString Marked;
        for (qsizetype I = 0; I < Caption.size(); ++I) {
            if (I == KeyAt) {
                Marked.append(u'&');
            }
            Marked.append(Caption.at(I));
            if (Caption.at(I) == u'&') {
                Marked.append(u'&'); // a literal ampersand
            }
        }
        Result.append(Marked);
    }
    return Result;
}

// A row of the action list: the action, the handler it runs, and the handler
// that sets whether it is enabled, run at every change of focus (if it has
// one). Captions, categories and shortcuts come with the window description.
struct TActionRow
{
    QAction* Ui::TFormMain::*Action;
    void (TFormMain::*Execute)();
    void (TFormMain::*Update)() = nullptr;
};

// The action list, in its order.
constexpr TActionRow ActionRows[] = {
    {&Ui::TFormMain::ActionSelectAll, &TFormMain::ActionSelectAllExecute,
     &TFormMain::ActionSelectAllUpdate},
    {&Ui::TFormMain::ActionGenerate, &TFormMain::ActionGenerateExecute},
    {&Ui::TFormMain::ActionClose, &TFormMain::ActionCloseExecute},
    {&Ui::TFormMain::ActionSavePasswords, &TFormMain::ActionSavePasswordsExecute},
    {&Ui::TFormMain::ActionShowCharacters, &TFormMain::ActionShowCharactersExecute},
    {&Ui::TFormMain::ActionCheckUniqueness, &TFormMain::ActionCheckUniquenessExecute},
    {&Ui::TFormMain::ActionUpperCase, &TFormMain::ActionUpperCaseExecute},
    {&Ui::TFormMain::ActionLowerCase, &TFormMain::ActionLowerCaseExecute},
    {&Ui::TFormMain::ActionRandomCase, &TFormMain::ActionRandomCaseExecute},
    {&Ui::TFormMain::ActionWebsite, &TFormMain::ActionWebsiteExecute},
    {&Ui::TFormMain::ActionForum, &TFormMain::ActionForumExecute},
    {&Ui::TFormMain::ActionVersionHistory, &TFormMain::ActionVersionHistoryExecute},
    {&Ui::TFormMain::ActionAbout, &TFormMain::ActionAboutExecute},
    {&Ui::TFormMain::ActionFurtherOptions, &TFormMain::ActionFurtherOptionsExecute},
};

// A menu item and the action it stands for.
struct TMenuBinding
{
    QAction* Ui::TFormMain::*Item;
    QAction* Ui::TFormMain::*Action;
};

constexpr TMenuBinding MenuBindings[] = {
    {&Ui::TFormMain::MI_SavePasswords, &Ui::TFormMain::ActionSavePasswords},
    {&Ui::TFormMain::MI_Close, &Ui::TFormMain::ActionClose},
    {&Ui::TFormMain::MI_Generate, &Ui::TFormMain::ActionGenerate},
    {&Ui::TFormMain::MI_FurtherOptions, &Ui::TFormMain::ActionFurtherOptions},
    {&Ui::TFormMain::MI_ShowCharacters, &Ui::TFormMain::ActionShowCharacters},
    {&Ui::TFormMain::MI_CheckUniqueness, &Ui::TFormMain::ActionCheckUniqueness},
    {&Ui::TFormMain::MI_UpperCase, &Ui::TFormMain::ActionUpperCase},
    {&Ui::TFormMain::MI_LowerCase, &Ui::TFormMain::ActionLowerCase},
    {&Ui::TFormMain::MI_RandomCase, &Ui::TFormMain::ActionRandomCase},
    {&Ui::TFormMain::MI_Website, &Ui::TFormMain::ActionWebsite},
    {&Ui::TFormMain::MI_Forum, &Ui::TFormMain::ActionForum},
    {&Ui::TFormMain::MI_VersionHistory, &Ui::TFormMain::ActionVersionHistory},
    {&Ui::TFormMain::MI_About, &Ui::TFormMain::ActionAbout},
};

// Each item of Menus gets its action's caption, with the access key the menu
// gives it, and its action's shortcut as text; the menus' titles get access
// keys among themselves.
void CaptionMenus(const QList<QMenu*>& Menus)
{
    const auto CaptionOf = [](QAction* Item) {
        auto* Action = qobject_cast<QAction*>(Item->property("action").value<QObject*>());
        return Action ? Action->text() : Item->text();
    };
    const auto ShortcutOf = [](QAction* Item) {
        auto* Action = qobject_cast<QAction*>(Item->property("action").value<QObject*>());
        return Action ? Action->shortcut().toString(QKeySequence::NativeText) : QString();
    };
    QStringList Titles;
    for (QMenu* Menu : Menus) {
        Titles.append(Menu->title());
        QList<QAction*> Items;
        QStringList Captions;
        for (QAction* Item : Menu->actions()) {
            if (!Item->isSeparator()) {
                Items.append(Item);
                Captions.append(CaptionOf(Item));
            }
        }
        const QStringList Marked = WithAccessKeys(Captions);
        for (qsizetype I = 0; I < Items.size(); ++I) {
            const QString Shortcut = ShortcutOf(Items[I]);
            Items[I]->setText(Shortcut.isEmpty() ? Marked[I] : Marked[I] + u'\t' + Shortcut);
        }
    }
    const QStringList MarkedTitles = WithAccessKeys(Titles);
    for (qsizetype I = 0; I < Menus.size(); ++I) {
        Menus[I]->setTitle(MarkedTitles[I]);
    }
}

} // namespace

void TFormMain::SetUpActions()
{
    // A plain container, as the shortcuts live on the window.
    FActionManager = new QObject(this);
    FActionManager->setObjectName(QStringLiteral("ActionManager"));
    for (const TActionRow& Row : ActionRows) {
        QAction* Action = ui.get()->*Row.Action;
        Action->setParent(FActionManager);
        Action->setShortcutContext(Qt::WindowShortcut);
        addAction(Action);
        FActions.append(Action);
        connect(Action, &QAction::triggered, this, Row.Execute);
        if (Row.Update) {
            connect(qApp, &QApplication::focusChanged, this, Row.Update);
            (this->*Row.Update)();
        }
    }

    // The button is bound to its action and shows the action's caption.
    ui->BB_Generate->setText(ui->ActionGenerate->text());
    connect(ui->BB_Generate, &QPushButton::clicked, ui->ActionGenerate, &QAction::trigger);
}

void TFormMain::SetUpMenu()
{
    // Each menu item stands for its action: the action's caption with the
    // access key the menu gives it, and the action's shortcut as text (the
    // shortcut itself stays with the action, so it works with the menu closed).
    for (const TMenuBinding& Binding : MenuBindings) {
        QAction* Item = ui.get()->*Binding.Item;
        QAction* Action = ui.get()->*Binding.Action;
        Item->setProperty("action", QVariant::fromValue(static_cast<QObject*>(Action)));
        Item->setEnabled(Action->isEnabled());
        connect(Item, &QAction::triggered, Action, &QAction::trigger);
        connect(Action, &QAction::enabledChanged, Item, &QAction::setEnabled);
    }
    connect(ui->MI_CommandLineHelp, &QAction::triggered, this, &TFormMain::MI_CommandLineHelpClick);

    // The captions with their access keys and the shortcuts as text.
    CaptionMenus({ui->MI_File, ui->MI_Actions, ui->MI_Help});

    // F10 opens the first menu, as the desktop has it; the arrow keys then
    // walk the menus and Esc goes back to the control that had the focus.
    auto* MenuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    MenuKey->setObjectName(QStringLiteral("MenuBarKey"));
    connect(MenuKey, &QShortcut::activated, this,
            [this] { ui->MainMenu->setActiveAction(ui->MI_File->menuAction()); });
}
