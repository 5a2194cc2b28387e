// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/SaveDialog.h"

#include "encoding/MyTextEncoding.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QLabel>

#include <algorithm>

// Builds Qt's widget file dialog from the name, filter and encoding index held in the object, adds
// an encoding row to its layout and runs it modally. The encoding index is written back after
// every run, the file name and filter only after an accepted one, so a cancel leaves those two as
// they were.
std::optional<TSaveChoice> TSaveDialog::Execute(QWidget* Parent)
{
    QFileDialog Dialog(Parent);
    Dialog.setObjectName(QStringLiteral("SaveDialog"));
    // A native dialog would offer no layout or child widgets, and the code below needs both.
    Dialog.setOption(QFileDialog::DontUseNativeDialog);
    Dialog.setOption(QFileDialog::DontConfirmOverwrite);
    Dialog.setAcceptMode(QFileDialog::AcceptSave);
    Dialog.setFileMode(QFileDialog::AnyFile);
    const QString TextFiles = QStringLiteral("Text files (*.txt)");
    const QString AllFiles = QStringLiteral("All files (*.*)");
    Dialog.setNameFilters({TextFiles, AllFiles});
    // A name typed without a suffix gets this one: "list" comes back as "list.txt".
    Dialog.setDefaultSuffix(QStringLiteral("txt"));
    Dialog.setSizeGripEnabled(true);
    // "*.*" is every file here, as the caption promises, names without a
    // period included.
    if (auto* Model = Dialog.findChild<QFileSystemModel*>()) {
        QObject::connect(&Dialog, &QFileDialog::filterSelected, Model,
                         [Model, AllFiles](const QString& Filter) {
                             if (Filter == AllFiles) {
                                 Model->setNameFilters({QStringLiteral("*")});
                             }
                         });
    }
    Dialog.selectNameFilter(FNameFilter.isEmpty() ? TextFiles : FNameFilter);
    // Selecting a filter from code does not emit filterSelected, so the handler above stays silent
    // and the pattern is replaced here as well.
    if (Dialog.selectedNameFilter() == AllFiles) {
        if (auto* Model = Dialog.findChild<QFileSystemModel*>()) {
            Model->setNameFilters({QStringLiteral("*")});
        }
    }
    if (!FFileName.isEmpty()) {
        // The stored name is a full path, so this also opens the folder it lies in.
        Dialog.selectFile(FFileName);
    }

    // The encoding list, below the file-type box.
    auto* EncodingLabel = new QLabel(QStringLiteral("Encoding:"), &Dialog);
    EncodingLabel->setObjectName(QStringLiteral("Label_Encoding"));
    auto* EncodingBox = new QComboBox(&Dialog);
    EncodingBox->setObjectName(QStringLiteral("CB_Encoding"));
    EncodingBox->setEditable(false);
    EncodingBox->addItems(EncodingNames());
    // With three names, a kept index of 5 becomes 2. The list must hold at least one name, as
    // clamp needs an upper bound not below 0.
    EncodingBox->setCurrentIndex(std::clamp(FEncodingIndex, 0, int(EncodingBox->count()) - 1));
    EncodingLabel->setBuddy(EncodingBox);
    if (auto* Grid = qobject_cast<QGridLayout*>(Dialog.layout())) {
        int Row = Grid->rowCount();
        if (auto* TypeBox = Dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
            int TypeRow = 0, Column = 0, RowSpan = 0, ColumnSpan = 0;
            const int Index = Grid->indexOf(TypeBox);
            if (Index >= 0) {
                Grid->getItemPosition(Index, &TypeRow, &Column, &RowSpan, &ColumnSpan);
                // A type box in row 3 spanning one row puts the encoding in row 4 or later.
                Row = std::max(Row, TypeRow + RowSpan);
            }
        }
        Grid->addWidget(EncodingLabel, Row, 0);
        Grid->addWidget(EncodingBox, Row, 1);
    }

    const bool Accepted = Dialog.exec() == QDialog::Accepted;
    FEncodingIndex = EncodingBox->currentIndex(); // kept after a cancel too
    if (!Accepted || Dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    FFileName = Dialog.selectedFiles().constFirst();
    FNameFilter = Dialog.selectedNameFilter();
    return TSaveChoice{FFileName, EncodingBox->currentText()};
}
