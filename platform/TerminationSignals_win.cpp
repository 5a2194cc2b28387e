// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/TerminationSignals.h"

#include <QObject>

// A Windows session ends through WM_QUERYENDSESSION and WM_ENDSESSION, which
// the toolkit hands to the window as its session-manager requests; a GUI
// program gets no console signals to watch.
TTerminationSignalWatch::TTerminationSignalWatch(std::function<void(int Signal)> Handler)
{
    static_cast<void>(Handler);
}

TTerminationSignalWatch::~TTerminationSignalWatch() = default;

bool TTerminationSignalWatch::Active()
{
    return false;
}
