#include "OutOfMemory.h"

#include "ProgramName.h"

#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <future>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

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
// the windows 5 MB, and 6 MB for every unit of the ratio's square; of that, 3 MB and 1 MB for
// every unit of the ratio's square are data besides the threads' stacks.
std::size_t addressSpaceToStartQt()
{
    return 16 * mebibyte + threadStackSize();
}

std::size_t addressSpaceForTheWindows(qreal devicePixelRatio)
{
    const std::size_t shown = std::size_t(16 * mebibyte * devicePixelRatio * devicePixelRatio);
    // All of Qt's threads but the X connection's, which started with Qt.
    const std::size_t threads = std::size_t(threadsForQt() - 1);
    return 16 * mebibyte + shown + threads * threadStackSize();
}

std::size_t dataForTheWindows(qreal devicePixelRatio)
{
    return std::size_t(6 * mebibyte + 2 * mebibyte * devicePixelRatio * devicePixelRatio);
}

#ifdef Q_OS_UNIX
namespace {

// Whether this many bytes can be mapped with this protection. Never touched and reserving no
// swap, the probe takes no memory.
bool canMap(std::size_t bytes, int protection)
{
    void *probe =
        mmap(nullptr, bytes, protection, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (probe == MAP_FAILED)
        return false;
    munmap(probe, bytes);
    return true;
}

} // namespace

bool addressSpaceAvailable(std::size_t bytes)
{
    // Without access, the probe takes address space alone.
    return canMap(bytes, PROT_NONE);
}

bool dataAvailable(std::size_t bytes)
{
    // Writable and private, the probe counts as data too.
    return canMap(bytes, PROT_READ | PROT_WRITE);
}
#else
bool addressSpaceAvailable(std::size_t)
{
    return true;
}

bool dataAvailable(std::size_t)
{
    return true;
}
#endif

int threadsForQt()
{
    return 2 + QThread::idealThreadCount();
}

bool threadsCanStart(int count)
{
    // Each thread waits for the others to have started, so that all of them run at once, as
    // they count against the user's limit on processes together.
    std::promise<void> allStarted;
    const std::shared_future<void> started = allStarted.get_future().share();
    std::vector<std::thread> threads;
    bool canStart = true;
    try {
        for (int i = 0; i < count; ++i)
            threads.emplace_back([started] { started.wait(); });
    } catch (const std::system_error &) {
        canStart = false;
    }
    allStarted.set_value();
    for (std::thread &thread : threads)
        thread.join();
    return canStart;
}

void exitWithoutThreads()
{
    std::fputs(programName, stderr);
    std::fputs(": cannot start the threads it needs: the limit on the user's processes or on "
               "memory is reached\n",
               stderr);
    std::_Exit(EXIT_FAILURE);
}
