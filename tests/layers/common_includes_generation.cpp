// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Must not compile: common/ lies below generation/, so it cannot see its headers.
#include "generation/PasswordOptions.h"
