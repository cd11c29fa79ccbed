// Counts what threads being watched allocate, free and lock. WatchedCalls.cpp replaces malloc,
// calloc, realloc, free, the aligned allocators, every form of operator new and delete, and
// pthread_mutex_lock / trylock for the whole process (loaded modules included), so a program
// links it once (tensora_watched_calls) and never into a sanitizer build, whose runtime
// replaces the same.
#pragma once

struct WatchedCalls
{
    long allocations;
    long frees;
    long locks;
};

// Whether the calling thread's calls are counted from now on.
void watchThisThread(bool watched);
// What the watched threads did since the last reset.
WatchedCalls watchedCalls();
void resetWatchedCalls();
