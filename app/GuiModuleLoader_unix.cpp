// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/GuiModuleLoader.h"

#include "app/InstalledFiles.h"

#include <QByteArray>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

namespace {

const TGuiModule* GLoaded = nullptr;

[[noreturn]] void StopWithoutWindows(const QByteArray& File, const char* Reason)
{
    // The loader's own text often starts with the file name; it is said once.
    QByteArray Why(Reason != nullptr ? Reason : "unknown error");
    if (Why.startsWith(File + ": "))
        Why.remove(0, File.size() + 2);
    std::fprintf(stderr, "Kestrix cannot load its windows from %s: %s\n", File.constData(),
                 Why.constData());
    std::exit(1);
}

const TGuiModule* LoadGuiModule()
{
    const QByteArray Path = InstalledFilePath(KESTRIX_GUI_MODULE_PATH);
    // The module is linked to bind its own references when it is loaded
    // (-z now): one it cannot resolve fails here, with the reason. The
    // libraries it brings bind as they were built, as for any program that
    // links them: Qt's at once, the others (X11, fontconfig, EGL...) at each
    // function's first call, not all of their functions now.
    void* Handle = dlopen(Path.constData(), RTLD_LAZY | RTLD_LOCAL);
    if (Handle == nullptr)
        StopWithoutWindows(Path, dlerror());
    auto* Entry = reinterpret_cast<const TGuiModule* (*)()>(dlsym(Handle, "KestrixGuiModule"));
    if (Entry == nullptr)
        StopWithoutWindows(Path, dlerror());
    return Entry();
}

} // namespace

const TGuiModule& GuiModule()
{
    if (GLoaded == nullptr)
        GLoaded = LoadGuiModule();
    return *GLoaded;
}

bool IsGuiModuleLoaded()
{
    return GLoaded != nullptr;
}
