// The editor window through the dispatcher, as a Linux host drives it: a plug-in module
// loaded through its entry, effEditGetRect, effEditOpen with a top-level window's id,
// effEditIdle, effEditClose, and the pointer moved by XTest. What the module's frame holds
// after a gesture is compared with a frame of the test's own, with the same controls, that
// gets the same events directly. Runs on a private Xvfb.
//
// With TENSORA_EDITOR_IMAGE set, the scripted gesture also writes the frame buffer it left
// there (raw 0xAARRGGBB words, rows from the top), for the comparison with the Windows build.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gui/CFrame.h"
#include "tests/gui_window/EditorScript.h"
#include "tests/gui_window/FixtureLayout.h"
#include "tests/gui_window/WindowFixtureQueries.h"
#include "tests/support/X11TestHost.h"
#include "tools/vsthost/PluginModule.h"

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;
// Where the host's window is put on the screen. The pointer is moved in screen coordinates, so
// play adds these to each position in the editor.
constexpr int kHostX = 30;
constexpr int kHostY = 50;

struct HostCall
{
    VstInt32 opcode;
    VstInt32 index;
    float value;
};
// Global because the callback is a plain function that gets no pointer to the test. SetUp empties
// it, so each test sees its own calls, in the order they were made.
std::vector<HostCall> hostCalls;

// Answers the version question with 2400, which stands for VST 2.4, without recording it.
// Everything else is recorded and answered with 0.
VstIntPtr VSTCALLBACK hostCallback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float opt)
{
    if (opcode == audioMasterVersion) {
        return 2400;
    }
    hostCalls.push_back({opcode, index, opt});
    return 0;
}

std::vector<float> automated(VstInt32 index)
{
    std::vector<float> values;
    for (const HostCall& call : hostCalls) {
        if (call.opcode == audioMasterAutomate && call.index == index) {
            values.push_back(call.value);
        }
    }
    return values;
}

// Counts the calls with this opcode for one parameter, so that the begins of an edit can be
// weighed against its ends.
int gestureCalls(VstInt32 opcode, VstInt32 index)
{
    return static_cast<int>(std::count_if(hostCalls.begin(), hostCalls.end(), [&](const HostCall& call) {
        return call.opcode == opcode && call.index == index;
    }));
}

// The fixture's controls in a frame without a window, fed the events directly.
class ReferenceEditor : public CControlListener
{
public:
    ReferenceEditor() : frame(CRect(0, 0, kWidth, kHeight), nullptr, nullptr)
    {
        controls = buildFixtureLayout(frame, this);
        frame.drawDirty();
    }
    // The control that followFixtureChange returns is dropped: there is no host here to tell about
    // a second changed parameter.
    void valueChanged(CDrawContext*, CControl* control) override { followFixtureChange(controls, control); }

    // Draws once, after the last event, so the picture depends on the state the controls end in
    // and not on how the events were spread over idle calls.
    void receive(const std::vector<WindowEvent>& events)
    {
        for (WindowEvent e : events) {
            switch (e.kind) {
            case WindowEvent::Down: frame.onMouseDown(e.where, e.buttons); break;
            case WindowEvent::Up: frame.onMouseUp(e.where, e.buttons); break;
            case WindowEvent::Moved: frame.onMouseMoved(e.where, e.buttons); break;
            case WindowEvent::Wheel: frame.onWheel(e.where, e.distance, e.buttons); break;
            }
        }
        frame.drawDirty();
    }

    CFrame frame;
    FixtureControls controls;
};

int sentinelCalls = 0;
// Stands for an error handler the host has installed. Tests check that it is never called and that
// it is still the installed one after the editor has closed.
int sentinelHandler(Display*, XErrorEvent*)
{
    ++sentinelCalls;
    return 0;
}

