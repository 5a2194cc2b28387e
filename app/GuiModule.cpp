/*
 * Gathers the window, message box and clipboard functions into one constant table, which a C-named
 * entry point hands to whoever loads the module.
 */
#include "app/GuiModule.h"

#include "platform/gui/Clipboard.h"
#include "platform/gui/MessageBox.h"
#include "ui/AboutForm.h"
#include "ui/MainForm.h"

#include <QApplication>

namespace {

int RunInteractive(const TStartupState& State)
{
    EnsureGuiApplication();
    int status = 0;
    {
        // Both forms live in this inner block, so they are destroyed before ReleaseGuiApplication
        // is called.
        TFormMain formMain(State.Options, State.Passwords, State.IsPasswordAscii);
        TFormAbout formAbout(&formMain);
        formMain.SetAboutForm(&formAbout);
        formMain.ShowCentered();
        QApplication::exec();
    }
    ReleaseGuiApplication();
    return status;
}

const TGuiModule GModule = {
    ShowGuiMessageBox,
    PublishClipboardTextDetached,
    RunInteractive,
    ReleaseGuiApplication,
};

} // namespace

extern "C" __attribute__((visibility("default"))) const TGuiModule* KestrixGuiModule()
{
    return &GModule;
}
