// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// TFormMain, its strength readout: the status bar's label, which shows the
// strength of the options as they stand.

#include "ui/MainForm.h"

#include "ui_MainForm.h"

#include "generation/PasswordStrength.h"
#include "resources/ResourceStrings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QStatusBar>

using namespace ResourceStrings;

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
