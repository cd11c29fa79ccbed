// A plug-in module whose editor is a small stand-in for the toolkit's frame: a 400 x 300
// buffer showing a test picture, in a system window, that marks where each press, release,
// drag and wheel turn landed (so that the picture tells what the window delivered) and
// records the events for the host to ask about (WindowFixtureQueries.h). Built for Linux
// and for Windows, and loaded through its exported entry as a host loads a plug-in.
#include <cstring>
#include <memory>

#include "platform/gui/FrameBuffer.h"
#include "platform/gui/PlatformWindow.h"
#include "platform/os/PluginExport.h"
#include "platform/vst/AEffGUIEditor.h"
#include "platform/vst/AudioEffectX.h"
#include "tests/gui_window/WindowFixtureQueries.h"
#include "tests/gui_window/WindowTestSupport.h"

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;

class StandInFrame final : public WindowEvents
{
public:
    explicit StandInFrame(void* parent) : buffer(kWidth, kHeight)
    {
        fillPattern(buffer, 0);
        window = PlatformWindow::create(parent, buffer, *this);
    }

    bool hasWindow() const { return window != nullptr; }
    PlatformWindow* platformWindow() const { return window.get(); }
    const FrameBuffer& pixels() const { return buffer; }
    const RecordingEvents& received() const { return record; }

    void idle()
    {
        window->pumpEvents();
        flush();
    }

    void windowMouseDown(CPoint where, CButtonState buttons) override
    {
        record.windowMouseDown(where, buttons);
        mark(where, 6, 0xffffffffu);
    }
    void windowMouseUp(CPoint where, CButtonState buttons) override
    {
        record.windowMouseUp(where, buttons);
        mark(where, 6, 0xff000000u);
    }
    void windowMouseMoved(CPoint where, CButtonState buttons) override
    {
        record.windowMouseMoved(where, buttons);
        if (buttons & (kLButton | kMButton | kRButton)) {
            mark(where, 2, 0xff808080u);
        }
    }
    void windowWheel(CPoint where, float distance, CButtonState buttons) override
    {
        record.windowWheel(where, distance, buttons);
        mark(where, 4, distance > 0 ? 0xffff0000u : 0xff0000ffu);
    }
    void windowTimer() override
    {
        record.windowTimer();
        flush();
    }

private:
    void mark(CPoint where, int size, std::uint32_t colour)
    {
        const CRect spot = CRect(where.x - size / 2, where.y - size / 2, where.x + size - size / 2,
                                 where.y + size - size / 2)
                               .intersect(buffer.bounds());
        for (CCoord y = spot.top; y < spot.bottom; ++y) {
            for (CCoord x = spot.left; x < spot.right; ++x) {
                buffer.row(y)[x] = colour;
            }
        }
        dirty = dirty.unite(spot);
    }

    void flush()
    {
        if (!dirty.isEmpty()) {
            window->present(dirty);
            dirty = CRect();
        }
    }

    FrameBuffer buffer;
    RecordingEvents record;
    CRect dirty;
    std::unique_ptr<PlatformWindow> window;
};

class FixtureEditor final : public AEffGUIEditor
{
public:
    explicit FixtureEditor(AudioEffect* effect) : AEffGUIEditor(effect) { rect = ERect{0, 0, kHeight, kWidth}; }
    ~FixtureEditor() override { close(); }

    bool open(void* ptr) override
    {
        AEffGUIEditor::open(ptr);
        auto made = std::make_unique<StandInFrame>(ptr);
        if (!made->hasWindow()) {
            return false;
        }
        standIn = std::move(made);
        return true;
    }
    void close() override
    {
        standIn.reset();
        AEffGUIEditor::close();
    }
    void idle() override
    {
        if (standIn) {
            standIn->idle();
        }
    }

    StandInFrame* frame() const { return standIn.get(); }

private:
    std::unique_ptr<StandInFrame> standIn;
};

class FixtureEffect final : public AudioEffectX
{
public:
    explicit FixtureEffect(audioMasterCallback host) : AudioEffectX(host, 1, 1)
    {
        setUniqueID(fourCharCode("TsWn"));
        editorOfOurs = new FixtureEditor(this); // the base owns it
    }

    VstIntPtr vendorSpecific(VstInt32 query, VstIntPtr value, void* ptr, float) override
    {
        StandInFrame* frame = editorOfOurs->frame();
        if (frame == nullptr) {
            return 0;
        }
        const auto& events = frame->received().recorded();
        switch (query) {
        case kFixtureEvent:
            if (ptr != nullptr && value >= 0 && value < static_cast<VstIntPtr>(events.size())) {
                *static_cast<WindowEvent*>(ptr) = events[static_cast<std::size_t>(value)];
            }
            return static_cast<VstIntPtr>(events.size());
        case kFixturePixels:
            if (ptr == nullptr) {
                return 0;
            }
            std::memcpy(ptr, frame->pixels().data(), static_cast<std::size_t>(kWidth) * kHeight * 4);
            return 1;
        case kFixtureTimerCalls:
            return frame->received().timerCalls();
        case kFixtureWindow:
            return reinterpret_cast<VstIntPtr>(frame->platformWindow()->nativeHandle());
        default:
            return 0;
        }
    }

private:
    FixtureEditor* editorOfOurs;
};

AEffect* createWindowFixture(audioMasterCallback host)
{
    if (host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) {
        return nullptr;
    }
    return (new FixtureEffect(host))->getAeffect();
}

} // namespace

TENSORA_PLUGIN_ENTRY(createWindowFixture)
