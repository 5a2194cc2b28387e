// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/OptionsForm.h"

#include "ui_OptionsForm.h"

#include "ui/SingleLineValidator.h"

#include <QPushButton>

#include <limits>

namespace {

constexpr qint32 MaximumClearSeconds = 86400;

} // namespace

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
    // A day at most, the longest time the settings file keeps.
    ui->SE_ClearClipboardSeconds->setRange(0, MaximumClearSeconds);

    ui->ButtonBox->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("BT_OK"));
    ui->ButtonBox->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("BT_Cancel"));
    connect(ui->ButtonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->ButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

TFormOptions::~TFormOptions() = default;

void TFormOptions::LoadOptions(const TPasswordOptions& Options)
{
    ui->CB_EveryClassAtLeastOnce->setChecked(Options.EveryClassAtLeastOnce);
    ui->Edit_ExcludedChars->setText(Options.ExcludedChars);
    // The box holds a value below 0 at 0.
    ui->SE_ClearClipboardSeconds->setValue(Options.ClearClipboardSeconds);
}

void TFormOptions::StoreOptions(TPasswordOptions& Options) const
{
    Options.EveryClassAtLeastOnce = ui->CB_EveryClassAtLeastOnce->isChecked();
    Options.ExcludedChars = ui->Edit_ExcludedChars->text();
    // A number still being typed counts as it stands, as the OK button takes it.
    ui->SE_ClearClipboardSeconds->interpretText();
    Options.ClearClipboardSeconds = ui->SE_ClearClipboardSeconds->value();
}
