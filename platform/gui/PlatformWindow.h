// The one part of the toolkit that differs between systems: a child window of the host's
// window that shows a frame buffer and turns the system's mouse events into the frame's.
// One implementation per system: X11Window.cpp, Win32Window.cpp.
#pragma once

#include <memory>

#include "platform/gui/GuiTypes.h"

class FrameBuffer;

// What the window reports, in frame coordinates (implemented by CFrame).
class WindowEvents
{
public:
    virtual void windowMouseDown(CPoint where, CButtonState buttons) = 0;
    virtual void windowMouseUp(CPoint where, CButtonState buttons) = 0;
    virtual void windowMouseMoved(CPoint where, CButtonState buttons) = 0;
    // distance in notches, positive away from the user.
    virtual void windowWheel(CPoint where, float distance, CButtonState buttons) = 0;
    // A system timer (about 30 Hz) for windows whose host may stop its idle calls while it
    // runs a modal loop: the frame redraws what is marked.
    virtual void windowTimer() = 0;
    // The system's scale for the window changed (Windows: the window moved to a monitor of
    // another DPI); factor 1.0 is 96 DPI.
    virtual void windowScaleChanged(double factor) = 0;

protected:
    ~WindowEvents() = default;
};

class PlatformWindow
{
public:
    // A visible child window of parent (an X11 Window id, or an HWND), of the buffer's size,
    // at the parent's top-left corner. Null when none can be made (no display, a parent that
    // does not exist). The buffer and the events outlive the window.
    static std::unique_ptr<PlatformWindow> create(void* parent, const FrameBuffer& pixels, WindowEvents& events);
    // A visible top-level window of its own, titled, for a front end whose host gives it no
    // window to live in (X11; null elsewhere). Its close button asks (closeRequested) rather
    // than ending anything.
    static std::unique_ptr<PlatformWindow> createTopLevel(const char* title, const FrameBuffer& pixels,
                                                          WindowEvents& events);

    // The scale the system asks of a window in parent (null: of a window about to be made),
    // 1.0 for 96 DPI; 0 when the system says none. X11: the server's Xft.dpi resource.
    // Windows: the window's DPI, only where the host's thread is DPI-aware (the plug-in never
    // changes the process's DPI mode; an unaware host's windows are scaled by the system).
    static double systemScale(void* parent);

    // Destroys the window and whatever it holds of the system's (its display connection on
    // X11), leaving nothing behind.
    virtual ~PlatformWindow() = default;

    // Handles every pending event of the window (X11; on Windows the host's message loop
    // delivers them and this does nothing). Never blocks.
    virtual void pumpEvents() = 0;
    // Copies this area of the buffer to the screen.
    virtual void present(const CRect& area) = 0;
    // The buffer has a new size: the window takes it (its parent is the host's to size).
    virtual void resized() = 0;
    // The child window's own handle (Window id or HWND), for tests.
    virtual void* nativeHandle() const = 0;
    // A top-level window whose close button was pressed (seen by pumpEvents).
    virtual bool closeRequested() const { return false; }
};
