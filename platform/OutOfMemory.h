// What the program does when memory runs out: it ends at once, with exit code 1 and one line
// on standard error. Qt does not survive a failed allocation: it crashes, or waits for good
// for a thread that could not be started.
#pragma once

#include <cstddef>

// Says that memory ran out and ends the process with exit code 1.
[[noreturn]] void ExitOutOfMemory();

// From here on, an allocation that fails, in the program or in Qt, ends the program so.
void ExitOnFailedAllocation();

// The address space the program needs once it has started: Qt's plugins and fonts, the heap,
// the windows' backing stores and the decoded pictures, and the stacks of Qt's threads.
std::size_t AddressSpaceNeededAfterStart();

// Whether the process may still map this many bytes under its address-space limit.
bool AddressSpaceAvailable(std::size_t bytes);
