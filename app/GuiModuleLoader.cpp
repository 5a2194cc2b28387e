/*
 * Copies the embedded module into an in-memory file, opens it with dlopen and keeps the table that
 * its entry point returns. The first GuiModule() call does this work and later calls reuse the
 * pointer, while a failed step ends the process with status 1.
 */
#include "app/GuiModule.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

// The module's bytes, placed into the executable at build time.
extern "C" const unsigned char kestrix_gui_module_begin[];
extern "C" const unsigned char kestrix_gui_module_end[];

namespace {

const TGuiModule* GLoaded = nullptr;

[[noreturn]] void StopWithoutWindows(const char* Reason)
{
    std::fprintf(stderr, "Kestrix cannot load its windows: %s\n", Reason);
    std::exit(1);
}

// The module is handed to the dynamic loader through an anonymous in-memory
// file, so the executable stays one self-contained file.
const TGuiModule* LoadEmbeddedModule()
{
    const int fd = memfd_create("kestrix-gui", MFD_CLOEXEC);
    if (fd < 0)
        StopWithoutWindows(std::strerror(errno));
    const unsigned char* next = kestrix_gui_module_begin;
    // write may take fewer bytes than offered, so the pointer moves on by the count taken; an
    // interrupted call is repeated from the same place.
    while (next < kestrix_gui_module_end) {
        const ssize_t written = write(fd, next, static_cast<size_t>(kestrix_gui_module_end - next));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            StopWithoutWindows(std::strerror(errno));
        next += written;
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // Only now may the descriptor go: the path given to dlopen names it, and afterwards the
    // mappings keep the memory alive.
    close(fd);
    if (handle == nullptr)
        StopWithoutWindows(dlerror());
    auto entry = reinterpret_cast<const TGuiModule* (*)()>(dlsym(handle, "KestrixGuiModule"));
    if (entry == nullptr)
        StopWithoutWindows(dlerror());
    return entry();
}

} // namespace

const TGuiModule& GuiModule()
{
    if (GLoaded == nullptr)
        GLoaded = LoadEmbeddedModule();
    return *GLoaded;
}

bool IsGuiModuleLoaded()
{
    return GLoaded != nullptr;
}
