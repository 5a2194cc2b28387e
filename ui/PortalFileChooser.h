// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// The desktop's own save dialog, asked for through the XDG desktop portal
// (org.freedesktop.portal.FileChooser on the session bus): the dialog of
// GNOME, KDE or the GTK portal, with its places and its sandbox access,
// extended by one drop-down list of choices. Where no portal answers, the
// answer says so and the caller shows a dialog of its own.
class TPortalFileChooser
{
public:
    // A file type: its name as the dialog shows it and its name patterns.
    struct TFilter
    {
        QString Name;
        QStringList Patterns;
    };

    struct TRequest
    {
        QString Title;
        QList<TFilter> Filters;
        int Filter = 0; // preselected
        QString ChoiceLabel;
        QStringList Choices;
        int Choice = 0; // preselected
        QString Name;   // proposed file name, empty for none
        QString Folder; // folder to open in, empty for the desktop's choice
    };

    enum class TOutcome
    {
        Unavailable, // no portal answered: no bus, no portal, no file chooser
        Cancelled,
        Accepted,
    };

    struct TAnswer
    {
        TOutcome Outcome = TOutcome::Unavailable;
        QString FileName; // absolute, as the user confirmed it
        int Filter = -1;  // index into the request's filters, -1 when not told
        int Choice = -1;  // index into the request's choices, -1 when not told
    };

    // Shows the portal's dialog for Parent's window and waits for its answer;
    // Parent's windows take no input meanwhile.
    static TAnswer SaveFile(QWidget* Parent, const TRequest& Request);
};
