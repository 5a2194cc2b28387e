// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// TFormMain, its core: building the window, the options in and out of the
// controls, the pane, closing and the session, the controls' and the actions'
// handlers. The other parts: MainForm.h.

#include "ui/MainForm.h"

#include "ui/FormResources.h"
#include "ui_MainForm.h"

#include "KestrixBuildConfig.h"
#include "common/KestrixErrors.h"
#include "common/MessageBox.h"
#include "common/MyConfig.h"
#include "generation/PasswordGenerator.h"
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
#include <QLabel>
#include <QPlainTextEdit>
#include <QSessionManager>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

using namespace ResourceStrings;

constexpr int MinCount = 1;
constexpr int MaxCount = 1000;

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
    ResizeToDesign();

    ApplySizeConstraints();
    FClipboardClearing = new TClipboardClearing(0, this);
    LoadOptions(Options);
    UpdateStrengthReadout();
    if (!PasswordsText.isEmpty())
        SetUpPaneFont();
    ui->Memo_Passwords->SetText(PasswordsText);
    // Any later first text brings the pane's font, however it comes.
    if (FPaneFontPending)
        FPaneFontOnText = connect(ui->Memo_Passwords, &QPlainTextEdit::textChanged, this,
                                  &TFormMain::SetUpPaneFont);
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
    // Read from the resources whenever a size is asked for: the window
    // system takes them all now, and the window keeps none.
    setWindowIcon(FormIconOnDemand(QStringLiteral(":/icons/kestrix-%1.png"),
                                   {16, 22, 24, 32, 48, 64, 128, 256}));
    // The window system has taken the sizes; their buffers, and those of the
    // first paint, are freed for good.
    ReturnFreedMemory();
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
    KeepFurtherOptions(Options);
    FLanguage = Options.Language;
}

void TFormMain::KeepFurtherOptions(const TPasswordOptions& Options)
{
    // The further options have no control here; the window keeps them.
    FEveryClassAtLeastOnce = Options.EveryClassAtLeastOnce;
    FExcludedChars = Options.ExcludedChars;
    FClearClipboardSeconds = Options.ClearClipboardSeconds;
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
    SetUpPaneFont();
    ui->Memo_Passwords->ReplaceLines(Lines);
}

void TFormMain::SavePasswordsTo(const QString& FileName, const QString& EncodingName)
{
    WritePasswordListFile(FileName, PasswordsText(), EncodingName);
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
    // A sign is taken here, and so is one line break at the end, as a pasted
    // number may have it.
    const QString Typed = Edit->text();
    QStringView Text = Typed;
    if (Text.endsWith(u'\n')) {
        Text.chop(1);
    }
    UpDown->SetPositionFrom(Text, TDecimalSign::Allowed);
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
    SetUpPaneFont();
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
    if (FFormAbout == nullptr) {
        FOwnAboutForm = std::make_unique<TFormAbout>(this);
        FFormAbout = FOwnAboutForm.get();
    }
    FFormAbout->ShowAbout();
}

void TFormMain::ActionFurtherOptionsExecute()
{
    TPasswordOptions Options = PeekOptions();
    TFormOptions Form(this);
    Form.LoadOptions(Options);
    if (Form.exec() != QDialog::Accepted) {
        return;
    }
    Form.StoreOptions(Options);
    KeepFurtherOptions(Options);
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
