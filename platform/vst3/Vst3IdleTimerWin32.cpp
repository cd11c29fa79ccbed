#include "platform/vst3/Vst3IdleTimer.h"

#include <windows.h>

#include <mutex>
#include <utility>
#include <vector>

namespace {

// The running timers by id: a tick that was queued before its timer stopped finds nothing.
std::mutex registryLock;
std::vector<std::pair<UINT_PTR, vst3::ITimerHandler*>>& registry()
{
    static std::vector<std::pair<UINT_PTR, vst3::ITimerHandler*>> timers;
    return timers;
}

void CALLBACK tick(HWND, UINT, UINT_PTR id, DWORD)
{
    vst3::ITimerHandler* handler = nullptr;
    {
        const std::lock_guard<std::mutex> lock(registryLock);
        for (const auto& [running, to] : registry()) {
            if (running == id) {
                handler = to;
            }
        }
    }
    // Stopped only on this thread, so the handler lives while it runs.
    if (handler != nullptr) {
        handler->onTimer();
    }
}

} // namespace

std::uintptr_t startIdleTimer(vst3::ITimerHandler* handler, std::uint32_t periodMs)
{
    // A timer of the thread (no window): its ticks reach tick() through the host's loop.
    const UINT_PTR id = SetTimer(nullptr, 0, periodMs, tick);
    if (id == 0) {
        return 0;
    }
    const std::lock_guard<std::mutex> lock(registryLock);
    registry().emplace_back(id, handler);
    return id;
}

void stopIdleTimer(std::uintptr_t id)
{
    if (id == 0) {
        return;
    }
    KillTimer(nullptr, id);
    const std::lock_guard<std::mutex> lock(registryLock);
    auto& timers = registry();
    for (auto at = timers.begin(); at != timers.end(); ++at) {
        if (at->first == id) {
            timers.erase(at);
            break;
        }
    }
}
