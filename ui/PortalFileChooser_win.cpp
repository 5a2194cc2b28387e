// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/PortalFileChooser.h"

// Windows has no XDG desktop portal: the caller shows its own dialog.
TPortalFileChooser::TAnswer TPortalFileChooser::SaveFile(QWidget*, const TRequest&)
{
    return {};
}
