// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/Startup.h"

#include "app/GuiModuleLoader.h"
#include "app/MyCommandLine.h"
#include "common/KestrixErrors.h"
#include "common/MessageBox.h"
#include "common/MyConfig.h"
#include "generation/PasswordGenerator.h"
#include "listfile/MyPasswordList.h"
#include "platform/ClipboardServerLink.h"
#include "platform/CommandLine.h"
#include "platform/Display.h"
#include "platform/SystemError.h"
#include "resources/ResourceStrings.h"
#include "settings/MySettings.h"

#include <clocale>
#include <cstdio>

namespace {

// A batch into State.Passwords; the empty pool is a warning, not an error.
void GenerateInto(TStartupState& State)
{
    TTextTarget target;
    const TGenerateResult result = GeneratePasswords(State.Options, target, State.IsPasswordAscii);
    State.Passwords = target.Text();
    if (result == TGenerateResult::EmptyPool)
        ShowMessageBox(TMessageKind::Warning, ResourceStrings::SCaptionWarning,
                       ResourceStrings::SEmptyPool);
}

// Runs a recognised switch. Returns normally when the batch was delivered;
// errors pass to the caller.
void RunSwitch(TSwitch Switch, const QList<TNativeFileName>& Parameters, TStartupState& State)
{
    GenerateInto(State);
    if (Switch == TSwitch::File) {
        // The argument as the system gave it: on Linux its bytes, which name
        // the file even where they are not valid in the locale's encoding.
        const TNativeFileName fileName =
            Parameters.size() > 1 ? Parameters.at(1) : TNativeFileName();
        WritePasswordListFile(fileName, State.Passwords,
                              State.IsPasswordAscii ? TTextEncoding::Ascii : TTextEncoding::Utf8);
    } else {
        GuiModule().PublishClipboardTextDetached(State.Passwords);
    }
}

// The first box of a run decides where the boxes go. With a display that
// answers it brings up the GUI, whose presenter then shows that box and every
// later one as a window; without one the boxes go to standard error. A run
// that shows no box never asks the display.
void StartGuiForBox(TMessageKind Kind, const QString& Caption, const QString& Text)
{
    if (HasDisplay())
        GuiModule().StartGui();
    else
        SetMessageBoxPresenter({});
    ShowMessageBox(Kind, Caption, Text);
}

void StopGui()
{
    if (IsGuiModuleLoaded())
        GuiModule().StopGui();
}

} // namespace

int RunKestrix(int argc, char** argv)
{
    // Without its own path the program knows neither its settings file nor
    // its windows; a settings file by a relative name would be whatever lies
    // in the current folder.
    if (GetExecutableFileName().IsEmpty()) {
        std::setlocale(LC_ALL, "");
        const QByteArray line =
            (ResourceStrings::SCannotFindOwnPath.arg(SystemErrorText(ExecutablePathError())) +
             u'\n')
                .toLocal8Bit();
        std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
        return 1;
    }

    // The clipboard server that a /clipboard run started; see ClipboardServerLink.h.
    if (const std::optional<TClipboardServerLink> Link = TakeClipboardServerLink(argc))
        return GuiModule().ServeClipboard(*Link);

    std::setlocale(LC_ALL, "");
    SetMessageBoxPresenter(StartGuiForBox);
    TStartupState state;
    bool failed = false;

    try {
        LoadSettings(state.Options);
    } catch (const std::exception& error) {
        // The command line is not examined; the window opens with the design values.
        state.Options = TPasswordOptions();
        ShowApplicationErrorBox(ErrorReportOf(error).Message);
        failed = true;
    }

    const QList<TNativeFileName> parameters =
        WithoutEmptyParameters(CommandLineParameters(argc, argv));
    if (!failed && !parameters.isEmpty()) {
        const TSwitch recognised = ClassifySwitch(parameters.first().Text());
        if (recognised == TSwitch::None)
            return 0;
        try {
            RunSwitch(recognised, parameters, state);
            StopGui();
            return 0;
        } catch (const std::exception& error) {
            const TErrorReport report = ErrorReportOf(error);
            ShowApplicationErrorBox(ComposeCommandLineError(report.TypeName, report.Message));
        }
        failed = true;
    }

    if (!HasDisplay()) {
        // Where the window would open, a machine without a display stops.
        if (!failed) {
            const QByteArray line = (ResourceStrings::SNeedsDisplay + u'\n').toLocal8Bit();
            std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
        }
        return 1;
    }
    const int windowStatus = GuiModule().RunInteractive(state);
    // The window that follows a failed command-line run must not make it look
    // like a success to the script that started it: no batch was delivered.
    return failed && !parameters.isEmpty() ? 1 : windowStatus;
}
