// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The whole life of the process: settings, command line, then the windows.
// Returns the exit status.
int RunKestrix(int Argc, char** Argv);
