#include "OutOfMemory.h"

#include "ProgramName.h"

#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

#ifdef Q_OS_UNIX
#include <pthread.h>
#include <sys/mman.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

constexpr std::size_t mebibyte = 1024 * 1024;

std::terminate_handler previousTerminate = nullptr;

// An exception that escapes everything ends the program here; a std::bad_alloc is memory
// running out where the new handler is not asked, as in Qt's own containers.
[[noreturn]] void onTerminate()
{
    if (const std::exception_ptr escaped = std::current_exception()) {
        try {
            std::rethrow_exception(escaped);
        } catch (const std::bad_alloc &) {
            exitOutOfMemory();
        } catch (...) {
        }
    }
    previousTerminate();
    std::abort();
}

std::size_t threadStackSize()
{
#ifdef __GLIBC__
    pthread_attr_t defaults;
    std::size_t size = 0;
    if (pthread_getattr_default_np(&defaults) == 0) {
        pthread_attr_getstacksize(&defaults, &size);
        pthread_attr_destroy(&defaults);
    }
    if (size > 0)
        return size;
#endif
    return 8 * mebibyte;
}

} // namespace

void exitOutOfMemory()
{
    // Written without formatting, which could itself need memory.
    std::fputs(programName, stderr);
    std::fputs(": out of memory\n", stderr);
    std::_Exit(EXIT_FAILURE);
}

void exitOnFailedAllocation()
{
    std::set_new_handler(exitOutOfMemory);
    if (std::get_terminate() != onTerminate)
        previousTerminate = std::set_terminate(onTerminate);
#ifdef __GLIBC__
    // Each thread that allocates would otherwise reserve 64 MB of address space for an arena of
    // its own; Qt's helper threads allocate little, and the program's work is on one thread.
    mallopt(M_ARENA_MAX, 1);
#endif
}

#ifdef __ELF__
namespace {

void exitOnFailedAllocationFromTheStart(int, char **, char **)
{
    exitOnFailedAllocation();
}

// Qt's libraries allocate while they are loaded, before main, and throw where they cannot. The
// executable's pre-initialisers run before any library's own start-up code.
[[gnu::used, gnu::section(".preinit_array")]] void (
        *const exitOnFailedAllocationBeforeTheLibrariesStart)(int, char **, char **) =
    exitOnFailedAllocationFromTheStart;

} // namespace
#endif

// Each budget is about twice what was measured: 7 MB besides the stack to start Qt, and for
// the windows 5 MB, and 6 MB for every unit of the ratio's square.
std::size_t addressSpaceToStartQt()
{
    return 16 * mebibyte + threadStackSize();
}

std::size_t addressSpaceForTheWindows(qreal devicePixelRatio)
{
    const std::size_t shown = std::size_t(16 * mebibyte * devicePixelRatio * devicePixelRatio);
    // The D-Bus connection's thread and a painting helper for each core.
    const std::size_t threads = 1 + std::size_t(QThread::idealThreadCount());
    return 16 * mebibyte + shown + threads * threadStackSize();
}

bool addressSpaceAvailable(std::size_t bytes)
{
#ifdef Q_OS_UNIX
    // Reserved without access, the probe takes address space but no memory.
    void *probe =
        mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (probe == MAP_FAILED)
        return false;
    munmap(probe, bytes);
#else
    Q_UNUSED(bytes);
#endif
    return true;
}
