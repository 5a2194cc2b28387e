// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/Startup.h"

#include "app/ClipboardRun.h"
#include "app/GuiModuleLoader.h"
#include "app/MyCommandLine.h"
#include "common/KestrixErrors.h"
#include "common/MessageBox.h"
#include "common/MyConfig.h"
#include "generation/NarrowTextTarget.h"
#include "generation/PasswordGenerator.h"
#include "listfile/MyPasswordList.h"
#include "platform/CommandLine.h"
#include "platform/ConsoleOutput.h"
#include "platform/ConsoleProgram.h"
#include "platform/SystemError.h"
#include "resources/ResourceStrings.h"
#include "resources/Translation.h"
#include "settings/MySettings.h"
#include "windowsystem/Display.h"

#include <clocale>
#include <cstdio>

namespace {

// A logout, a closed terminal or Ctrl+C dismissed a box of the run.
bool EndedBySignal()
{
    return IsGuiModuleLoaded() && GuiModule().EndedBySignal();
}

// A batch into Target; the empty pool is a warning, not an error.
void GenerateInto(TStartupState& State, TPasswordTarget& Target)
{
    const TGenerateResult Result = GeneratePasswords(State.Options, Target, State.IsPasswordAscii);
    if (Result == TGenerateResult::EmptyPool)
        ShowMessageBox(TMessageKind::Warning, ResourceStrings::SCaptionWarning,
                       ResourceStrings::SEmptyPool);
}

// The batch of /file into the named file: ASCII when the pool and the
// template are, else UTF-8 with its mark. A batch that is all ASCII goes
// from its bytes, which both encodings write as they are.
void WriteBatchFile(const TNativeFileName& FileName, const TNarrowTextTarget& Batch,
                    bool IsPasswordAscii)
{
    const TTextEncoding Encoding = IsPasswordAscii ? TTextEncoding::Ascii : TTextEncoding::Utf8;
    if (Batch.IsNarrow())
        WriteAsciiPasswordListFile(FileName, Batch.NarrowText(), Encoding);
    else
        WritePasswordListFile(FileName, Batch.Text(), Encoding);
}

// Runs a recognised switch. Returns true when the batch was delivered, false
// when a signal dismissed the empty-pool warning and the run ends undelivered;
// errors pass to the caller. The batch is in State.Passwords when a window
// may follow: after the clipboard's batch, and after a /file run that failed.
bool RunSwitch(TSwitch Switch, const QList<TNativeFileName>& Parameters, TStartupState& State)
{
    if (Switch != TSwitch::File) {
        TTextTarget Target;
        GenerateInto(State, Target);
        State.Passwords = Target.Text();
        if (EndedBySignal())
            return false;
        PublishClipboardTextDetached(State.Passwords, State.Options.ClearClipboardSeconds);
        return true;
    }

    // A batch for a file stays in the target, bytes while it is ASCII; its
    // UTF-16 text is built only for the window that follows a failure.
    TNarrowTextTarget Batch;
    GenerateInto(State, Batch);
    if (EndedBySignal())
        return false;
    try {
        // Without a name there is no file to create; the error says so
        // rather than naming the current folder.
        if (Parameters.size() < 2)
            throw EFCreateError(ResourceStrings::SNoFileNameGiven.arg(Parameters.first().Text()));
        // The argument as the system gave it: on Linux its bytes, which name
        // the file even where they are not valid in the locale's encoding.
        WriteBatchFile(Parameters.at(1), Batch, State.IsPasswordAscii);
    } catch (...) {
        State.Passwords = Batch.Text();
        throw;
    }
    return true;
}

// The first box of a run decides where the boxes go. With a display that
// answers it brings up the GUI, whose presenter then shows that box and every
// later one as a window; without one, and in the console program, the boxes
// go to standard error. A run that shows no box never asks the display.
void StartGuiForBox(TMessageKind Kind, const QString& Caption, const QString& Text)
{
    if (!IsConsoleProgram() && HasDisplay())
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

int RunKestrix(int Argc, char** Argv)
{
    // Without its own path the program knows neither its settings file nor
    // its windows; a settings file by a relative name would be whatever lies
    // in the current folder.
    if (GetExecutableFileName().IsEmpty()) {
        std::setlocale(LC_ALL, "");
        const QByteArray Line =
            (ResourceStrings::SCannotFindOwnPath.arg(SystemErrorText(ExecutablePathError())) +
             u'\n')
                .toLocal8Bit();
        std::fwrite(Line.constData(), 1, static_cast<size_t>(Line.size()), stderr);
        return 1;
    }

    std::setlocale(LC_ALL, "");
    // The system's language until the settings file names another.
    ChooseLanguage(QString(), GetTranslationsFolder());
    const QList<TNativeFileName> Parameters =
        WithoutEmptyParameters(CommandLineParameters(Argc, Argv));
    const TSwitch Recognised =
        Parameters.isEmpty() ? TSwitch::None : ClassifySwitch(Parameters.first().Text());
    // Before the settings are read: these two need neither the settings nor a
    // display, and a settings file that cannot be read must not turn them
    // into an error box.
    if (Recognised == TSwitch::Help) {
        WriteStandardOutput(UsageText(GetSettingsFileName()));
        return 0;
    }
    if (Recognised == TSwitch::Version) {
        WriteStandardOutput(VersionText());
        return 0;
    }

    SetMessageBoxPresenter(StartGuiForBox);
    TStartupState State;
    bool Failed = false;

    try {
        LoadSettings(State.Options);
        ChooseLanguage(State.Options.Language, GetTranslationsFolder());
    } catch (const std::exception& Error) {
        // The command line is not examined; the window opens with the design values.
        State.Options = TPasswordOptions();
        ShowApplicationErrorBox(ErrorReportOf(Error).Message);
        Failed = true;
    }
    // A signal over the error box: the run ends as it would after the window.
    if (EndedBySignal()) {
        StopGui();
        return 1;
    }

    if (!Failed && !Parameters.isEmpty()) {
        if (Recognised == TSwitch::None) {
            // Nothing happens, as for any other parameter; a switch mistyped
            // is at least named, so that a script's author sees why.
            const QString First = Parameters.first().Text();
            if (LooksLikeMistypedSwitch(First))
                WriteStandardError(MistypedSwitchNote(First));
            return 0;
        }
        try {
            const bool Delivered = RunSwitch(Recognised, Parameters, State);
            StopGui();
            return Delivered ? 0 : 1;
        } catch (const EOptionsError& Error) {
            // Stored options that no batch can meet: nothing was drawn or
            // written, and a window would only hide that from the script
            // that ran the switch, so the box goes to standard error, as it
            // does without a display.
            SetMessageBoxPresenter({});
            ShowApplicationErrorBox(ComposeCommandLineError(Error.TypeName(), Error.Message()));
            StopGui();
            return 1;
        } catch (const std::exception& Error) {
            const TErrorReport Report = ErrorReportOf(Error);
            ShowApplicationErrorBox(ComposeCommandLineError(Report.TypeName, Report.Message));
        }
        Failed = true;
        if (EndedBySignal()) {
            StopGui();
            return 1;
        }
    }

    // The console program, which a script waits for, ends a failed
    // command-line run with its status; its messages are on standard error.
    if (Failed && !Parameters.isEmpty() && IsConsoleProgram())
        return 1;
    if (!HasDisplay()) {
        // Where the window would open, a machine without a display stops.
        if (!Failed) {
            const QByteArray Line = (ResourceStrings::SNeedsDisplay + u'\n').toLocal8Bit();
            std::fwrite(Line.constData(), 1, static_cast<size_t>(Line.size()), stderr);
        }
        return 1;
    }
    const int WindowStatus = GuiModule().RunInteractive(State);
    // The window that follows a failed command-line run must not make it look
    // like a success to the script that started it: no batch was delivered.
    return Failed && !Parameters.isEmpty() ? 1 : WindowStatus;
}
