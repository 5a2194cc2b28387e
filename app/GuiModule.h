#pragma once

#include "app/Startup.h"
#include "platform/MessageBox.h"

// What the executable asks of its GUI module. The module is loaded only when a
// box, the clipboard or the windows are needed.
struct TGuiModule
{
    void (*ShowMessageBox)(TMessageKind Kind, const QString& Caption, const QString& Text);
    void (*PublishClipboardTextDetached)(const QString& Text);
    int (*RunInteractive)(const TStartupState& State);
    void (*ReleaseGuiApplication)();
};

extern "C" const TGuiModule* KestrixGuiModule();

// Loads the module on first use; stops the program with a message if it cannot.
const TGuiModule& GuiModule();
bool IsGuiModuleLoaded();
