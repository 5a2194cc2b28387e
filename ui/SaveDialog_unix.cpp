// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/SaveDialog.h"

#include "encoding/MyTextEncoding.h"
#include "resources/ResourceStrings.h"
#include "ui/PortalFileChooser.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QLabel>
#include <QSettings>

#include <algorithm>

namespace {

// Qt's file dialog writes its history, last folder and view into Qt's own
// per-user settings (QtProject.conf in the configuration folder) whenever one
// is destroyed. This program keeps no configuration but its settings file,
// and a portable copy leaves nothing behind: Qt's per-user settings are given
// a place among the program's resources, which are read-only, so that they
// read as empty and every write fails.
void KeepQtSettingsOutOfHome()
{
    const QString Nowhere = QStringLiteral(":/kestrix-no-qt-settings");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Nowhere);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Nowhere);
}

// FileName with ".txt" appended when its name has no extension, as Qt's
// dialog does with its default suffix.
QString WithDefaultExtension(const QString& FileName)
{
    const QFileInfo Info(FileName);
    if (Info.fileName().contains(u'.') || Info.isDir()) {
        return FileName;
    }
    return FileName + QStringLiteral(".txt");
}

// The desktop's own dialog, where a portal offers one, with the same
// settings as Qt's below and the same memory of the run: FileName,
// NameFilter and EncodingIndex are what it offers, and what it leaves after
// an accepted run. A cancel keeps them all, as the portal does not say what
// the user had picked.
TPortalFileChooser::TOutcome AskPortal(QWidget* Parent, const QStringList& Filters,
                                       QString& FileName, QString& NameFilter, int& EncodingIndex)
{
    const QStringList& Encodings = EncodingNames();
    TPortalFileChooser::TRequest Request;
    Request.Title = QCoreApplication::translate("QFileDialog", "Save As");
    Request.Filters = {{Filters.at(0), {QStringLiteral("*.txt")}},
                       {Filters.at(1), {QStringLiteral("*")}}};
    Request.Filter = std::max(0, int(Filters.indexOf(NameFilter)));
    Request.ChoiceLabel = ResourceStrings::SSaveEncoding;
    Request.Choices = Encodings;
    Request.Choice = std::clamp(EncodingIndex, 0, int(Encodings.size()) - 1);
    if (!FileName.isEmpty()) {
        const QFileInfo Last(FileName);
        Request.Name = Last.fileName();
        Request.Folder = Last.absolutePath();
    }
    const auto Answer = TPortalFileChooser::SaveFile(Parent, Request);
    if (Answer.Outcome == TPortalFileChooser::TOutcome::Accepted) {
        FileName = WithDefaultExtension(Answer.FileName);
        NameFilter = Filters.at(Answer.Filter >= 0 ? Answer.Filter : Request.Filter);
        EncodingIndex = Answer.Choice >= 0 ? Answer.Choice : Request.Choice;
    }
    return Answer.Outcome;
}

} // namespace

std::optional<TSaveChoice> TSaveDialog::Execute(QWidget* Parent)
{
    const QString TextFiles = ResourceStrings::SSaveTextFiles;
    const QString AllFiles = ResourceStrings::SSaveAllFiles;
    switch (AskPortal(Parent, {TextFiles, AllFiles}, FFileName, FNameFilter, FEncodingIndex)) {
    case TPortalFileChooser::TOutcome::Accepted:
        return TSaveChoice{FFileName, EncodingNames().at(FEncodingIndex)};
    case TPortalFileChooser::TOutcome::Cancelled:
        return std::nullopt;
    case TPortalFileChooser::TOutcome::Unavailable:
        break; // Qt's own dialog
    }

    KeepQtSettingsOutOfHome();
    QFileDialog Dialog(Parent);
    Dialog.setObjectName(QStringLiteral("SaveDialog"));
    Dialog.setOption(QFileDialog::DontUseNativeDialog);
    Dialog.setOption(QFileDialog::DontConfirmOverwrite);
    Dialog.setAcceptMode(QFileDialog::AcceptSave);
    Dialog.setFileMode(QFileDialog::AnyFile);
    Dialog.setNameFilters({TextFiles, AllFiles});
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
    if (Dialog.selectedNameFilter() == AllFiles) {
        if (auto* Model = Dialog.findChild<QFileSystemModel*>()) {
            Model->setNameFilters({QStringLiteral("*")});
        }
    }
    if (!FFileName.isEmpty()) {
        Dialog.selectFile(FFileName);
    }

    // The encoding list, below the file-type box.
    auto* EncodingLabel = new QLabel(ResourceStrings::SSaveEncoding, &Dialog);
    EncodingLabel->setObjectName(QStringLiteral("Label_Encoding"));
    auto* EncodingBox = new QComboBox(&Dialog);
    EncodingBox->setObjectName(QStringLiteral("CB_Encoding"));
    EncodingBox->setEditable(false);
    EncodingBox->addItems(EncodingNames());
    EncodingBox->setCurrentIndex(std::clamp(FEncodingIndex, 0, int(EncodingBox->count()) - 1));
    EncodingLabel->setBuddy(EncodingBox);
    if (auto* Grid = qobject_cast<QGridLayout*>(Dialog.layout())) {
        int Row = Grid->rowCount();
        if (auto* TypeBox = Dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
            int TypeRow = 0, Column = 0, RowSpan = 0, ColumnSpan = 0;
            const int Index = Grid->indexOf(TypeBox);
            if (Index >= 0) {
                Grid->getItemPosition(Index, &TypeRow, &Column, &RowSpan, &ColumnSpan);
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
