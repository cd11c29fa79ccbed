// The window on a high-density screen, as a host shows it: Tensora.so loaded through its
// entry, the scale told by the host's message (effVendorSpecific 'PreS' / 'AeCs') or by the
// server's Xft.dpi alone. The window is 800 x 600, shows what the editor drawn in memory at
// 200 % shows (tensora-snapshot --ui-scale 2 draws the same), and clicks and drags at doubled
// coordinates do what they do at 100 %. Runs on a private Xvfb (tests/support/with-xvfb.sh).
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "editor/EditorLayout.h"
#include "tests/editor_window/InstrumentSession.h"
#include "tests/editor_window/ReferenceWindow.h"
#include "tests/editor_window/X11EditorTest.h"
#include "tools/tensora-snapshot/PngFile.h"

namespace {

using namespace EditorLayout;

constexpr int kHostX = 40;
constexpr int kHostY = 30;

class ScaledWindowTest : public X11EditorTest
{
protected:
    void TearDown() override
    {
        setServerResources(nullptr);
        X11EditorTest::TearDown();
    }

    // The server's resource string (what xrdb sets), read by every connection opened after.
    void setServerResources(const char* text)
    {
        Display* display = x11->display();
        const Window root = DefaultRootWindow(display);
        if (text == nullptr) {
            XDeleteProperty(display, root, XA_RESOURCE_MANAGER);
        } else {
            XChangeProperty(display, root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(text), static_cast<int>(std::strlen(text)));
        }
        XSync(display, False);
    }

    // What the host asks before it makes its window.
    CRect hostRect()
    {
        ERect* rect = nullptr;
        if (host.dispatch(effEditGetRect, 0, 0, &rect) != 1 || rect == nullptr) {
            return {};
        }
        return {rect->left, rect->top, rect->right, rect->bottom};
    }

    // A host window of the size the editor asks for, the editor opened in it.
    Window openEditor()
    {
        const CRect size = hostRect();
        parent = x11->makeWindow(kHostX, kHostY, size.width(), size.height());
        if (host.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent)) != 1) {
            return 0;
        }
        const auto children = x11->childrenOf(parent);
        idle();
        return children.size() == 1 ? children[0] : 0;
    }

    CRect windowSize(Window window)
    {
        XWindowAttributes attributes{};
        XSync(x11->display(), False);
        if (!XGetWindowAttributes(x11->display(), window, &attributes)) {
            return {};
        }
        return {0, 0, attributes.width, attributes.height};
    }

    // The session at the window's pixels, doubled.
    void playDoubled(const SessionStep& step)
    {
        const int x = kHostX + 2 * step.where.x;
        const int y = kHostY + 2 * step.where.y;
        x11->moveTo(x, y);
        settle();
        if (step.kind == SessionStep::Press || step.kind == SessionStep::Release) {
            x11->button(1, step.kind == SessionStep::Press);
            settle();
        } else if (step.kind == SessionStep::Wheel) {
            const unsigned number = step.notches > 0 ? 4 : 5;
            x11->button(number, true);
            x11->button(number, false);
            settle();
        }
    }
};

TEST_F(ScaledWindowTest, TheHostsScaleMessageOpensItAtTwiceTheSizeAndItWorksAsAtOneTimes)
{
    char ability[] = "supportsViewDpiScaling";
    EXPECT_EQ(host.dispatch(effCanDo, 0, 0, ability), 1);
    EXPECT_EQ(host.dispatch(effVendorSpecific, kWindowScaleIndex, kWindowScaleValue, nullptr, 2.0f), 1);
    EXPECT_EQ(hostRect(), (CRect{0, 0, 800, 600}));

    const Window window = openEditor();
    ASSERT_NE(window, 0u);
    EXPECT_EQ(windowSize(window), (CRect{0, 0, 800, 600}));
    ReferenceWindow doubled(2.0f);
    ASSERT_TRUE(doubled.isOpen());
    EXPECT_TRUE(shows(window, doubled.pixels()));
    // The picture of the README, drawn by tensora-snapshot --editor --ui-scale 2.
    FrameBuffer snapshot(0, 0);
    std::string error;
    ASSERT_TRUE(readPng(std::string(TENSORA_DOCS_DIR) + "/editor-main-2x.png", snapshot, error)) << error;
    EXPECT_TRUE(shows(window, snapshot));

    // The session of the 100 % tests, every position doubled: the same parameters as the
    // window at 100 % ends with, the same picture as the 200 % one in memory.
    ReferenceWindow single(1.0f);
    host.clearCalls();
    for (const SessionStep& step : instrumentSession()) {
        playDoubled(step);
        single.play(step);
        doubled.play(step);
    }
    float parameters[16];
    for (VstInt32 i = 0; i < 16; ++i) {
        parameters[i] = host.getParameter(i);
        EXPECT_EQ(parameters[i], single.getParameter(i)) << "parameter " << i;
    }
    EXPECT_EQ(host.getParameter(10), 0.3f); // the type key at (400, 334) took
    EXPECT_GT(host.getParameter(0), 0.5f);  // the knob dragged over 60 pixels turned
    EXPECT_TRUE(shows(window, doubled.pixels()));

    // For the Windows build's session at 200 % (scripts/check-windows.sh): its outcome,
    // written to TENSORA_EDITOR_SESSION + .txt and .raw.
    if (const char* stem = std::getenv("TENSORA_EDITOR_SESSION")) {
        std::vector<SessionCall> calls;
        for (const HostCall& call : gestureCalls()) {
            calls.push_back({call.opcode, call.index, call.opt});
        }
        EXPECT_TRUE(writeSessionFiles(stem, sessionReport(parameters, calls), screen(window, 800, 600)));
    }
    host.dispatch(effEditClose);
}

