// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/BrokenPipes.h"

#include <csignal>

struct TBrokenPipesIgnored::TBefore
{
    struct sigaction Action = {};
};

TBrokenPipesIgnored::TBrokenPipesIgnored() : FBefore(std::make_unique<TBefore>())
{
    struct sigaction Ignore = {};
    Ignore.sa_handler = SIG_IGN;
    sigemptyset(&Ignore.sa_mask);
    sigaction(SIGPIPE, &Ignore, &FBefore->Action);
}

TBrokenPipesIgnored::~TBrokenPipesIgnored()
{
    sigaction(SIGPIPE, &FBefore->Action, nullptr);
}