class EditorThroughTheDispatcher : public ::testing::Test
{
protected:
    // The order matters. The sentinel is installed before the module loads, so that a handler the
    // module leaves behind shows up against it. The descriptors are counted last, when the X
    // connection, the module and the host's window exist, so that a later difference comes from
    // opening and closing the editor.
    void SetUp() override
    {
        sentinelCalls = 0;
        hostCalls.clear();
        previousHandler = XSetErrorHandler(sentinelHandler);
        host = std::make_unique<X11TestHost>();
        ASSERT_NE(host->display(), nullptr) << "no X server (run under tests/support/with-xvfb.sh)";
        std::string error;
        module = PluginModule::load(WINDOW_FIXTURE_PATH, hostCallback, error);
        ASSERT_NE(module, nullptr) << error;
        hostWindow = host->makeWindow(kHostX, kHostY, kWidth, kHeight);
        descriptorsBefore = openDescriptors();
    }

    // The module goes first, while the test host and its connection still exist; the previous
    // error handler comes back last, after both.
    void TearDown() override
    {
        module.reset();
        host.reset();
        XSetErrorHandler(previousHandler);
    }

    // The window's id itself travels in the pointer argument, not the address of a variable
    // holding it.
    bool open() { return module->dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(hostWindow)) == 1; }
    void idle() { module->dispatch(effEditIdle); }
    void close() { module->dispatch(effEditClose); }

    float parameter(VstInt32 index) const { return module->effect()->getParameter(module->effect(), index); }

    // The fixture module answers questions of the test's own through effVendorSpecific, with the
    // index choosing the question. Here the window's id comes back as the result; frameBuffer and
    // received pass a pointer to be filled instead.
    Window editorWindow() const { return static_cast<Window>(module->dispatch(effVendorSpecific, kFixtureWindow)); }

    std::vector<std::uint32_t> frameBuffer() const
    {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
        EXPECT_EQ(module->dispatch(effVendorSpecific, kFixturePixels, 0, pixels.data()), 1);
        return pixels;
    }

    // Asks twice through the same index: without a pointer for the number of events, then with a
    // position and a pointer for each event.
    std::vector<WindowEvent> received() const
    {
        std::vector<WindowEvent> events;
        const auto count = module->dispatch(effVendorSpecific, kFixtureEvent);
        for (VstIntPtr i = 0; i < count; ++i) {
            WindowEvent e;
            module->dispatch(effVendorSpecific, kFixtureEvent, i, &e);
            events.push_back(e);
        }
        return events;
    }

    // Idles as a host does until the screen shows the frame buffer.
    bool screenShowsFrameBuffer()
    {
        return idleUntil(
            [&] {
                // Read again on every try, since an idle call in between may have redrawn the
                // buffer.
                const auto pixels = frameBuffer();
                return host->differingPixels(editorWindow(), pixels.data(), kWidth, kHeight,
                                             CRect(0, 0, kWidth, kHeight)) == 0;
            },
            [&] { idle(); });
    }

    // Sends key events only for the modifiers that differ from those already down. With Shift held
    // and Control asked for, Shift is released and then Control is pressed; asking for 0 releases
    // whatever is held. Button bits in keys are masked off and play no part.
    void holdModifiers(CButtonState keys)
    {
        const struct
        {
            CButtonState bit;
            KeySym key;
        } modifiers[] = {{kShift, XK_Shift_L}, {kControl, XK_Control_L}, {kAlt, XK_Alt_L}};
        for (const auto& m : modifiers) {
            if ((keys & m.bit) != (heldModifiers & m.bit)) {
                host->key(m.key, (keys & m.bit) != 0);
            }
        }
        heldModifiers = keys & (kShift | kControl | kAlt);
    }

    // X numbers the buttons 1 left, 2 middle and 3 right; a value with neither the left nor the
    // middle bit counts as right.
    static unsigned int buttonNumber(CButtonState keys)
    {
        return (keys & kLButton) ? 1 : (keys & kMButton) ? 2 : 3;
    }

    // Only injects the input. Nothing here idles the editor, so the caller has to do that
    // afterwards before it looks for the events.
    void play(const std::vector<ScriptStep>& steps)
    {
        for (const ScriptStep& step : steps) {
            // A fake move to where the pointer is makes a motion event of its own.
            if (!(step.where == pointer)) {
                host->moveTo(kHostX + step.where.x, kHostY + step.where.y);
                pointer = step.where;
            }
            switch (step.kind) {
            case ScriptStep::Press:
                holdModifiers(step.keys);
                host->button(buttonNumber(step.keys), true);
                break;
            case ScriptStep::Move:
                break;
            case ScriptStep::Release:
                // The button goes up before the modifiers do, so the release event still carries
                // them, as expectedEditorEvents has it for the click with Control.
                host->button(buttonNumber(step.keys), false);
                holdModifiers(0);
                break;
            case ScriptStep::Wheel:
                holdModifiers(step.keys);
                // X reports a wheel notch as a press and release of button 4 (away from the user)
                // or 5 (towards the user). Only the sign of notches is used, so a step is one
                // notch.
                host->button(step.notches > 0 ? 4 : 5, true);
                host->button(step.notches > 0 ? 4 : 5, false);
                holdModifiers(0);
                break;
            }
        }
    }

    XErrorHandler previousHandler = nullptr;
    std::unique_ptr<X11TestHost> host;
    std::unique_ptr<PluginModule> module;
    Window hostWindow = 0;
    int descriptorsBefore = 0;
    CButtonState heldModifiers = 0;
    // Far from any script position, so that the first step always moves the pointer.
    CPoint pointer{-1000, -1000};
};

