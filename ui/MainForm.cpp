// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/MainForm.h"

#include "ui/FormResources.h"
#include "ui_MainForm.h"

#include "KestrixBuildConfig.h"
#include "common/KestrixErrors.h"
#include "common/MessageBox.h"
#include "common/MyConfig.h"
#include "generation/PasswordGenerator.h"
#include "generation/PasswordStrength.h"
#include "listfile/MyPasswordList.h"
#include "listtools/MyFunctionsLines.h"
#include "platform/FreedMemory.h"
#include "resources/ResourceStrings.h"
#include "settings/MySettings.h"
#include "ui/AboutForm.h"
#include "ui/ClipboardClearing.h"
#include "ui/GuiApplication.h"
#include "ui/MyFunctionsGui.h"
#include "ui/OptionsForm.h"
#include "ui/PasswordMemo.h"
#include "ui/SingleLineValidator.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScreen>
#include <QSessionManager>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

using namespace ResourceStrings;

constexpr int MinCount = 1;
constexpr int MaxCount = 1000;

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

// A box's text on standard error, as the boxes of a run without a display
// go there.
void WriteToStandardError(const QString& Caption, const QString& Text)
{
    const QByteArray Bytes = MessageBoxConsoleText(Caption, Text).toLocal8Bit();
    std::fwrite(Bytes.constData(), 1, size_t(Bytes.size()), stderr);
    std::fflush(stderr);
}

// Sets every override cursor back to the default, whatever was set before.
void RestoreDefaultCursor()
{
    while (QGuiApplication::overrideCursor()) {
        QGuiApplication::restoreOverrideCursor();
    }
}

// The busy cursor for one batch; every way out ends with the default cursor.
class TBusyCursor
{
public:
    TBusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { RestoreDefaultCursor(); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

// A number typed into a numeric edit: optional sign and decimal digits, within
// 32 bits.
bool ParseEditInteger(const QString& Text, int& Value)
{
    static const QRegularExpression Pattern(QStringLiteral("^[+-]?[0-9]+$"));
    if (!Pattern.match(Text).hasMatch()) {
        return false;
    }
    bool Ok = false;
    const int Result = Text.toInt(&Ok, 10);
    if (Ok) {
        Value = Result;
    }
    return Ok;
}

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

// The height the window's layout gives its menu bar at Width.
int MenuBarHeightFor(QMenuBar* Bar, int Width)
{
    const int ForWidth = Bar->heightForWidth(Width);
    return ForWidth > 0 ? ForWidth : Bar->sizeHint().height();
}

} // namespace

TFormMain::TFormMain(const TPasswordOptions& Options, const QString& PasswordsText,
                     bool PasswordAscii, QWidget* Parent)
    : QMainWindow(Parent), ui(std::make_unique<Ui::TFormMain>())
{
    LoadFormResources();
    ui->setupUi(this);
    ui->BB_Generate->setIcon(FormIcon(QStringLiteral(":/icons/generate.png")));
    SetUpFonts();
    FitTranslatedTexts();
    SetUpActions();
    SetUpMenu();
    SetUpBehaviour();
    SetUpStrengthReadout();
    SetUpAccessibility();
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

    ApplySizeConstraints();
    LoadOptions(Options);
    FClipboardClearing = new TClipboardClearing(FClearClipboardSeconds, this);
    UpdateStrengthReadout();
    ui->Memo_Passwords->SetText(PasswordsText);
    IsPasswordAscii = PasswordAscii;
}

TFormMain::~TFormMain()
{
    // The application outlives the window; its signals must not reach the
    // half-destroyed window while QWidget's destructor hides it.
    if (qApp) {
        disconnect(qApp, nullptr, this, nullptr);
    }
}

void TFormMain::paintEvent(QPaintEvent* Event)
{
    QMainWindow::paintEvent(Event);
    if (FIconPending) {
        FIconPending = false;
        // After this paint has reached the screen.
        QTimer::singleShot(0, this, &TFormMain::SetUpWindowIcon);
    }
}

void TFormMain::SetUpWindowIcon()
{
    QIcon Icon;
    for (const int Size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        Icon.addPixmap(FormPixmap(QStringLiteral(":/icons/kestrix-%1.png").arg(Size)));
    }
    setWindowIcon(Icon);
    // The window system has taken the sizes; their buffers, and those of the
    // first paint, are freed for good.
    ReturnFreedMemory();
}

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

