// A plug-in module with a small editor: a frame in the host's window with one control of
// each kind (FixtureLayout.h), drawn from test bitmaps so that it needs no resources. Its
// controls drive its parameters as an instrument's do (automation with begin and end of
// each gesture), and the host may ask what the frame received and holds
// (WindowFixtureQueries.h). Built for Linux and for Windows, and loaded through its
// exported entry as a host loads a plug-in.
#include <cstring>

#include "platform/gui/CControlListener.h"
#include "platform/gui/CFrame.h"
#include "platform/os/PluginExport.h"
#include "platform/vst/AEffGUIEditor.h"
#include "platform/vst/AudioEffectX.h"
#include "tests/gui_window/FixtureLayout.h"
#include "tests/gui_window/WindowFixtureQueries.h"
#include "tests/gui_window/WindowTestSupport.h"

namespace {

// Passes the window's mouse events through a recording frame to the controls and turns their
// changes into automated parameters. The effect keeps the values for its whole life, the editor
// its frame and controls just between open and close, so open reads the values back from the
// effect. A change from the host goes the other way: the effect stores it, then tells the editor.
// The event record is part of the frame, so each open starts it empty.
constexpr int kWidth = 400;
constexpr int kHeight = 300;
constexpr float kInitialValues[kFixtureParameters] = {0.25f, 0.0f, 0.0f, 0.5f, 0.0f};

// Writes down every mouse event its window hands it.
class RecordingFrame final : public CFrame
{
public:
    RecordingFrame(void* parent, AEffGUIEditor* editor) : CFrame(CRect(0, 0, kWidth, kHeight), parent, editor) {}

    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override
    {
        // Recorded first, because where is a reference that CFrame could change; the record keeps
        // its own copy.
        record.windowMouseDown(where, buttons);
        return CFrame::onMouseDown(where, buttons);
    }
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override
    {
        record.windowMouseUp(where, buttons);
        return CFrame::onMouseUp(where, buttons);
    }
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override
    {
        record.windowMouseMoved(where, buttons);
        return CFrame::onMouseMoved(where, buttons);
    }
    bool onWheel(const CPoint& where, float distance, const CButtonState& buttons) override
    {
        record.windowWheel(where, distance, buttons);
        return CFrame::onWheel(where, distance, buttons);
    }

    RecordingEvents record;
};

class FixtureEffect;

class FixtureEditor final : public AEffGUIEditor, public CControlListener
{
public:
    explicit FixtureEditor(FixtureEffect* effect);
    // Closes here, while this object is still a complete listener for the controls that go with
    // the frame.
    ~FixtureEditor() override { close(); }

    bool open(void* ptr) override;
    void close() override;
    void idle() override;

    void valueChanged(CDrawContext* context, CControl* control) override;
    void controlBeginEdit(CControl* control) override;
    void controlEndEdit(CControl* control) override;

    // A value the host set.
    void setParameter(VstInt32 index, float value) override
    {
        // Null is skipped: a value set while the editor is closed stays in the effect, and open
        // hands it to the control.
        if (CControl* control = controls.byParameter(index)) {
            control->setValue(value);
        }
    }

    // The cast holds because open stores nothing but a RecordingFrame in frame; the result is null
    // while closed.
    RecordingFrame* recordingFrame() const { return static_cast<RecordingFrame*>(frame); }

private:
    FixtureEffect* owner;
    FixtureControls controls;
};

class FixtureEffect final : public AudioEffectX
{
public:
    explicit FixtureEffect(audioMasterCallback host) : AudioEffectX(host, 1, kFixtureParameters)
    {
        setUniqueID(fourCharCode("TsWn"));
        std::memcpy(values, kInitialValues, sizeof values);
        ourEditor = new FixtureEditor(this); // the base owns it
    }

    void setParameter(VstInt32 index, float value) override
    {
        if (index >= 0 && index < kFixtureParameters) {
            values[index] = value;
            ourEditor->setParameter(index, value);
        }
    }
    float getParameter(VstInt32 index) override
    {
        return index >= 0 && index < kFixtureParameters ? values[index] : 0.0f;
    }
    void gesture(VstInt32 opcode, VstInt32 index) { callHost(opcode, index); }

