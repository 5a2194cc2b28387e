// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/Undumpable.h"

// Windows has no such switch for a process: what another program of the same
// user may open is decided by the process's security descriptor, which a
// desktop program leaves as the system gives it.
void MakeProcessUndumpable() {}
