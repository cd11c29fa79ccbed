// The X11 window as a host sees it: a top-level window of the test's own connection (the
// host's) holds our child, XTest moves and presses the pointer, XGetImage reads the screen
// back. Runs on a private Xvfb (tests/support/with-xvfb.sh).
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/keysym.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/FrameBuffer.h"
#include "platform/gui/PlatformWindow.h"
#include "tests/gui_window/WindowTestSupport.h"
#include "tests/support/X11TestHost.h"

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;
// Where the host's window lies on the screen.
constexpr int kHostX = 60;
constexpr int kHostY = 40;

int sentinelCalls = 0;
int sentinelHandler(Display*, XErrorEvent*)
{
    ++sentinelCalls;
    return 0;
}

// The host: its own connection, its error handler, and a top-level window for the editor.
class X11WindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sentinelCalls = 0;
        previousHandler = XSetErrorHandler(sentinelHandler);
        testHost = std::make_unique<X11TestHost>();
        host = testHost->display();
        ASSERT_NE(host, nullptr) << "no X server (run under tests/support/with-xvfb.sh)";
        parent = makeHostWindow(kHostX, kHostY);
        fillPattern(pixels, 0);
        descriptorsBefore = openDescriptors();
        segmentsBefore = ownSharedSegments();
    }

    void TearDown() override
    {
        testHost.reset();
        XSetErrorHandler(previousHandler);
    }

    Window makeHostWindow(int x, int y) { return testHost->makeWindow(x, y, kWidth, kHeight); }

    std::unique_ptr<PlatformWindow> openWindow(Window in)
    {
        return PlatformWindow::create(reinterpret_cast<void*>(in), pixels, events);
    }

    std::vector<Window> childrenOf(Window w) { return testHost->childrenOf(w); }

    int differingPixels(Window w, const FrameBuffer& expected, const CRect& area)
    {
        return testHost->differingPixels(w, expected.data(), kWidth, kHeight, area);
    }

    bool showsBuffer(PlatformWindow& window, const FrameBuffer& expected, const CRect& area)
    {
        return idleUntil([&] { return differingPixels(windowId(window), expected, area) == 0; },
                         [&] { window.pumpEvents(); });
    }

    static Window windowId(const PlatformWindow& window)
    {
        return static_cast<Window>(reinterpret_cast<std::uintptr_t>(window.nativeHandle()));
    }

    // In the host window's coordinates.
    void moveTo(int x, int y) { testHost->moveTo(kHostX + x, kHostY + y); }
    void button(unsigned int number, bool press) { testHost->button(number, press); }
    void key(KeySym symbol, bool press) { testHost->key(symbol, press); }

    void expectNothingLeft()
    {
        EXPECT_TRUE(childrenOf(parent).empty());
        EXPECT_EQ(openDescriptors(), descriptorsBefore);
        EXPECT_EQ(ownSharedSegments(), segmentsBefore);
        EXPECT_EQ(sentinelCalls, 0);
        EXPECT_EQ(XSetErrorHandler(sentinelHandler), sentinelHandler) << "the host's error handler was replaced";
    }

    std::unique_ptr<X11TestHost> testHost;
    XErrorHandler previousHandler = nullptr;
    Display* host = nullptr;
    Window parent = 0;
    FrameBuffer pixels{kWidth, kHeight};
    RecordingEvents events;
    int descriptorsBefore = 0;
    int segmentsBefore = 0;
};

TEST_F(X11WindowTest, IsAChildOfTheHostsWindowOfTheBuffersSize)
{
    auto window = openWindow(parent);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(childrenOf(parent), std::vector<Window>{windowId(*window)});

    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(host, windowId(*window), &attributes));
    EXPECT_EQ(attributes.x, 0);
    EXPECT_EQ(attributes.y, 0);
    EXPECT_EQ(attributes.width, kWidth);
    EXPECT_EQ(attributes.height, kHeight);
    EXPECT_EQ(attributes.map_state, IsViewable);
    // Our input goes to our window; the host's window keeps only what the host selected.
    EXPECT_EQ(attributes.your_event_mask, 0);
    XWindowAttributes parentAttributes{};
    ASSERT_TRUE(XGetWindowAttributes(host, parent, &parentAttributes));
    EXPECT_EQ(parentAttributes.all_event_masks, StructureNotifyMask);
    EXPECT_NE(attributes.all_event_masks & ButtonPressMask, 0);

    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(host, windowId(*window), &hints, &supplied));
    EXPECT_EQ(hints.flags & (PMinSize | PMaxSize), PMinSize | PMaxSize);
    EXPECT_EQ(hints.min_width, kWidth);
    EXPECT_EQ(hints.max_width, kWidth);
    EXPECT_EQ(hints.min_height, kHeight);
    EXPECT_EQ(hints.max_height, kHeight);

    // Shared memory where the server can attach it; the window makes do without it elsewhere.
    const int segments = ownSharedSegments() - segmentsBefore;
    EXPECT_EQ(segments, testHost->attachesPrivateSegments() ? 1 : 0);
    RecordProperty("shared_memory_segments", segments);

    window.reset();
    expectNothingLeft();
}