    QFont PaneFont = WindowFont;
    PaneFont.setFamilies(PaneFontFamilies());
    PaneFont.setStretch(QFont::AnyStretch); // the passwords at their natural width
    PaneFont.setStyleHint(QFont::Monospace);
    PaneFont.setPixelSize(13);
    ui->Memo_Passwords->setFont(PaneFont);
}

namespace {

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

    const auto CaptionOf = [](QAction* Item) {
        auto* Action = qobject_cast<QAction*>(Item->property("action").value<QObject*>());
        return Action ? Action->text() : Item->text();
    };
    const auto ShortcutOf = [](QAction* Item) {
        auto* Action = qobject_cast<QAction*>(Item->property("action").value<QObject*>());
        return Action ? Action->shortcut().toString(QKeySequence::NativeText) : QString();
    };
    QStringList Titles;
    const QList<QMenu*> Menus{ui->MI_File, ui->MI_Actions, ui->MI_Help};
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

    // F10 opens the first menu, as the desktop has it; the arrow keys then
    // walk the menus and Esc goes back to the control that had the focus.
    auto* MenuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    MenuKey->setObjectName(QStringLiteral("MenuBarKey"));
    connect(MenuKey, &QShortcut::activated, this,
            [this] { ui->MainMenu->setActiveAction(ui->MI_File->menuAction()); });
}

void TFormMain::SetUpBehaviour()
{
    ui->UD_PasswordLength->SetRange(MinCount, MaxCount);
    ui->UD_PasswordLength->SetAssociate(ui->Edit_PasswordLength);
    ui->UD_NumberOfPasswords->SetRange(MinCount, MaxCount);
    ui->UD_NumberOfPasswords->SetAssociate(ui->Edit_NumberOfPasswords);
    for (QLineEdit* Edit : {ui->Edit_PasswordLength, ui->Edit_NumberOfPasswords}) {
        Edit->setInputMethodHints(Qt::ImhDigitsOnly);
        Edit->installEventFilter(this);
    }

    // No length limit of their own: a stored text comes back whole.
    ui->Edit_CustomChars->setMaxLength(std::numeric_limits<int>::max());
    ui->CB_CustomFormat->lineEdit()->setMaxLength(std::numeric_limits<int>::max());
    ui->Edit_CustomChars->setValidator(new TSingleLineValidator(ui->Edit_CustomChars));
    ui->CB_CustomFormat->setValidator(new TSingleLineValidator(ui->CB_CustomFormat));
    ui->CB_CustomFormat->setCurrentIndex(-1);
    ui->CB_CustomFormat->setEditText(QString());
    connect(ui->Edit_CustomChars, &QLineEdit::textChanged, this,
            &TFormMain::Edit_CustomCharsChange);
    // Only the user's own changes tick the box: typing, or picking a preset.
    connect(ui->CB_CustomFormat->lineEdit(), &QLineEdit::textEdited, this,
            &TFormMain::CB_CustomFormatChange);
    connect(ui->CB_CustomFormat, &QComboBox::activated, this, &TFormMain::CB_CustomFormatChange);

    // Every control that takes keys hands the window's shortcuts on to it.
    for (QWidget* Widget :
         std::initializer_list<QWidget*>{ui->Edit_CustomChars, ui->CB_CustomFormat,
                                         ui->CB_CustomFormat->lineEdit(), ui->Memo_Passwords}) {
        Widget->installEventFilter(this);
    }
    ui->ClientArea->installEventFilter(this);

    if (qApp) {
        // The X session manager's save-yourself asks for both; a checkpoint
        // (a save of the local state alone) for the state only.
        connect(qApp, &QGuiApplication::commitDataRequest, this,
                [this](QSessionManager&) { SaveSettingsForSession(); });
        connect(qApp, &QGuiApplication::saveStateRequest, this,
                [this](QSessionManager&) { SaveSettingsForSession(); });
    }
}

