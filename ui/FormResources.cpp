// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/FormResources.h"

#include <QtGlobal>

void LoadFormResources()
{
    static const bool Loaded = [] {
        Q_INIT_RESOURCE(kestrix);
        return true;
    }();
    Q_UNUSED(Loaded);
}