// The host passes the address of a pointer, which the plug-in sets to a rectangle of its own.
// Asking must not create a window, hence the check for children.
TEST_F(EditorThroughTheDispatcher, TheRectangleIsKnownBeforeTheWindowOpens)
{
    ERect* rect = nullptr;
    ASSERT_EQ(module->dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, kHeight);
    EXPECT_EQ(rect->right, kWidth);
    EXPECT_TRUE(host->childrenOf(hostWindow).empty());
}

TEST_F(EditorThroughTheDispatcher, AScriptedGestureReachesTheControlsAndTheScreenShowsThem)
{
    ASSERT_TRUE(open());
    ASSERT_EQ(host->childrenOf(hostWindow), std::vector<Window>{editorWindow()});
    EXPECT_TRUE(screenShowsFrameBuffer());

    play(editorScript());
    const auto expected = expectedEditorEvents();
    // Waits for the number of events and not for the right ones, so that a wrong event shows in
    // the comparison below instead of as a wait that ran out.
    EXPECT_TRUE(idleUntil([&] { return withoutHovering(received()).size() >= expected.size(); }, [&] { idle(); }));
    EXPECT_EQ(withoutHovering(received()), expected);
    EXPECT_TRUE(screenShowsFrameBuffer());

    // The controls did what the same events do to a frame of our own.
    ReferenceEditor reference;
    reference.receive(expected);
    for (int index = 0; index < kFixtureParameters; ++index) {
        // Exact equality is meant: the same controls given the same events must arrive at the same
        // float.
        EXPECT_EQ(parameter(index), reference.controls.byParameter(index)->getValue()) << "parameter " << index;
    }
    const auto pixels = frameBuffer();
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), reference.frame.getFrameBuffer().data()))
        << "the frame buffer is not the one the same events draw";

    // And that is what a musician expects of them.
    EXPECT_GT(parameter(kKnobParameter), 0.25f) << "dragged up";
    EXPECT_GE(gestureCalls(audioMasterBeginEdit, kKnobParameter), 1);
    EXPECT_EQ(gestureCalls(audioMasterBeginEdit, kKnobParameter), gestureCalls(audioMasterEndEdit, kKnobParameter));
    // One click gives 1 on the press and 0 on the release. Only the 1 steps the movie bitmap,
    // which therefore stands at 0.25 and not 0.5.
    EXPECT_EQ(automated(kKickParameter), (std::vector<float>{1.0f, 0.0f}));
    EXPECT_EQ(parameter(kMovieParameter), 0.25f);
    EXPECT_LT(parameter(kSliderParameter), 0.5f) << "a click low on the track";
    EXPECT_EQ(parameter(kSplashParameter), 1.0f);
    EXPECT_EQ(module->dispatch(effVendorSpecific, kFixtureModal), 1);

    if (const char* path = std::getenv("TENSORA_EDITOR_IMAGE")) {
        std::FILE* file = std::fopen(path, "wb");
        ASSERT_NE(file, nullptr) << path;
        EXPECT_EQ(std::fwrite(pixels.data(), 4, pixels.size(), file), pixels.size());
        std::fclose(file);
    }

    close();
    EXPECT_TRUE(host->childrenOf(hostWindow).empty());
    EXPECT_EQ(openDescriptors(), descriptorsBefore);
}

