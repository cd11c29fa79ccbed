// The host's side of an X11 editor test: a connection of its own, top-level windows for the
// editor, the pointer and keys through XTest, the screen read back, and what a process holds
// of the system (descriptors, shared-memory segments) to show that nothing is left behind.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/gui/GuiTypes.h"

int openDescriptors();
// System V shared-memory segments this process made that still exist.
int ownSharedSegments();

// Calls idle (the host's idle) until done answers true; false after five seconds.
bool idleUntil(const std::function<bool()>& done, const std::function<void()>& idle);

class X11TestHost
{
public:
    // Null display() when there is no X server.
    X11TestHost();
    ~X11TestHost();
    X11TestHost(const X11TestHost&) = delete;
    X11TestHost& operator=(const X11TestHost&) = delete;

    Display* display() const { return connection; }

    // A mapped top-level window at (x, y) of the screen, as a host makes for an editor.
    Window makeWindow(int x, int y, int width, int height);
    std::vector<Window> childrenOf(Window window);

    // Pixels of window within area whose colour differs from expected (a width x height
    // picture, 0xAARRGGBB, rows from the top); -1 when the window cannot be read.
    int differingPixels(Window window, const std::uint32_t* expected, int width, int height, const CRect& area);

    // Whether the server can attach a shared-memory segment that only this process's user
    // may use (it has the extension, runs on this machine, as this user or as root).
    bool attachesPrivateSegments();

    // XTest acts in screen coordinates.
    void moveTo(int x, int y);
    void button(unsigned int number, bool press);
    void key(unsigned long keysym, bool press);

private:
    Display* connection = nullptr;
};
