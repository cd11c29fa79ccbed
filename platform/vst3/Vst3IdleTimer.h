// A timer of the plug-in's own for the VST3 view where the host offers no run loop (Windows):
// a system timer of the user-interface thread that calls the handler's onTimer from the host's
// message loop while the view is open.
#pragma once

#include <cstdint>

#include "platform/vst3/Vst3Abi.h"

// The timer's id, 0 when none could be made (or on systems without one).
std::uintptr_t startIdleTimer(vst3::ITimerHandler* handler, std::uint32_t periodMs);
// After this the handler is not called again, even for a tick already queued. 0 is no timer.
void stopIdleTimer(std::uintptr_t id);
