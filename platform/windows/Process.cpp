// The program's process on Windows: a message box for what it must say, as a windowed program
// has no console, limits probed with VirtualAlloc, and the mutex that says it is running.
#include "System.h"

#include "OutOfMemory.h"

#include <windows.h>

namespace {

// Whether this many bytes can be had: reserved as address space, or committed as well, which
// counts against the system's commit limit and a job's limit on memory. Never touched, the
// probe takes no memory.
bool canAllocate(std::size_t bytes, DWORD allocation)
{
    void *probe = VirtualAlloc(nullptr, bytes, allocation, PAGE_READWRITE);
    if (!probe)
        return false;
    VirtualFree(probe, 0, MEM_RELEASE);
    return true;
}

// Qt's static objects allocate while they are made, before main. Constructors of priority 101
// run before every one of the default priority, in this executable of static libraries.
[[gnu::constructor(101)]] void exitOnFailedAllocationBeforeQtStarts()
{
    exitOnFailedAllocation();
}

// While the program runs, it holds a mutex named after it in the namespace of every session:
// its installer and uninstaller look for it, as Windows keeps the files of a running program
// from being replaced or removed. Windows lets it go as the process ends, however it ends.
[[gnu::constructor]] void holdRunningMutex()
{
    CreateMutexW(nullptr, false, L"Global\\" MORVALEN_APPLICATION_ID);
}

} // namespace

void showLastWords(const char *text)
{
    // The system shows the box from memory of its own.
    MessageBoxA(nullptr, text, "Morvalen", MB_OK | MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND);
}

std::size_t threadStackSize()
{
    // What the executable's header reserves for each thread, 2 MB as MinGW links it.
    const auto *image = reinterpret_cast<const BYTE *>(GetModuleHandleW(nullptr));
    const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(image);
    const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS *>(image + dos->e_lfanew);
    return std::size_t(nt->OptionalHeader.SizeOfStackReserve);
}

bool threadsAreCounted()
{
    return false;
}

void allocateForOneThread()
{
    // Windows' heap serves every thread from one heap already.
}

bool addressSpaceAvailable(std::size_t bytes)
{
    return canAllocate(bytes, MEM_RESERVE);
}

bool dataAvailable(std::size_t bytes)
{
    return canAllocate(bytes, MEM_RESERVE | MEM_COMMIT);
}

int startShowCommand()
{
    STARTUPINFOW startUp{};
    startUp.cb = sizeof startUp;
    GetStartupInfoW(&startUp);
    return (startUp.dwFlags & STARTF_USESHOWWINDOW) ? startUp.wShowWindow : SW_SHOWNORMAL;
}
