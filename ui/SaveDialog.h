// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <optional>

class QWidget;

// What the user confirmed in the save dialog.
struct TSaveChoice
{
    QString FileName;
    QString EncodingName;
};

// The save dialog of the password list: the desktop's own dialog where an
// XDG desktop portal offers one (its "Encoding:" list a choice of the
// portal's), else Qt's own file dialog with a label "Encoding:" and a
// drop-down of the encoding names added below the file-type box. One object
// lives as long as the window and keeps, for the run, the file name and file
// type last confirmed and the encoding last selected, a cancelled run
// included. Nothing of it is stored in the settings.
class TSaveDialog
{
public:
    // Shows the dialog modally over Parent; nothing when the user cancels.
    std::optional<TSaveChoice> Execute(QWidget* Parent);

private:
    QString FFileName;
    QString FNameFilter;
    int FEncodingIndex = 0;
};