TEST_F(X11WindowTest, PresentPutsTheBufferOnScreen)
{
    auto window = openWindow(parent);
    ASSERT_NE(window, nullptr);
    window->present(pixels.bounds());
    EXPECT_TRUE(showsBuffer(*window, pixels, pixels.bounds()));

    // Only the area presented changes: the rest still shows the first picture.
    FrameBuffer first = pixels;
    fillPattern(pixels, 1);
    const CRect area(13, 21, 117, 70);
    window->present(area);
    EXPECT_TRUE(showsBuffer(*window, pixels, area));
    EXPECT_EQ(differingPixels(windowId(*window), first, CRect(0, 0, kWidth, area.top)), 0);
    EXPECT_EQ(differingPixels(windowId(*window), first, CRect(area.right, area.top, kWidth, kHeight)), 0);

    // Areas reaching past the buffer are cut to it.
    window->present(CRect(-50, -50, 1000, 1000));
    EXPECT_TRUE(showsBuffer(*window, pixels, pixels.bounds()));
}

TEST_F(X11WindowTest, AnExposedAreaIsRepaintedFromTheBuffer)
{
    auto window = openWindow(parent);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(showsBuffer(*window, pixels, pixels.bounds())); // the first expose

    // A window of the host's covers part of ours and goes away again.
    XSetWindowAttributes attributes{};
    attributes.background_pixel = 0xff00ff;
    const Window cover = XCreateWindow(host, parent, 50, 60, 120, 80, 0, CopyFromParent, InputOutput, CopyFromParent,
                                       CWBackPixel, &attributes);
    XMapRaised(host, cover);
    XSync(host, False);
    XDestroyWindow(host, cover);
    XSync(host, False);
    EXPECT_GT(differingPixels(windowId(*window), pixels, pixels.bounds()), 0) << "nothing was covered";

    EXPECT_TRUE(showsBuffer(*window, pixels, pixels.bounds()));
}

TEST_F(X11WindowTest, PointerAndWheelReachTheEventsInWindowCoordinates)
{
    auto window = openWindow(parent);
    ASSERT_NE(window, nullptr);
    window->pumpEvents();
    events.clear();

    moveTo(100, 120);
    button(1, true);
    moveTo(130, 90);
    moveTo(-30, -20); // out of the window: the drag goes on
    button(1, false);
    moveTo(200, 150);
    key(XK_Shift_L, true);
    button(4, true);
    button(4, false);
    button(5, true);
    button(5, false);
    button(6, true); // sideways: ignored
    button(6, false);
    key(XK_Shift_L, false);
    key(XK_Control_L, true);
    button(3, true);
    button(3, false);
    key(XK_Control_L, false);
    key(XK_Alt_L, true);
    button(2, true);
    button(2, false);
    key(XK_Alt_L, false);

    const std::vector<WindowEvent> expected{
        {WindowEvent::Down, {100, 120}, kLButton},
        {WindowEvent::Moved, {130, 90}, kLButton},
        {WindowEvent::Moved, {-30, -20}, kLButton},
        {WindowEvent::Up, {-30, -20}, kLButton},
        {WindowEvent::Moved, {200, 150}, 0},
        {WindowEvent::Wheel, {200, 150}, kShift, 1.0f},
        {WindowEvent::Wheel, {200, 150}, kShift, -1.0f},
        {WindowEvent::Down, {200, 150}, kRButton | kControl},
        {WindowEvent::Up, {200, 150}, kRButton | kControl},
        {WindowEvent::Down, {200, 150}, kMButton | kAlt},
        {WindowEvent::Up, {200, 150}, kMButton | kAlt},
    };
    // The pointer entering the window may add moves without buttons before the press.
    auto received = [&] {
        std::vector<WindowEvent> seen = events.recorded();
        while (!seen.empty() && seen.front().kind == WindowEvent::Moved && seen.front().buttons == 0) {
            seen.erase(seen.begin());
        }
        return seen;
    };
    EXPECT_TRUE(idleUntil([&] { return received().size() >= expected.size(); }, [&] { window->pumpEvents(); }));
    EXPECT_EQ(received(), expected);
    EXPECT_EQ(events.timerCalls(), 0);
}

