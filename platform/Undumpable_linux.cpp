// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/Undumpable.h"

#include <sys/prctl.h>

void MakeProcessUndumpable()
{
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}
