// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/FormResources.h"

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QtGlobal>

void LoadFormResources()
{
    // The initialiser of a function-local static runs once, so repeated calls register nothing
    // again.
    static const bool Loaded = [] {
        Q_INIT_RESOURCE(kestrix);
        return true;
    }();
    Q_UNUSED(Loaded);
}

QPixmap FormPixmap(const QString& Path)
{
    // Registers the images here too, so a picture can be asked for before any form has done so.
    LoadFormResources();
    return QPixmap(Path, "PNG");
}

QIcon FormIcon(const QString& Path)
{
    QIcon Icon;
    Icon.addPixmap(FormPixmap(Path));
    return Icon;
}
