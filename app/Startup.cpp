#include "app/Startup.h"

#include "app/GuiModuleLoader.h"
#include "app/MyCommandLine.h"
#include "common/KestrixErrors.h"
#include "common/MessageBox.h"
#include "generation/PasswordGenerator.h"
#include "listfile/MyPasswordList.h"
#include "platform/Display.h"
#include "resources/ResourceStrings.h"
#include "settings/MySettings.h"

#include <QFile>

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
void RunSwitch(TSwitch Switch, int argc, char** argv, TStartupState& State)
{
    GenerateInto(State);
    if (Switch == TSwitch::File) {
        // The argument's bytes as they are: they name the file even where
        // they are not valid in the locale's encoding.
        const TNativeFileName fileName =
            argc > 2 ? TNativeFileName::FromBytes(argv[2]) : TNativeFileName();
        WritePasswordListFile(fileName, State.Passwords,
                              State.IsPasswordAscii ? TTextEncoding::Ascii : TTextEncoding::Utf8);
    } else {
        GuiModule().PublishClipboardTextDetached(State.Passwords);
    }
}

// The first box of a run with a display brings up the GUI, whose presenter
// then shows that box and every later one as a window.
void StartGuiForBox(TMessageKind Kind, const QString& Caption, const QString& Text)
{
    GuiModule().StartGui();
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
    std::setlocale(LC_ALL, "");
    if (HasDisplay())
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

    if (!failed && argc > 1) {
        const TSwitch recognised = ClassifySwitch(QFile::decodeName(argv[1]));
        if (recognised == TSwitch::None)
            return 0;
        try {
            RunSwitch(recognised, argc, argv, state);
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
    return GuiModule().RunInteractive(state);
}
