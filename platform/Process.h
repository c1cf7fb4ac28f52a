// The program's own process, as the system it runs on gives it: the bodies are in linux/ and
// windows/, one file each. The rules that use them are in OutOfMemory.
#pragma once

#include <cstddef>

// Shows the program's last words where its user sees them besides standard error, which a
// windowed program on Windows does not have: there in a box, on Linux nowhere else.
void showLastWords(const char *text);

// The stack that each new thread reserves.
std::size_t threadStackSize();

// Keeps the allocator from reserving memory for threads that hardly allocate: the program's
// work is on one thread.
void allocateForOneThread();