void TFormMain::SetUpAccessibility()
{
    // The row labels are the edits' buddies, which names them for a screen
    // reader. A check box is named by its own caption instead, a sample of
    // its characters or nothing: it takes the row label as name, the sample
    // as description. The edit beside the last two boxes is part of the same
    // row and is named after it too.
    for (QLabel* Label : ui->GB_Parameters->findChildren<QLabel*>()) {
        if (auto* Box = qobject_cast<QCheckBox*>(Label->buddy())) {
            Box->setAccessibleName(Label->text());
            Box->setAccessibleDescription(Box->text().trimmed());
        }
    }
    ui->Edit_CustomChars->setAccessibleName(ui->Label8->text());
    ui->CB_CustomFormat->setAccessibleName(ui->Label9->text());
    ui->CB_CustomFormat->lineEdit()->setAccessibleName(ui->Label9->text());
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

void TFormMain::SetUpStrengthReadout()
{
    auto* Bar = new QStatusBar(this);
    Bar->setObjectName(QStringLiteral("StatusBar"));
    FLabelStrength = new QLabel(Bar);
    FLabelStrength->setObjectName(QStringLiteral("Label_Strength"));
    // As narrow as the window makes it: the text is then cut short with an
    // ellipsis, and the tooltip keeps it whole.
    FLabelStrength->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    FLabelStrength->setMinimumWidth(0);
    FLabelStrength->installEventFilter(this);
    // Permanent, so that a menu item's status tip never hides it.
    Bar->addPermanentWidget(FLabelStrength, 1);
    setStatusBar(Bar);

    // Every control that goes into the options; the spinners show their
    // position in their edits.
    for (QCheckBox* Box : {ui->CB_UseLowerLetters, ui->CB_UseUpperLetters, ui->CB_UseDigits,
                           ui->CB_DoubleDigitProbability, ui->CB_NoSimilarChars,
                           ui->CB_UseCustomChars, ui->CB_UseCustomFormat}) {
        connect(Box, &QCheckBox::toggled, this, &TFormMain::UpdateStrengthReadout);
    }
    for (QLineEdit* Edit :
         {ui->Edit_PasswordLength, ui->Edit_NumberOfPasswords, ui->Edit_CustomChars}) {
        connect(Edit, &QLineEdit::textChanged, this, &TFormMain::UpdateStrengthReadout);
    }
    connect(ui->CB_CustomFormat, &QComboBox::editTextChanged, this,
            &TFormMain::UpdateStrengthReadout);
}

void TFormMain::UpdateStrengthReadout()
{
    // A look at the options only: a query would take a half-typed number
    // from an edit as the spinner's position.
    const std::optional<TPasswordStrength> Strength = PasswordStrength(PeekOptions());
    QString Hint = SStrengthHint;
    if (!Strength) {
        FStrengthText = SNoCharactersToDraw;
    } else if (!Strength->Problem.isEmpty()) {
        FStrengthText = SStrengthEveryClassOutOfReach;
        Hint = Strength->Problem;
    } else {
        const QString Bits = FormatBitsRoundedDown(Strength->Bits);
        const QString Drawn = QString::number(Strength->Drawn);
        if (Strength->Characters == 1) {
            FStrengthText = SStrengthOneCharacter.arg(Bits, Drawn);
        } else if (Strength->Distinct < Strength->Characters) {
            // The pool's entries and the distinct characters among them: the
            // figure can then be checked by hand.
            FStrengthText = SStrengthDistinct.arg(Bits, QString::number(Strength->Characters),
                                                  QString::number(Strength->Distinct), Drawn);
            Hint += QStringLiteral("\n\n") + SStrengthDistinctHint;
        } else {
            FStrengthText = SStrength.arg(Bits, QString::number(Strength->Characters), Drawn);
        }
        if (Strength->EveryClass)
            FStrengthText += SStrengthEveryClass;
    }
    FLabelStrength->setToolTip(FStrengthText + QStringLiteral("\n\n") + Hint);
    FLabelStrength->setAccessibleName(FStrengthText);
    ShowStrengthText();
}

void TFormMain::ShowStrengthText()
{
    // Until it is shown, the label's width means nothing.
    if (!FLabelStrength->isVisible()) {
        FLabelStrength->setText(FStrengthText);
        return;
    }
    const int Width = FLabelStrength->contentsRect().width();
    FLabelStrength->setText(
        FLabelStrength->fontMetrics().elidedText(FStrengthText, Qt::ElideRight, Width));
}

int TFormMain::StatusBarHeight() const
{
    QStatusBar* Bar = statusBar();
    Bar->ensurePolished();
    return Bar->sizeHint().height();
}

void TFormMain::LoadOptions(const TPasswordOptions& Options)
{
    // The order in which the settings are read: the two texts before their
    // flags, so that a stored flag wins over the ticking the text causes.
    ui->UD_PasswordLength->SetPosition(std::clamp(Options.PasswordLength, MinCount, MaxCount));
    ui->UD_NumberOfPasswords->SetPosition(
        std::clamp(Options.NumberOfPasswords, MinCount, MaxCount));
    ui->CB_UseLowerLetters->setChecked(Options.UseLowerLetters);
    ui->CB_UseUpperLetters->setChecked(Options.UseUpperLetters);
    ui->CB_UseDigits->setChecked(Options.UseDigits);
    ui->CB_DoubleDigitProbability->setChecked(Options.DoubleDigitProbability);
    ui->CB_NoSimilarChars->setChecked(Options.NoSimilarChars);
    ui->Edit_CustomChars->setText(Options.CustomChars);
    ui->CB_CustomFormat->setEditText(Options.CustomFormat);
    ui->CB_UseCustomChars->setChecked(Options.UseCustomChars);
    ui->CB_UseCustomFormat->setChecked(Options.UseCustomFormat);
    // The further options have no control here; the window keeps them.
    FEveryClassAtLeastOnce = Options.EveryClassAtLeastOnce;
    FExcludedChars = Options.ExcludedChars;
    FClearClipboardSeconds = Options.ClearClipboardSeconds;
    FLanguage = Options.Language;
    if (FClipboardClearing != nullptr)
        FClipboardClearing->SetSeconds(FClearClipboardSeconds);
}

TPasswordOptions TFormMain::ReadOptions()
{
    TPasswordOptions Options = PeekOptions();
    Options.PasswordLength = ui->UD_PasswordLength->Position();
    Options.NumberOfPasswords = ui->UD_NumberOfPasswords->Position();
    return Options;
}

TPasswordOptions TFormMain::PeekOptions() const
{
    TPasswordOptions Options;
    Options.PasswordLength = ui->UD_PasswordLength->PeekPosition();
    Options.NumberOfPasswords = ui->UD_NumberOfPasswords->PeekPosition();
    Options.UseLowerLetters = ui->CB_UseLowerLetters->isChecked();
    Options.UseUpperLetters = ui->CB_UseUpperLetters->isChecked();
    Options.UseDigits = ui->CB_UseDigits->isChecked();
    Options.DoubleDigitProbability = ui->CB_DoubleDigitProbability->isChecked();
    Options.NoSimilarChars = ui->CB_NoSimilarChars->isChecked();
    Options.UseCustomChars = ui->CB_UseCustomChars->isChecked();
    Options.CustomChars = ui->Edit_CustomChars->text();
    Options.UseCustomFormat = ui->CB_UseCustomFormat->isChecked();
    Options.CustomFormat = ui->CB_CustomFormat->currentText();
    Options.EveryClassAtLeastOnce = FEveryClassAtLeastOnce;
    Options.ExcludedChars = FExcludedChars;
    Options.ClearClipboardSeconds = FClearClipboardSeconds;
    Options.Language = FLanguage;
    return Options;
}

void TFormMain::SetAboutForm(TFormAbout* FormAbout)
{
    FFormAbout = FormAbout;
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

// The pane ----------------------------------------------------------------

QString TFormMain::PasswordsText() const
{
    return ui->Memo_Passwords->Text();
}

QStringList TFormMain::PasswordLines() const
{
    QStringList Lines = ui->Memo_Passwords->Lines();
    if (!Lines.isEmpty() && Lines.last().isEmpty()) {
        Lines.removeLast();
    }
    return Lines;
}

void TFormMain::WritePasswordLines(const QStringList& Lines)
{
    ui->Memo_Passwords->ReplaceLines(Lines);
}

void TFormMain::SavePasswordsTo(const QString& FileName, const QString& EncodingName)
{
    WritePasswordListFile(FileName, PasswordsText(), EncodingName);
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

// Event handling ------------------------------------------------------------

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
    case QEvent::KeyPress: {
        const auto* Key = static_cast<QKeyEvent*>(Event);
        if ((Watched == ui->Edit_PasswordLength || Watched == ui->Edit_NumberOfPasswords) &&
            IsNonDigitInput(Key)) {
            return true; // the numeric edits take digit keys only
        }
        if (Watched == ui->Memo_Passwords &&
            (Key->key() == Qt::Key_Tab || Key->key() == Qt::Key_Backtab) &&
            (Key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // Tab and Shift+Tab move the focus; with Ctrl or Alt, which the
            // focus chain leaves alone, the pane would type a tab into a
            // password.
            return true;
        }
        if (Watched == ui->Memo_Passwords &&
            (Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter) &&
            (Key->modifiers() & Qt::ShiftModifier)) {
            // A soft line break would make one list entry look like two.
            ui->Memo_Passwords->textCursor().insertBlock();
            ui->Memo_Passwords->ensureCursorVisible();
            return true;
        }
        break;
    }
    case QEvent::InputMethod:
        if (Watched == ui->Edit_PasswordLength || Watched == ui->Edit_NumberOfPasswords) {
            const QString Commit = static_cast<QInputMethodEvent*>(Event)->commitString();
            if (std::any_of(Commit.begin(), Commit.end(),
                            [](QChar C) { return C < u'0' || C > u'9'; })) {
                return true;
            }
        }
        break;
    case QEvent::FocusOut: {
        // Leaving the edit for another control of this window; switching to
        // another window, a popup or the menu bar is no exit.
        const auto Reason = static_cast<QFocusEvent*>(Event)->reason();
        if (Reason != Qt::ActiveWindowFocusReason && Reason != Qt::PopupFocusReason &&
            Reason != Qt::MenuBarFocusReason) {
            if (Watched == ui->Edit_PasswordLength) {
                Edit_PasswordLengthExit();
            } else if (Watched == ui->Edit_NumberOfPasswords) {
                Edit_NumberOfPasswordsExit();
            }
        }
        break;
    }
    case QEvent::Resize:
        if (Watched == ui->ClientArea) {
            LayOutClientArea();
        } else if (Watched == FLabelStrength) {
            ShowStrengthText();
        }
        break;
    case QEvent::Show:
    case QEvent::FontChange:
        if (Watched == FLabelStrength) {
            ShowStrengthText();
        }
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(Watched, Event);
}

void TFormMain::closeEvent(QCloseEvent* Event)
{
    FormCloseQuery();
    Event->accept();
}

void TFormMain::FormCloseQuery()
{
    try {
        SaveSettings(ReadOptions());
    } catch (const std::exception& Error) {
        if (FClosingWithoutBoxes)
            WriteToStandardError(SCaptionWarning, ErrorReportOf(Error).Message);
        else
            ShowMessageBox(TMessageKind::Warning, SCaptionWarning, ErrorReportOf(Error).Message);
    }
}

void TFormMain::SaveSettingsForSession()
{
    try {
        SaveSettings(ReadOptions());
    } catch (const std::exception& Error) {
        WriteToStandardError(SCaptionWarning, ErrorReportOf(Error).Message);
    }
}

void TFormMain::CloseWithoutBoxes()
{
    FClosingWithoutBoxes = true;
    // Every box still open (a message box, the save dialog) is answered as
    // if cancelled: its own event loop ends, and the handler that opened it
    // goes on once the window's loop is told to end below.
    for (QWidget* Widget : QApplication::topLevelWidgets()) {
        if (auto* Dialog = qobject_cast<QDialog*>(Widget); Dialog && Dialog->isVisible())
            Dialog->reject();
    }
    close();
    // Every event loop, nested ones included, ends; a box that a handler
    // would open after this returns at once.
    QCoreApplication::exit(0);
}

// Control handlers ------------------------------------------------------------

namespace {

void NormaliseNumericEdit(QLineEdit* Edit, TUpDown* UpDown)
{
    int Value = 0;
    if (!ParseEditInteger(Edit->text(), Value)) {
        Value = UpDown->Position();
    }
    UpDown->SetPosition(Value);
    Edit->setText(QString::number(UpDown->Position()));
}

void TickFor(QCheckBox* Box, const QString& Text)
{
    Box->setChecked(!Text.isEmpty());
}

} // namespace

void TFormMain::Edit_PasswordLengthExit()
{
    NormaliseNumericEdit(ui->Edit_PasswordLength, ui->UD_PasswordLength);
}

void TFormMain::Edit_NumberOfPasswordsExit()
{
    NormaliseNumericEdit(ui->Edit_NumberOfPasswords, ui->UD_NumberOfPasswords);
}

void TFormMain::Edit_CustomCharsChange()
{
    TickFor(ui->CB_UseCustomChars, ui->Edit_CustomChars->text());
}

void TFormMain::CB_CustomFormatChange()
{
    TickFor(ui->CB_UseCustomFormat, ui->CB_CustomFormat->currentText());
}

// Actions ----------------------------------------------------------------------

void TFormMain::ActionSelectAllUpdate()
{
    const QWidget* Focused = focusWidget();
    ui->ActionSelectAll->setEnabled(
        Focused && (Focused == ui->Edit_PasswordLength || Focused == ui->Edit_NumberOfPasswords ||
                    Focused == ui->Edit_CustomChars || Focused == ui->Memo_Passwords));
}

void TFormMain::ActionSelectAllExecute()
{
    QWidget* Focused = focusWidget();
    if (auto* Edit = qobject_cast<QLineEdit*>(Focused)) {
        Edit->selectAll();
    } else if (Focused == ui->Memo_Passwords) {
        ui->Memo_Passwords->selectAll();
    }
}

void TFormMain::GeneratePasswordsIntoPane()
{
    TBusyCursor Busy;
    const TPasswordOptions Options = ReadOptions();
    TTextTarget Target;
    Target.Reserve(qsizetype(Options.NumberOfPasswords) * (Options.PasswordLength + 2));
    TGenerateResult Result = TGenerateResult::Generated;
    try {
        Result = GeneratePasswords(Options, Target, IsPasswordAscii);
    } catch (...) {
        // The batch clears the list before anything else can fail.
        ui->Memo_Passwords->clear();
        throw;
    }
    if (Result == TGenerateResult::EmptyPool) {
        ui->Memo_Passwords->clear();
        // The box is the user's to answer, so not under the busy cursor.
        RestoreDefaultCursor();
        ShowMessageBox(TMessageKind::Warning, SCaptionWarning, SEmptyPool);
        return;
    }
    // One piece into the pane, replacing the old list: a million characters
    // go in at once.
    ui->Memo_Passwords->SetText(Target.Text());
}

void TFormMain::ActionGenerateExecute()
{
    RunGuarded([this] { GeneratePasswordsIntoPane(); });
}

void TFormMain::ActionCloseExecute()
{
    close();
}

void TFormMain::ActionSavePasswordsExecute()
{
    RunGuarded([this] {
        if (const auto Choice = FSaveDialog.Execute(this)) {
            SavePasswordsTo(Choice->FileName, Choice->EncodingName);
        }
    });
}

void TFormMain::ActionShowCharactersExecute()
{
    RunGuarded([this] {
        ShowMessageBox(TMessageKind::Information, SCaptionInformation,
                       SCharactersToBeUsed + QStringLiteral("\r\r") +
                           BuildCharacterPool(ReadOptions()));
    });
}

void TFormMain::ActionCheckUniquenessExecute()
{
    RunGuarded([this] {
        QString Duplicate;
        if (LinesAreUnique(PasswordLines(), true, &Duplicate)) {
            ShowMessageBox(TMessageKind::Information, SCaptionInformation, SNoDuplicates);
        } else {
            ShowMessageBox(TMessageKind::Warning, SCaptionWarning,
                           SFoundDuplicate + QStringLiteral("\r\r") + Duplicate);
        }
    });
}

void TFormMain::ActionUpperCaseExecute()
{
    RunGuarded([this] {
        QStringList Lines = PasswordLines();
        UpperCaseLines(Lines);
        WritePasswordLines(Lines);
    });
}

void TFormMain::ActionLowerCaseExecute()
{
    RunGuarded([this] {
        QStringList Lines = PasswordLines();
        LowerCaseLines(Lines);
        WritePasswordLines(Lines);
    });
}

void TFormMain::ActionRandomCaseExecute()
{
    RunGuarded([this] {
        QStringList Lines = PasswordLines();
        RandomCaseLines(Lines);
        WritePasswordLines(Lines);
    });
}

void TFormMain::ActionWebsiteExecute()
{
    OpenDocument(QStringLiteral(KESTRIX_WEBSITE_URL));
}

void TFormMain::ActionForumExecute()
{
    OpenDocument(QStringLiteral(KESTRIX_FORUM_URL));
}

void TFormMain::ActionVersionHistoryExecute()
{
    // By its full path, so that it is found whatever the current folder is.
    OpenDocument(GetHistoryFileName());
}

void TFormMain::ActionAboutExecute()
{
    if (FFormAbout) {
        FFormAbout->ShowAbout();
    }
}

void TFormMain::ActionFurtherOptionsExecute()
{
    TFormOptions Form(this);
    Form.LoadOptions(PeekOptions());
    if (Form.exec() != QDialog::Accepted) {
        return;
    }
    TPasswordOptions Options = PeekOptions();
    Form.StoreOptions(Options);
    FEveryClassAtLeastOnce = Options.EveryClassAtLeastOnce;
    FExcludedChars = Options.ExcludedChars;
    FClearClipboardSeconds = Options.ClearClipboardSeconds;
    FClipboardClearing->SetSeconds(FClearClipboardSeconds);
    UpdateStrengthReadout();
}

void TFormMain::MI_CommandLineHelpClick()
{
    ShowMessageBox(TMessageKind::Information, SCaptionInformation,
                   SCommandLineHelp.arg(QStringLiteral("/file"), QStringLiteral("/clipboard")) +
                       SCommandLineHelpPrinting.arg(QStringLiteral("--help"), QStringLiteral("-h"),
                                                    QStringLiteral("--version"),
                                                    QStringLiteral("-V")));
}
