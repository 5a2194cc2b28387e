// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/BrokenPipes.h"

// A write to a closed pipe fails with ERROR_NO_DATA on Windows; no signal ends
// the process, so there is nothing to set aside.
struct TBrokenPipesIgnored::TBefore
{
};

TBrokenPipesIgnored::TBrokenPipesIgnored() = default;

TBrokenPipesIgnored::~TBrokenPipesIgnored() = default;
