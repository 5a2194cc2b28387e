// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/FreedMemory.h"

// The Windows heap gives large freed blocks back to the system by itself.
void ReturnFreedMemory() {}
