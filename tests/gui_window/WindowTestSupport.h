// What the window tests share: a picture that tells every pixel apart, and a WindowEvents
// that records what the window reports. Used by the Linux and the Windows builds.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "platform/gui/FrameBuffer.h"
#include "platform/gui/PlatformWindow.h"

// Opaque; red follows x, green y, blue both, so that a row or a column out of place, or
// two channels swapped, shows. seed gives other pictures of the same kind.
constexpr std::uint32_t patternPixel(int x, int y, int seed)
{
    const auto red = static_cast<std::uint32_t>((x * 5 + seed * 40) & 0xff);
    const auto green = static_cast<std::uint32_t>((y * 3 + seed * 90) & 0xff);
    const auto blue = static_cast<std::uint32_t>(((x ^ y) + seed * 17) & 0xff);
    return 0xff000000u | (red << 16) | (green << 8) | blue;
}

inline void fillPattern(FrameBuffer& buffer, int seed)
{
    for (CCoord y = 0; y < buffer.height(); ++y) {
        for (CCoord x = 0; x < buffer.width(); ++x) {
            buffer.row(y)[x] = patternPixel(x, y, seed);
        }
    }
}

struct WindowEvent
{
    enum Kind { Down, Up, Moved, Wheel };
    Kind kind = Down;
    CPoint where;
    CButtonState buttons = 0;
    float distance = 0.0f;
    bool operator==(const WindowEvent&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const WindowEvent& e)
{
    static const char* const names[] = {"down", "up", "moved", "wheel"};
    out << names[e.kind] << " (" << e.where.x << ", " << e.where.y << ") buttons 0x" << std::hex << e.buttons
        << std::dec;
    if (e.kind == WindowEvent::Wheel) {
        out << " distance " << e.distance;
    }
    return out;
}

class RecordingEvents final : public WindowEvents
{
public:
    void windowMouseDown(CPoint where, CButtonState buttons) override { add({WindowEvent::Down, where, buttons}); }
    void windowMouseUp(CPoint where, CButtonState buttons) override { add({WindowEvent::Up, where, buttons}); }
    void windowMouseMoved(CPoint where, CButtonState buttons) override { add({WindowEvent::Moved, where, buttons}); }
    void windowWheel(CPoint where, float distance, CButtonState buttons) override
    {
        add({WindowEvent::Wheel, where, buttons, distance});
    }
    void windowTimer() override { ++timers; }
    void windowScaleChanged(double /*factor*/) override {}

    const std::vector<WindowEvent>& recorded() const { return seen; }
    int count(WindowEvent::Kind kind) const
    {
        int n = 0;
        for (const auto& e : seen) {
            n += e.kind == kind ? 1 : 0;
        }
        return n;
    }
    int timerCalls() const { return timers; }
    void clear()
    {
        seen.clear();
        timers = 0;
    }

private:
    void add(const WindowEvent& e) { seen.push_back(e); }
    std::vector<WindowEvent> seen;
    int timers = 0;
};
