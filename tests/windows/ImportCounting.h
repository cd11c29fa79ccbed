// Counts the calls a loaded Windows module makes to the system's allocators (the C
// library's and the heap, local, global and virtual memory calls) and to the calls that wait
// (critical sections, slim locks, waits on objects and conditions, sleeps), from one watched
// thread. The module's import table is pointed at counting forms of those functions, which
// call the real ones. A lock of a mutex compiled into the module that nobody holds calls
// nothing of the system and so is not seen here; the Linux test counts those.
#pragma once

#include <windows.h>

#include <string>

struct ImportCounts
{
    long allocations = 0;
    long frees = 0;
    long waits = 0;
};

// Redirects module's imports of the watched functions; answers how many import slots it
// redirected (0 when the module imports none of them or its table cannot be read).
int countImportsOf(HMODULE module);

// The names of the functions redirected, for a report.
std::string countedImportNames();

// Calls from the thread that called this are counted (one thread at a time), or none.
void watchThisThread(bool watch);
void resetImportCounts();
ImportCounts importCounts();
