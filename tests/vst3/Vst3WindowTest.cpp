// The instrument's window as the VST3 plug view, in a real X11 window of the test's own: made
// by the controller, attached with the frame's run loop, idled on its timer, clicked with
// XTest (the clicks reach the component handler), removed, and nothing left behind; at the
// host's content scale of 2 it is 800 x 600, shows the 200 % picture and takes clicks at
// doubled coordinates, and a scale that changes while it is attached asks the frame for the
// new size. Runs on a private Xvfb (tests/support/with-xvfb.sh).
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "editor/EditorLayout.h"
#include "tests/support/EmbeddedWindowTest.h"
#include "tests/vst3/Vst3Host.h"

namespace {

using namespace vst3test;

constexpr int kHostX = 70;
constexpr int kHostY = 30;

class Vst3Window : public EmbeddedWindowTest
{
protected:
    Vst3Window() : EmbeddedWindowTest(kHostX, kHostY) {}

    void SetUp() override
    {
        if (x11.display() == nullptr) {
            GTEST_SKIP() << "no X server";
        }
        ASSERT_TRUE(v.ok());
        parent = x11.makeWindow(kHostX, kHostY, 400, 300);
    }

    // The view's content-scale support, asked of it as a host does.
    static IPlugViewContentScaleSupport* scaling(IPlugView* view)
    {
        void* found = nullptr;
        if (view->queryInterface(kPlugViewContentScaleSupportIid.bytes, &found) != kResultOk) {
            return nullptr;
        }
        auto* support = static_cast<IPlugViewContentScaleSupport*>(found);
        support->release(); // the view holds it as long as the test holds the view
        return support;
    }

    static std::pair<int, int> sizeOf(IPlugView* view)
    {
        ViewRect size{};
        EXPECT_EQ(view->getSize(&size), kResultOk);
        return {size.right - size.left, size.bottom - size.top};
    }

    void idle() override { frame.runTimers(); }

    bool handlerPerformed(ParamID id) const
    {
        return std::any_of(v.handler.calls.begin(), v.handler.calls.end(),
                           [id](const Handler::Call& c) { return c.kind == 'p' && c.id == id; });
    }

    Instance v;
    Frame frame;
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

// The host's content scale before the view is attached: its size, its picture, its clicks.
TEST_F(Vst3Window, AtTheHostsScaleOf2ItIs800By600AndWorksAsAt1)
{
    IPlugView* view = v.controller->createView("editor");
    ASSERT_NE(view, nullptr);
    IPlugViewContentScaleSupport* support = scaling(view);
    ASSERT_NE(support, nullptr);
    // Factors between the drawn scales take the nearest; one that is no scale, 100 %.
    const std::pair<float, int> factors[] = {{1.5f, 600}, {1.3f, 600}, {1.2f, 400}, {3.0f, 800},
                                             {-1.0f, 400}, {2.0f, 800}, {0.0f, 400}, {2.0f, 800}};
    for (const auto& [factor, width] : factors) {
        SCOPED_TRACE(factor);
        EXPECT_EQ(support->setContentScaleFactor(factor), kResultOk);
        EXPECT_EQ(sizeOf(view), std::make_pair(width, width * 3 / 4));
    }
    EXPECT_EQ(view->canResize(), kResultFalse);
    ViewRect wanted{0, 0, 400, 300};
    EXPECT_EQ(view->checkSizeConstraint(&wanted), kResultOk);
    EXPECT_EQ(wanted.right, 800);
    EXPECT_EQ(wanted.bottom, 600);

    parent = x11.makeWindow(kHostX, kHostY, 800, 600);
    view->setFrame(&frame);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(parent), kPlatformTypeX11EmbedWindowID), kResultOk);
    EXPECT_EQ(windowSize(editorWindow()), std::make_pair(800, 600));
    // The picture of the README, drawn by tensora-snapshot --editor --ui-scale 2.
    EXPECT_TRUE(shows("editor-main-2x.png"));
    EXPECT_TRUE(frame.resizes.empty());

    // The click of the 100 % test at doubled coordinates: the type key steps to RECT.
    constexpr CRect key = EditorLayout::kTypeButton;
    click({(key.left + key.right) / 2, (key.top + key.bottom) / 2}, 200);
    ASSERT_TRUE(idleUntil([&] { return handlerPerformed(10); }, [&] { frame.runTimers(); }));
    EXPECT_DOUBLE_EQ(v.controller->getParamNormalized(10), 1.0 / 3.0);
    view->removed();
    view->setFrame(nullptr);
    view->release();
}

TEST_F(Vst3Window, AScaleThatChangesWhileAttachedAsksTheFrameForTheNewSizeAndRedraws)
{
    IPlugView* view = v.controller->createView("editor");
    ASSERT_NE(view, nullptr);
    IPlugViewContentScaleSupport* support = scaling(view);
    ASSERT_NE(support, nullptr);
    view->setFrame(&frame);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(parent), kPlatformTypeX11EmbedWindowID), kResultOk);
    EXPECT_TRUE(shows("editor-main.png"));

    EXPECT_EQ(support->setContentScaleFactor(2.0f), kResultOk);
    ASSERT_EQ(frame.resizes.size(), 1u);
    EXPECT_EQ(frame.resizes[0].right - frame.resizes[0].left, 800);
    EXPECT_EQ(frame.resizes[0].bottom - frame.resizes[0].top, 600);
    EXPECT_EQ(frame.lastOnSize, kResultOk); // the view takes the size it asked for
    EXPECT_EQ(sizeOf(view), std::make_pair(800, 600));
    XResizeWindow(x11.display(), parent, 800, 600); // what the host does with it
    EXPECT_EQ(windowSize(editorWindow()), std::make_pair(800, 600));
    EXPECT_TRUE(shows("editor-main-2x.png"));

    // The same scale again asks nothing; back to 100 % asks once more.
    frame.resizes.clear();
    EXPECT_EQ(support->setContentScaleFactor(2.0f), kResultOk);
    EXPECT_TRUE(frame.resizes.empty());
    EXPECT_EQ(support->setContentScaleFactor(1.0f), kResultOk);
    ASSERT_EQ(frame.resizes.size(), 1u);
    EXPECT_EQ(frame.resizes[0].right - frame.resizes[0].left, 400);
    EXPECT_TRUE(shows("editor-main.png"));

    // Removed, the view asks nothing; attached again it opens at the scale it has.
    view->removed();
    frame.resizes.clear();
    EXPECT_EQ(support->setContentScaleFactor(1.5f), kResultOk);
    EXPECT_TRUE(frame.resizes.empty());
    EXPECT_EQ(sizeOf(view), std::make_pair(600, 450));
    view->setFrame(nullptr);
    view->release();
}

// Without the host's scale the user's (or the server's Xft.dpi) counts, as for the VST 2.x
// window; the host's comes first.
TEST_F(Vst3Window, WithoutTheHostsScaleTheUsersCounts)
{
    IPlugView* view = v.controller->createView("editor");
    ASSERT_NE(view, nullptr);
    setenv("TENSORA_UI_SCALE", "1.5", 1);
    EXPECT_EQ(sizeOf(view), std::make_pair(600, 450));
    ASSERT_NE(scaling(view), nullptr);
    EXPECT_EQ(scaling(view)->setContentScaleFactor(1.0f), kResultOk);
    EXPECT_EQ(sizeOf(view), std::make_pair(400, 300));
    unsetenv("TENSORA_UI_SCALE");
    view->release();
}

} // namespace
