#include "app/GuiModuleLoader.h"

#include "common/MyConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

namespace {

const TGuiModule* GLoaded = nullptr;

// Beside the executable's folder as the install lays it out; the build tree
// has the same layout.
QString GuiModulePath()
{
    return QDir::cleanPath(QFileInfo(GetExecutablePath()).path() +
                           QStringLiteral("/" KESTRIX_GUI_MODULE_PATH));
}

[[noreturn]] void StopWithoutWindows(const QString& Path, const char* Reason)
{
    const QByteArray File = QFile::encodeName(Path);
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
    const QString path = GuiModulePath();
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        StopWithoutWindows(path, dlerror());
    auto* entry = reinterpret_cast<const TGuiModule* (*)()>(dlsym(handle, "KestrixGuiModule"));
    if (entry == nullptr)
        StopWithoutWindows(path, dlerror());
    return entry();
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