// The host destroys its window before it closes the editor, with or without an idle call
// in between; the editor then presents into a window that is gone.
TEST_F(X11WindowTest, SurvivesTheHostDestroyingItsWindowFirst)
{
    for (bool idleBetween : {false, true}) {
        SCOPED_TRACE(idleBetween ? "idle between" : "no idle between");
        const Window doomed = makeHostWindow(kHostX, kHostY);
        auto window = openWindow(doomed);
        ASSERT_NE(window, nullptr);
        XDestroyWindow(host, doomed);
        XSync(host, False);
        if (idleBetween) {
            window->pumpEvents();
        }
        window->present(pixels.bounds());
        window->pumpEvents();
        window.reset();
    }
    expectNothingLeft();
}

TEST_F(X11WindowTest, ErrorsOfTheHostsConnectionStillReachTheHostsHandler)
{
    auto window = openWindow(parent);
    ASSERT_NE(window, nullptr);
    XMapWindow(host, 0x7ffffff0); // no such window
    XSync(host, False);
    EXPECT_EQ(sentinelCalls, 1);
    window->present(pixels.bounds());
    window->pumpEvents();
    XMapWindow(host, 0x7ffffff0);
    XSync(host, False);
    EXPECT_EQ(sentinelCalls, 2);
    sentinelCalls = 0;
    window.reset();
    expectNothingLeft();
}

TEST_F(X11WindowTest, NoWindowWithoutAParentOrADisplay)
{
    const struct
    {
        const char* name;
        Window parent;
        const char* display; // null: the test's own
    } cases[] = {
        {"no parent", 0, nullptr},
        {"a parent that does not exist", 0x7ffffff0, nullptr},
        {"a display that does not answer", parent, ":9876"},
    };
    const std::string ownDisplay = std::getenv("DISPLAY");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setenv("DISPLAY", c.display != nullptr ? c.display : ownDisplay.c_str(), 1);
        EXPECT_EQ(openWindow(c.parent), nullptr);
        setenv("DISPLAY", ownDisplay.c_str(), 1);
    }
    expectNothingLeft();
}

// Hosts close and reopen at once, without an idle call in between, and do it often.
TEST_F(X11WindowTest, AHundredOpenCloseCyclesLeaveNothing)
{
    for (int cycle = 0; cycle < 100; ++cycle) {
        auto window = openWindow(parent);
        ASSERT_NE(window, nullptr) << "cycle " << cycle;
        if (cycle % 2 == 0) {
            window->pumpEvents();
            window->present(pixels.bounds());
        }
    }
    expectNothingLeft();

    // And the last one still works.
    auto window = openWindow(parent);
    ASSERT_NE(window, nullptr);
    window->present(pixels.bounds());
    EXPECT_TRUE(showsBuffer(*window, pixels, pixels.bounds()));
}

// Two plug-ins, two editors, one thread: each window gets its own clicks.
TEST_F(X11WindowTest, TwoEditorsKeepTheirEventsApart)
{
    auto first = openWindow(parent);
    RecordingEvents otherEvents;
    FrameBuffer otherPixels(kWidth, kHeight);
    fillPattern(otherPixels, 2);
    const Window otherParent = makeHostWindow(kHostX + kWidth + 10, kHostY);
    auto second = PlatformWindow::create(reinterpret_cast<void*>(otherParent), otherPixels, otherEvents);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    first->pumpEvents();
    second->pumpEvents();
    events.clear();
    otherEvents.clear();

    moveTo(kWidth + 10 + 5, 7); // 5, 7 in the second window
    button(1, true);
    button(1, false);
    auto pumpBoth = [&] {
        first->pumpEvents();
        second->pumpEvents();
    };
    EXPECT_TRUE(idleUntil([&] { return otherEvents.count(WindowEvent::Up) == 1; }, pumpBoth));
    EXPECT_EQ(events.count(WindowEvent::Down) + events.count(WindowEvent::Up), 0);
    EXPECT_EQ(otherEvents.count(WindowEvent::Down), 1);
    EXPECT_TRUE(showsBuffer(*first, pixels, pixels.bounds()));
    EXPECT_TRUE(showsBuffer(*second, otherPixels, otherPixels.bounds()));
}

} // namespace
