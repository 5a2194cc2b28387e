// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>

class QIcon;
class QPixmap;
class QString;

// Registers the images of the windows (resources/kestrix.qrc). A static
// library, as the windows are on Windows, keeps the resource data only when
// something refers to it; the forms call this before they load any image.
void LoadFormResources();

// A PNG of the resources. Named as PNG, it is read by Qt's own reader: an
// image of unknown format makes Qt load and ask every image plugin first.
QPixmap FormPixmap(const QString& Path);
QIcon FormIcon(const QString& Path);

// The icon of the square PNGs PathPattern.arg(Size), one for each of Sizes.
// Each is read when a size of the icon is asked for, and none is kept: a
// window icon that the window system has taken holds no memory here.
QIcon FormIconOnDemand(const QString& PathPattern, const QList<int>& Sizes);
