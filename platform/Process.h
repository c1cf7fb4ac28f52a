// The program's own process, as the system it runs on gives it: the bodies are in linux/ and
// windows/, one file each. The rules that use them are in OutOfMemory.
#pragma once

#include <cstddef>

// Says the program's name and the text where the user sees it, and ends the process with exit
// code 1. Written without formatting, which could itself need memory.
[[noreturn]] void exitSaying(const char *text);

// The stack that each new thread reserves.
std::size_t threadStackSize();

// Keeps the allocator from reserving memory for threads that hardly allocate: the program's
// work is on one thread.
void allocateForOneThread();
