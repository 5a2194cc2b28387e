// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/KestrixCoreExport.h"

#include <memory>

// While it lives, a write to a pipe or socket whose reader has gone fails with
// EPIPE, which the writer reports, instead of ending the process with SIGPIPE.
// The disposition before it comes back at its end, so guards nest. A child
// started meanwhile must set SIGPIPE back to its default before its exec, as
// an ignored signal is inherited. On Windows there is no such signal and the
// guard does nothing.
class KESTRIX_CORE_EXPORT TBrokenPipesIgnored
{
public:
    TBrokenPipesIgnored();
    ~TBrokenPipesIgnored();
    TBrokenPipesIgnored(const TBrokenPipesIgnored&) = delete;
    TBrokenPipesIgnored& operator=(const TBrokenPipesIgnored&) = delete;

private:
    struct TBefore; // the disposition to restore
    std::unique_ptr<TBefore> FBefore;
};