    VstIntPtr vendorSpecific(VstInt32 query, VstIntPtr value, void* ptr, float) override
    {
        RecordingFrame* frame = ourEditor->recordingFrame();
        // Without a frame every query answers 0, whatever ptr is.
        if (frame == nullptr) {
            return 0;
        }
        const auto& events = frame->record.recorded();
        switch (query) {
        // The count comes back even when nothing is copied, so a host can ask for it with a null
        // ptr. With 3 events, value 2 copies the last and value 3 copies none; both answer 3.
        case kFixtureEvent:
            if (ptr != nullptr && value >= 0 && value < static_cast<VstIntPtr>(events.size())) {
                *static_cast<WindowEvent*>(ptr) = events[static_cast<std::size_t>(value)];
            }
            return static_cast<VstIntPtr>(events.size());
        case kFixturePixels:
            if (ptr == nullptr) {
                return 0;
            }
            std::memcpy(ptr, frame->getFrameBuffer().data(), static_cast<std::size_t>(kWidth) * kHeight * 4);
            return 1;
        case kFixtureModal:
            return frame->getModalView() != nullptr ? 1 : 0;
        case kFixtureWindow:
            return reinterpret_cast<VstIntPtr>(frame->getPlatformWindow()->nativeHandle());
        default:
            return 0;
        }
    }

private:
    float values[kFixtureParameters];
    FixtureEditor* ourEditor;
};

FixtureEditor::FixtureEditor(FixtureEffect* effect) : AEffGUIEditor(effect), owner(effect)
{
    // ERect goes top, left, bottom, right, so the height comes before the width.
    rect = ERect{0, 0, kHeight, kWidth};
}

bool FixtureEditor::open(void* ptr)
{
    // Opening an editor that is already open would otherwise lose the old frame.
    close();
    AEffGUIEditor::open(ptr);
    auto* made = new RecordingFrame(ptr, this);
    // frame is set after this test, so a failed open leaves it null, and idle and the queries
    // treat the editor as closed.
    if (!made->hasWindow()) {
        delete made;
        return false;
    }
    frame = made;
    controls = buildFixtureLayout(*made, this);
    for (int index = 0; index < kFixtureParameters; ++index) {
        controls.byParameter(index)->setValue(owner->getParameter(index));
    }
    // The display has no parameter of its own, so the loop above misses it.
    controls.display->setValue(controls.knob->getValue());
    return true;
}

void FixtureEditor::close()
{
    // Reset before the frame takes the controls with it, so setParameter is left no pointer to a
    // dead control.
    controls = FixtureControls();
    delete frame;
    frame = nullptr;
    AEffGUIEditor::close();
}

void FixtureEditor::idle()
{
    AEffGUIEditor::idle();
    if (frame != nullptr) {
        frame->idle();
    }
}

// The change itself goes out first, then what it caused: a kick sends parameter 1, then the
// movie's new value as parameter 2.
void FixtureEditor::valueChanged(CDrawContext*, CControl* control)
{
    owner->setParameterAutomated(static_cast<VstInt32>(control->getTag()), control->getValue());
    if (CControl* follower = followFixtureChange(controls, control)) {
        owner->setParameterAutomated(static_cast<VstInt32>(follower->getTag()), follower->getValue());
    }
}

void FixtureEditor::controlBeginEdit(CControl* control)
{
    owner->gesture(audioMasterBeginEdit, static_cast<VstInt32>(control->getTag()));
}

void FixtureEditor::controlEndEdit(CControl* control)
{
    owner->gesture(audioMasterEndEdit, static_cast<VstInt32>(control->getTag()));
}

AEffect* createWindowFixture(audioMasterCallback host)
{
    // No effect exists yet, hence the null first argument; a host that answers version 0 gets no
    // plug-in.
    if (host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) {
        return nullptr;
    }
    return (new FixtureEffect(host))->getAeffect();
}

} // namespace

TENSORA_PLUGIN_ENTRY(createWindowFixture)
