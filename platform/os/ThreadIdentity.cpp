#include "platform/os/ThreadIdentity.h"

#if defined(_WIN32)
#include <windows.h>

std::uintptr_t currentThreadIdentity()
{
    return static_cast<std::uintptr_t>(GetCurrentThreadId());
}
#else
#include <pthread.h>

std::uintptr_t currentThreadIdentity()
{
    return static_cast<std::uintptr_t>(pthread_self());
}
#endif
