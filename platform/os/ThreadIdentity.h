// Which thread is running, cheaply: no system call, no allocation (the system's own thread
// handle; a Windows thread that a host made is not given a POSIX thread record on first use).
#pragma once

#include <cstdint>

// Never 0 for a running thread.
std::uintptr_t currentThreadIdentity();
