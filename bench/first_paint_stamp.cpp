// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Preloaded into a program by bench_gui_startup.sh: at the first flush of a
// window's backing store (the first paint that reaches the screen) it writes
// to the file KESTRIX_BENCH_STAMP the microseconds since KESTRIX_BENCH_EXEC_US
// (CLOCK_REALTIME, taken just before the exec) and the CPU time of the process
// so far, and ends the process there when KESTRIX_BENCH_EXIT is set. The
// program itself is not changed for the bench.

#include <QBackingStore>
#include <QPoint>
#include <QRegion>
#include <QWindow>

#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

bool GStamped = false;

void Stamp()
{
    timespec Now{};
    clock_gettime(CLOCK_REALTIME, &Now);
    timespec Cpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &Cpu);
    const char* Start = std::getenv("KESTRIX_BENCH_EXEC_US");
    const char* Path = std::getenv("KESTRIX_BENCH_STAMP");
    if (Start == nullptr || Path == nullptr)
        return;
    const long long Elapsed =
        static_cast<long long>(Now.tv_sec) * 1000000LL + Now.tv_nsec / 1000 - std::atoll(Start);
    if (FILE* File = std::fopen(Path, "w")) {
        std::fprintf(File, "%lld %lld\n", Elapsed,
                     static_cast<long long>(Cpu.tv_sec) * 1000000LL + Cpu.tv_nsec / 1000);
        std::fclose(File);
    }
    if (std::getenv("KESTRIX_BENCH_EXIT") != nullptr)
        _exit(0);
}

} // namespace

// Qt Widgets reaches this through the dynamic linker, so the preloaded
// definition comes first; the real one is the next in line.
void QBackingStore::flush(const QRegion& Region, QWindow* Window, const QPoint& Offset)
{
    using TFlush = void (*)(QBackingStore*, const QRegion&, QWindow*, const QPoint&);
    static const auto Real = reinterpret_cast<TFlush>(
        dlsym(RTLD_NEXT, "_ZN13QBackingStore5flushERK7QRegionP7QWindowRK6QPoint"));
    if (!GStamped) {
        GStamped = true;
        Stamp();
    }
    Real(this, Region, Window, Offset);
}
