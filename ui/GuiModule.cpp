// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/GuiModule.h"

#include "ui/GuiApplication.h"
#include "ui/MainForm.h"

#include "platform/BrokenPipes.h"
#include "platform/TerminationSignals.h"
#include "platform/Undumpable.h"

#include <QApplication>

namespace {

int RunInteractive(const TStartupState& State)
{
    // The window holds the passwords for as long as it is open.
    MakeProcessUndumpable();
    StartGuiApplication();
    {
        // A save into a pipe whose reader has gone is a write error that the
        // window reports, not the end of the window and its list.
        const TBrokenPipesIgnored BrokenPipes;
        // The About window is made on its first use.
        TFormMain formMain(State.Options, State.Passwords, State.IsPasswordAscii);
        // Logout, a closed terminal, Ctrl+C: a close, with the settings saved.
        const TTerminationSignalWatch Signals([&formMain](int) { formMain.CloseWithoutBoxes(); });
        formMain.ShowCentered();
        QApplication::exec();
    }
    StopGuiApplication();
    return 0;
}

const TGuiModule GModule = {
    .StartGui = StartGuiApplication,
    .RunInteractive = RunInteractive,
    .StopGui = StopGuiApplication,
    .EndedBySignal = BoxEndedBySignal,
};

} // namespace

extern "C" const TGuiModule* KestrixGuiModule()
{
    return &GModule;
}
