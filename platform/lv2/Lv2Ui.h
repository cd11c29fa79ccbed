// An LV2 user interface (ui:X11UI) made of an instrument's own window over a control state of
// its own: no plug-in object, no sound. It talks to the LV2 plug-in only through its ports:
//
//   port values from the host (port_event) are applied to the UI's instrument at the next
//   idle, the same way the LV2 plug-in's DSP applies them at its next run (Lv2Controls), so
//   that both hold the same state and the window shows it;
//   what the user moves in the window (Lv2UiHost::automated) is written to the parameter's
//   port, a Choice port's trigger as the choice it led to; gestures go to the host's ui:touch,
//   if it offers one;
//   a command of a Steps port that the window took (a range button) is written as the port's
//   new count, followed by the new position of the parameter whose range it moved
//   (stepAllowed, stepTaken): the parameter's port then holds the position of its unchanged
//   value in the new range, so that a saved session restores both.
//
// Everything here runs on the host's user-interface thread.
#pragma once

#include <lv2/ui/ui.h>

#include "platform/lv2/Lv2Instrument.h"
#include "platform/lv2/Lv2Ports.h"

// What the instrument's window tells the UI.
class Lv2UiHost
{
public:
    // The user moved a parameter's control to value (the instrument has taken it).
    virtual void automated(VstInt32 index, float value) = 0;
    // A gesture on a parameter's control starts (grabbed) or ends.
    virtual void gesture(VstInt32 index, bool grabbed) = 0;
    // Before the window takes a Steps command: false when the step would carry the port past
    // its range (the step is then not taken).
    virtual bool stepAllowed(VstInt32 command) = 0;
    // After the window took a Steps command (the quantity moved).
    virtual void stepTaken(VstInt32 command) = 0;
    // The open window's scale changed: it has this size now (the host's window must follow).
    virtual bool windowResized(int width, int height) = 0;

protected:
    ~Lv2UiHost() = default;
};

// The instrument as the UI holds it: its control state (which the ports are applied to) and
// its window.
class Lv2UiInstrument : public Lv2Instrument
{
public:
    virtual ~Lv2UiInstrument() = default;

    // At the window's scale.
    virtual int windowWidth() const = 0;
    virtual int windowHeight() const = 0;
    // The host's ui:scaleFactor (1.0 = 100 %), before the window opens or while it is open.
    virtual void setWindowScale(float factor) = 0;
    // In the host's window parent or, with none, a top-level window of its own with this
    // title. False when it cannot be made.
    virtual bool openWindow(void* parent, const char* title) = 0;
    virtual void closeWindow() = 0;
    virtual void idleWindow() = 0;
    // The open window's own handle (an X11 Window id); null while closed.
    virtual void* windowHandle() const = 0;
    // A top-level window whose close button was pressed.
    virtual bool windowCloseRequested() const = 0;
};

struct Lv2UiInfo
{
    const char* uri;             // the UI's own URI
    const Lv2PluginInfo* plugin; // the plug-in it shows: URI, ports
    const char* windowTitle;     // of the window the UI makes itself when given no parent
    // Makes the instrument the UI shows, reporting to host; null when it cannot.
    Lv2UiInstrument* (*create)(Lv2UiHost& host);
};

struct Lv2UiDescriptor
{
    LV2UI_Descriptor descriptor; // first member: the host's pointer to it points here too
    const Lv2UiInfo* info;
};

// info must live as long as the module.
Lv2UiDescriptor lv2UiDescriptor(const Lv2UiInfo& info);
