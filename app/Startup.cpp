#include "app/Startup.h"

#include "common/KestrixErrors.h"
#include "common/MyCommandLine.h"
#include "common/MyPasswordList.h"
#include "common/MySettings.h"
#include "generation/PasswordGenerator.h"
#include "platform/MessageBox.h"
#include "resources/ResourceStrings.h"

#include "app/GuiModule.h"

#include <QFile>

#include <clocale>
#include <cstdio>
#include <new>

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
        const QString fileName = argc > 2 ? QFile::decodeName(argv[2]) : QString();
        WritePasswordListFile(fileName, State.Passwords,
                              State.IsPasswordAscii ? QStringLiteral("ASCII")
                                                    : QStringLiteral("UTF-8"));
    } else {
        GuiModule().PublishClipboardTextDetached(State.Passwords);
    }
}

void ShowBoxThroughModule(TMessageKind Kind, const QString& Caption, const QString& Text)
{
    GuiModule().ShowMessageBox(Kind, Caption, Text);
}

void ReleaseGui()
{
    if (IsGuiModuleLoaded())
        GuiModule().ReleaseGuiApplication();
}

} // namespace

int RunKestrix(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    // A box shown before the window exists brings up the GUI only then.
    if (HasDisplay())
        SetMessageBoxPresenter(ShowBoxThroughModule);
    TStartupState state;
    bool failed = false;

    try {
        LoadSettings(state.Options);
    } catch (const EKestrixError& error) {
        // The command line is not examined; the window opens with the design values.
        state.Options = TPasswordOptions();
        ShowApplicationErrorBox(error.Message());
        failed = true;
    } catch (const std::bad_alloc&) {
        // A settings file too large for memory is no reason to crash.
        state.Options = TPasswordOptions();
        ShowApplicationErrorBox(ResourceStrings::SOutOfMemory);
        failed = true;
    }

    if (!failed && argc > 1) {
        const TSwitch recognised = ClassifySwitch(QFile::decodeName(argv[1]));
        if (recognised == TSwitch::None)
            return 0;
        try {
            RunSwitch(recognised, argc, argv, state);
            ReleaseGui();
            return 0;
        } catch (const EKestrixError& error) {
            ShowApplicationErrorBox(ComposeCommandLineError(error.TypeName(), error.Message()));
        } catch (const std::bad_alloc&) {
            ShowApplicationErrorBox(ComposeCommandLineError(QStringLiteral("EOutOfMemory"),
                                                            ResourceStrings::SOutOfMemory));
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