// A single idle has to both draw the value and bring it to the screen, so the screen is compared
// directly instead of through the polling screenShowsFrameBuffer. The old picture must differ
// inside the knob's rectangle and the new one must match everywhere.
TEST_F(EditorThroughTheDispatcher, AValueTheHostSetsIsOnScreenAfterTheNextIdle)
{
    ASSERT_TRUE(open());
    ASSERT_TRUE(screenShowsFrameBuffer());
    const auto before = frameBuffer();
    module->effect()->setParameter(module->effect(), kKnobParameter, 1.0f);
    idle();
    const auto after = frameBuffer();
    EXPECT_GT(host->differingPixels(editorWindow(), before.data(), kWidth, kHeight, CRect(47, 25, 75, 53)), 0);
    EXPECT_EQ(host->differingPixels(editorWindow(), after.data(), kWidth, kHeight, CRect(0, 0, kWidth, kHeight)), 0);
    close();
}

// Hosts close and open again at once, with no idle call in between, and often.
TEST_F(EditorThroughTheDispatcher, OpenAndCloseAgainAndAgainLeaveNothing)
{
    for (int cycle = 0; cycle < 100; ++cycle) {
        ASSERT_TRUE(open()) << "cycle " << cycle;
        // Cycles 0, 3, 6 and so on idle once while open; the others close an editor that has never
        // been idled.
        if (cycle % 3 == 0) {
            idle();
        }
        close();
    }
    EXPECT_TRUE(host->childrenOf(hostWindow).empty());
    EXPECT_EQ(openDescriptors(), descriptorsBefore);

    ASSERT_TRUE(open());
    EXPECT_TRUE(screenShowsFrameBuffer());
    close();
    EXPECT_TRUE(host->childrenOf(hostWindow).empty());
    EXPECT_EQ(sentinelCalls, 0);
    // XSetErrorHandler returns the handler it replaces, so setting the sentinel again tells
    // whether it was still installed.
    EXPECT_EQ(XSetErrorHandler(sentinelHandler), sentinelHandler);
}

TEST_F(EditorThroughTheDispatcher, AHostThatDestroysItsWindowBeforeClosingTheEditorKeepsRunning)
{
    ASSERT_TRUE(open());
    idle();
    // Destroying a window destroys its children too, so the editor's own window goes with it. The
    // XSync makes sure the server has done this before the editor idles and closes on a window
    // that no longer exists.
    XDestroyWindow(host->display(), hostWindow);
    XSync(host->display(), False);
    idle();
    close();
    // Closing twice, or idling a closed editor, is harmless too.
    close();
    idle();
    EXPECT_EQ(openDescriptors(), descriptorsBefore);
    EXPECT_EQ(sentinelCalls, 0);
    EXPECT_EQ(XSetErrorHandler(sentinelHandler), sentinelHandler);
}

TEST_F(EditorThroughTheDispatcher, AnEditorCannotOpenInAWindowThatIsNotThere)
{
    EXPECT_EQ(module->dispatch(effEditOpen, 0, 0, nullptr), 0);
    // An id that names no window makes the server answer with an X error. The open must report 0
    // without that error reaching the host's handler, and idling or closing afterwards must do no
    // harm.
    EXPECT_EQ(module->dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(0x7ffffff0)), 0);
    idle();
    close();
    EXPECT_EQ(openDescriptors(), descriptorsBefore);
    EXPECT_EQ(sentinelCalls, 0);
}

} // namespace