TEST_F(ScaledWindowTest, XftDpiOf192AloneGivesTheSame)
{
    setServerResources("Xft.antialias:\t1\nXft.dpi:\t192\n");
    EXPECT_EQ(hostRect(), (CRect{0, 0, 800, 600}));
    const Window window = openEditor();
    ASSERT_NE(window, 0u);
    EXPECT_EQ(windowSize(window), (CRect{0, 0, 800, 600}));
    ReferenceWindow doubled(2.0f);
    EXPECT_TRUE(shows(window, doubled.pixels()));
    host.dispatch(effEditClose);

    // 96 is 100 %; the host's message comes before the server's setting.
    setServerResources("Xft.dpi:\t96\n");
    EXPECT_EQ(hostRect(), (CRect{0, 0, 400, 300}));
    setServerResources("Xft.dpi:\t144\n");
    EXPECT_EQ(hostRect(), (CRect{0, 0, 600, 450}));
    EXPECT_EQ(host.dispatch(effVendorSpecific, kWindowScaleIndex, kWindowScaleValue, nullptr, 1.0f), 1);
    EXPECT_EQ(hostRect(), (CRect{0, 0, 400, 300}));
}

// The user's TENSORA_UI_SCALE counts where neither the host nor the server says a scale.
TEST_F(ScaledWindowTest, TheUsersScaleWhereNothingElseSaysOne)
{
    setenv("TENSORA_UI_SCALE", "1.5", 1);
    EXPECT_EQ(hostRect(), (CRect{0, 0, 600, 450}));
    const Window window = openEditor();
    ASSERT_NE(window, 0u);
    EXPECT_EQ(windowSize(window), (CRect{0, 0, 600, 450}));
    ReferenceWindow larger(1.5f);
    EXPECT_TRUE(shows(window, larger.pixels()));
    host.dispatch(effEditClose);
    setServerResources("Xft.dpi:\t96\n");
    EXPECT_EQ(hostRect(), (CRect{0, 0, 400, 300}));
    setServerResources(nullptr);
    setenv("TENSORA_UI_SCALE", "big", 1);
    EXPECT_EQ(hostRect(), (CRect{0, 0, 400, 300}));
    unsetenv("TENSORA_UI_SCALE");
}

TEST_F(ScaledWindowTest, AScaleThatChangesWhileOpenResizesThroughTheHostAndRedraws)
{
    const Window window = openEditor();
    ASSERT_NE(window, 0u);
    EXPECT_EQ(windowSize(window), (CRect{0, 0, 400, 300}));
    host.clearCalls();

    EXPECT_EQ(host.dispatch(effVendorSpecific, kWindowScaleIndex, kWindowScaleValue, nullptr, 2.0f), 1);
    int resizes = 0;
    for (const HostCall& call : host.calls()) {
        if (call.opcode == audioMasterSizeWindow) {
            ++resizes;
            EXPECT_EQ(call.index, 800);
            EXPECT_EQ(call.value, 600);
        }
    }
    EXPECT_EQ(resizes, 1);
    EXPECT_EQ(hostRect(), (CRect{0, 0, 800, 600}));
    XResizeWindow(x11->display(), parent, 800, 600); // what the host does when asked
    EXPECT_EQ(windowSize(window), (CRect{0, 0, 800, 600}));
    ReferenceWindow doubled(2.0f);
    EXPECT_TRUE(shows(window, doubled.pixels()));

    // The same scale again asks nothing; back to 100 % asks once more.
    host.clearCalls();
    host.dispatch(effVendorSpecific, kWindowScaleIndex, kWindowScaleValue, nullptr, 2.0f);
    host.dispatch(effVendorSpecific, kWindowScaleIndex, kWindowScaleValue, nullptr, 1.0f);
    resizes = 0;
    for (const HostCall& call : host.calls()) {
        resizes += call.opcode == audioMasterSizeWindow ? 1 : 0;
    }
    EXPECT_EQ(resizes, 1);
    ReferenceWindow single(1.0f);
    EXPECT_TRUE(shows(window, single.pixels()));
    host.dispatch(effEditClose);
    EXPECT_TRUE(x11->childrenOf(parent).empty());
}

} // namespace
