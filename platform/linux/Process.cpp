// The program's process on Linux: standard error, glibc's threads and allocator, and limits
// probed with mmap.
#include "System.h"

#include "OutOfMemory.h"
#include "ShowState.h"

#include <malloc.h>
#include <pthread.h>
#include <sys/mman.h>

namespace {

constexpr std::size_t mebibyte = 1024 * 1024;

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

void showLastWords(const char *)
{
    // Standard error is where a Linux program's last words are read.
}

std::size_t threadStackSize()
{
    pthread_attr_t defaults;
    std::size_t size = 0;
    if (pthread_getattr_default_np(&defaults) == 0) {
        pthread_attr_getstacksize(&defaults, &size);
        pthread_attr_destroy(&defaults);
    }
    return size > 0 ? size : 8 * mebibyte;
}

bool threadsAreCounted()
{
    return true;
}

void allocateForOneThread()
{
    // Each thread that allocates would otherwise reserve 64 MB of address space for an arena of
    // its own; Qt's helper threads allocate little.
    mallopt(M_ARENA_MAX, 1);
}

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

int startShowCommand()
{
    // An X desktop starts its programs in no particular state.
    return swShowNormal;
}
