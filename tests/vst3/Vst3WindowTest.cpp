// The instrument's window as the VST3 plug view, in a real X11 window of the test's own: made
// by the controller, attached with the frame's run loop, idled on its timer, clicked with
// XTest (the clicks reach the component handler), removed, and nothing left behind. Runs on a
// private Xvfb (tests/support/with-xvfb.sh).
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <algorithm>

#include "editor/EditorLayout.h"
#include "tests/support/X11TestHost.h"
#include "tests/vst3/Vst3Host.h"

namespace {

using namespace vst3test;

constexpr int kHostX = 70;
constexpr int kHostY = 30;

class Vst3Window : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (x11.display() == nullptr) {
            GTEST_SKIP() << "no X server";
        }
        ASSERT_TRUE(v.ok());
        parent = x11.makeWindow(kHostX, kHostY, 400, 300);
    }

    std::size_t children()
    {
        XSync(x11.display(), False);
        return x11.childrenOf(parent).size();
    }

    X11TestHost x11;
    Instance v;
    Frame frame;
    Window parent = 0;
};

TEST_F(Vst3Window, AttachesInItsParentOnTheRunLoopAndLeavesNothingBehind)
{
    EXPECT_EQ(v.controller->createView("other"), nullptr);
    const int descriptors = openDescriptors();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        IPlugView* view = v.controller->createView("editor");
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);
        EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeHWND), kResultFalse);
        ViewRect size{};
        ASSERT_EQ(view->getSize(&size), kResultOk);
        EXPECT_EQ(size.right - size.left, 400);
        EXPECT_EQ(size.bottom - size.top, 300);
        EXPECT_EQ(view->canResize(), kResultFalse);
        ASSERT_EQ(view->setFrame(&frame), kResultOk);
        ASSERT_EQ(view->attached(reinterpret_cast<void*>(parent), kPlatformTypeX11EmbedWindowID), kResultOk);
        EXPECT_EQ(children(), 1u);
        ASSERT_EQ(frame.timers.size(), 1u);
        EXPECT_LE(frame.timers.begin()->second, 50u);
        frame.runTimers();
        EXPECT_EQ(view->removed(), kResultOk);
        EXPECT_EQ(children(), 0u);
        EXPECT_TRUE(frame.timers.empty());
        view->setFrame(nullptr);
        view->release();
    }
    EXPECT_EQ(openDescriptors(), descriptors);
}

TEST_F(Vst3Window, WithoutARunLoopTheViewIsNotAttached)
{
    frame.offersRunLoop = false;
    IPlugView* view = v.controller->createView("editor");
    ASSERT_NE(view, nullptr);
    view->setFrame(&frame);
    EXPECT_NE(view->attached(reinterpret_cast<void*>(parent), kPlatformTypeX11EmbedWindowID), kResultOk);
    EXPECT_EQ(children(), 0u);
    view->setFrame(nullptr);
    view->release();
}

TEST_F(Vst3Window, ClicksReachTheComponentHandler)
{
    IPlugView* view = v.controller->createView("editor");
    ASSERT_NE(view, nullptr);
    view->setFrame(&frame);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(parent), kPlatformTypeX11EmbedWindowID), kResultOk);
    frame.runTimers();

    constexpr CRect key = EditorLayout::kTypeButton;
    x11.moveTo(kHostX + (key.left + key.right) / 2, kHostY + (key.top + key.bottom) / 2);
    x11.button(1, true);
    x11.button(1, false);
    XSync(x11.display(), False);
    const auto performed = [this](ParamID id) {
        return std::any_of(v.handler.calls.begin(), v.handler.calls.end(),
                           [id](const Handler::Call& c) { return c.kind == 'p' && c.id == id; });
    };
    ASSERT_TRUE(idleUntil([&] { return performed(10); }, [&] { frame.runTimers(); }));
    for (const Handler::Call& c : v.handler.calls) {
        if (c.kind == 'p' && c.id == 10) {
            EXPECT_DOUBLE_EQ(c.value, 1.0 / 3.0); // RECT
        }
    }
    EXPECT_DOUBLE_EQ(v.controller->getParamNormalized(10), 1.0 / 3.0);
    view->removed();
    view->setFrame(nullptr);
    view->release();
}

} // namespace
