// A test of the instrument's window embedded in a window of the test's own, as a CLAP or a
// VST3 host embeds it: the parent at (hostX, hostY) of the screen, the editor's window found
// inside it, whether it comes to show a picture of docs/ (TENSORA_DOCS_DIR), and clicks at
// its pixels with XTest. Runs on a private Xvfb (tests/support/with-xvfb.sh).
#pragma once

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstddef>
#include <string>
#include <utility>

#include "platform/gui/FrameBuffer.h"
#include "platform/gui/GuiTypes.h"
#include "tests/support/X11TestHost.h"
#include "tools/tensora-snapshot/PngFile.h"

class EmbeddedWindowTest : public ::testing::Test
{
protected:
    EmbeddedWindowTest(int x, int y) : hostX(x), hostY(y) {}

    // One turn of the host's main thread, which the window's timer runs on.
    virtual void idle() = 0;

    std::size_t children()
    {
        XSync(x11.display(), False);
        return x11.childrenOf(parent).size();
    }

    // The editor's own window inside the parent, or 0.
    Window editorWindow()
    {
        XSync(x11.display(), False);
        const auto inside = x11.childrenOf(parent);
        return inside.size() == 1 ? inside[0] : 0;
    }

    std::pair<int, int> windowSize(Window w)
    {
        XWindowAttributes attributes{};
        XSync(x11.display(), False);
        if (w == 0 || !XGetWindowAttributes(x11.display(), w, &attributes)) {
            return {0, 0};
        }
        return {attributes.width, attributes.height};
    }

    // Whether the editor's window comes to show the picture of docs/ drawn at that scale.
    bool shows(const char* picture)
    {
        FrameBuffer expected(0, 0);
        std::string error;
        if (!readPng(std::string(TENSORA_DOCS_DIR) + "/" + picture, expected, error)) {
            ADD_FAILURE() << error;
            return false;
        }
        const Window w = editorWindow();
        return idleUntil(
            [&] {
                return x11.differingPixels(w, expected.data(), expected.width(), expected.height(),
                                           {0, 0, expected.width(), expected.height()}) == 0;
            },
            [this] { idle(); });
    }

    // At the window's pixels: a logical position times the scale in percent.
    void click(CPoint where, int scale = 100)
    {
        x11.moveTo(hostX + where.x * scale / 100, hostY + where.y * scale / 100);
        x11.button(1, true);
        x11.button(1, false);
        XSync(x11.display(), False);
    }

    const int hostX;
    const int hostY;
    X11TestHost x11;
    Window parent = 0;
};
