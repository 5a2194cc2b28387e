// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Registers the images of the windows (resources/kestrix.qrc). A static
// library, as the windows are on Windows, keeps the resource data only when
// something refers to it; the forms call this before they load any image.
void LoadFormResources();
