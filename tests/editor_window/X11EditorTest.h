// A test of the instrument's window as a VST 2.x host shows it: Tensora.so loaded through
// its entry, a connection of the test's own to the X server, the host's idle, the screen
// read back and compared with a picture. Runs on a private Xvfb (tests/support/with-xvfb.sh).
#pragma once

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "platform/gui/FrameBuffer.h"
#include "platform/gui/GuiTypes.h"
#include "tests/support/TestHost.h"
#include "tests/support/X11TestHost.h"

class X11EditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        x11 = std::make_unique<X11TestHost>();
        ASSERT_NE(x11->display(), nullptr) << "no X server (run under tests/support/with-xvfb.sh)";
        ASSERT_TRUE(host.load()) << host.error();
        host.resume();
    }

    void TearDown() override
    {
        host.unload();
        x11.reset(); // the connection closes, and the host's windows go with it
    }

    void idle(int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            host.dispatch(effEditIdle);
        }
    }

    // Lets the editor's connection take what the server sent it.
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // The window's top-left width x height pixels as 0xAARRGGBB, rows from the top.
    std::vector<std::uint32_t> screen(Window window, int width, int height)
    {
        Display* display = x11->display();
        XSync(display, False);
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
        if (XImage* shot = XGetImage(display, window, 0, 0, width, height, AllPlanes, ZPixmap)) {
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    pixels[static_cast<std::size_t>(y) * width + x] =
                        0xff000000u | static_cast<std::uint32_t>(XGetPixel(shot, x, y) & 0xffffff);
                }
            }
            XDestroyImage(shot);
        }
        return pixels;
    }

    // Pixels of the window that differ from the picture within area.
    int differingPixels(Window window, const FrameBuffer& expected, const CRect& area)
    {
        return x11->differingPixels(window, expected.data(), expected.width(), expected.height(), area);
    }
    // The host's idle every couple of milliseconds until the window shows expected.
    bool shows(Window window, const FrameBuffer& expected, const CRect& area)
    {
        return idleUntil([&] { return differingPixels(window, expected, area) == 0; }, [this] { idle(); });
    }
    bool shows(Window window, const FrameBuffer& expected)
    {
        return shows(window, expected, {0, 0, expected.width(), expected.height()});
    }

    // The calls a gesture makes to the host, in order.
    std::vector<HostCall> gestureCalls() const
    {
        std::vector<HostCall> calls;
        for (const HostCall& call : host.calls()) {
            if (call.opcode == audioMasterAutomate || call.opcode == audioMasterBeginEdit ||
                call.opcode == audioMasterEndEdit) {
                calls.push_back(call);
            }
        }
        return calls;
    }

    std::unique_ptr<X11TestHost> x11;
    Window parent = 0;
    TestHost host;
};
