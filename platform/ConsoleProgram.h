// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/KestrixCoreExport.h"
#include "platform/NativeFileName.h"

// True for a program built for the console, on Windows kestrix-cli.exe (the
// console subsystem), which cmd and PowerShell wait for and whose standard
// error they show: the command line's messages go there instead of into
// boxes, and a failed run stops with its status instead of opening the
// window. False for kestrix.exe, which Windows starts without a console, and
// on Linux, where the one program is both: its boxes go to standard error
// where there is no display.
KESTRIX_CORE_EXPORT bool IsConsoleProgram();

// The window's program of the one running: itself, or for the console twin,
// NAME-cli.exe, the NAME.exe beside it. Both read the settings file of the
// window's program, so that a script gets the passwords set in the window.
TNativeFileName WindowProgramFileName(const TNativeFileName& Executable);
