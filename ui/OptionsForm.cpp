// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/OptionsForm.h"

#include "ui_OptionsForm.h"

#include "settings/MySettings.h"
#include "ui/SingleLineValidator.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <limits>

TFormOptions::TFormOptions(QWidget* MainWindow)
    : QDialog(MainWindow), ui(std::make_unique<Ui::TFormOptions>())
{
    ui->setupUi(this);
    // A dialog frame of fixed size, as the About window has: the window menu
    // and a close button, which cancels, and no minimise or maximise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    // Any stored text comes back whole, on one line as the settings file
    // holds it.
    ui->Edit_ExcludedChars->setMaxLength(std::numeric_limits<int>::max());
    ui->Edit_ExcludedChars->setValidator(new TSingleLineValidator(ui->Edit_ExcludedChars));

    // The seconds as the main window's numbers are: an edit that takes
    // digits only, with the spinner on its right edge, as high as the edit.
    auto* Seconds = ui->Edit_ClearClipboardSeconds;
    Seconds->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Seconds));
    Seconds->setInputMethodHints(Qt::ImhDigitsOnly);
    ui->UD_ClearClipboardSeconds->setFixedSize(24, Seconds->sizeHint().height());
    // A day at most, the longest time the settings file keeps.
    ui->UD_ClearClipboardSeconds->SetRange(0, MaximumClearClipboardSeconds);
    ui->UD_ClearClipboardSeconds->SetAssociate(Seconds);
    connect(Seconds, &QLineEdit::editingFinished, this,
            &TFormOptions::Edit_ClearClipboardSecondsExit);

    ui->ButtonBox->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("BT_OK"));
    ui->ButtonBox->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("BT_Cancel"));
    connect(ui->ButtonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->ButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

TFormOptions::~TFormOptions()
{
    // Hiding the window on its way out takes the focus from the edit, whose
    // exit must not reach this half-destroyed window.
    disconnect(ui->Edit_ClearClipboardSeconds, nullptr, this, nullptr);
}

void TFormOptions::LoadOptions(const TPasswordOptions& Options)
{
    ui->CB_EveryClassAtLeastOnce->setChecked(Options.EveryClassAtLeastOnce);
    ui->Edit_ExcludedChars->setText(Options.ExcludedChars);
    // Held within 0 to a day; the edit shows it.
    ui->UD_ClearClipboardSeconds->SetPosition(Options.ClearClipboardSeconds);
}

void TFormOptions::StoreOptions(TPasswordOptions& Options) const
{
    Options.EveryClassAtLeastOnce = ui->CB_EveryClassAtLeastOnce->isChecked();
    Options.ExcludedChars = ui->Edit_ExcludedChars->text();
    // A number still being typed counts as leaving the edit would make it.
    NormaliseSeconds();
    Options.ClearClipboardSeconds = ui->UD_ClearClipboardSeconds->Position();
}

void TFormOptions::Edit_ClearClipboardSecondsExit()
{
    NormaliseSeconds();
}

void TFormOptions::NormaliseSeconds() const
{
    // As the main window's numbers: a number beyond the range is held at its
    // end; an empty edit, or a number beyond 32 bits, gets the last value back.
    // The edit takes digits only.
    ui->UD_ClearClipboardSeconds->SetPositionFrom(ui->Edit_ClearClipboardSeconds->text(),
                                                  TDecimalSign::Refused);
}
