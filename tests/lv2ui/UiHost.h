// An LV2 host's side of Tensora's user interface, for the tests: Tensora_lv2ui.so opened with
// dlopen and lv2ui_descriptor, instantiated in a window of the test's own on the X server of
// DISPLAY (a private Xvfb, tests/support/with-xvfb.sh), with a write function, ui:touch and
// ui:resize that record what the UI sends, port_event to push values, and the idle and show
// interfaces. The pointer is moved and pressed with XTest (tests/support/X11TestHost.h).
#pragma once

#include <X11/Xlib.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/gui/FrameBuffer.h"
#include "platform/gui/GuiTypes.h"
#include "tests/support/X11TestHost.h"

struct PortWrite
{
    std::uint32_t port;
    float value;
    bool operator==(const PortWrite&) const = default;
};

struct PortTouch
{
    std::uint32_t port;
    bool grabbed;
    bool operator==(const PortTouch&) const = default;
};

void PrintTo(const PortWrite& write, std::ostream* os);
void PrintTo(const PortTouch& touch, std::ostream* os);

// The module, loaded once per test program.
class UiModule
{
public:
    static UiModule& get();
    const LV2UI_Descriptor* descriptor() const { return descriptor_; }
    const std::string& error() const { return error_; }
    std::string bundlePath() const;

private:
    UiModule();
    void* handle = nullptr;
    const LV2UI_Descriptor* descriptor_ = nullptr;
    std::string error_;
};

class UiHost
{
public:
    static constexpr int kHostX = 60;
    static constexpr int kHostY = 40;

    UiHost();
    ~UiHost();
    UiHost(const UiHost&) = delete;
    UiHost& operator=(const UiHost&) = delete;

    bool hasDisplay() const { return x11.display() != nullptr; }
    Display* x() const { return x11.display(); }
    Window parentWindow() const { return parent; }

    // Instantiates the UI for pluginUri, with the parent window or without one (the UI then
    // waits for show()), with or without ui:touch. False when the UI refused.
    bool instantiate(bool withParent = true, bool withTouch = true, const char* pluginUri = "urn:veldrake:tensora");
    void cleanup();
    bool isInstantiated() const { return ui != nullptr; }
    Window widgetWindow() const { return static_cast<Window>(reinterpret_cast<std::uintptr_t>(widget)); }

    void portEvent(std::uint32_t port, float value);
    void portEventRaw(std::uint32_t port, std::uint32_t size, std::uint32_t format, const void* buffer);
    int idle(int times = 1);
    int show();
    int hide();

    // With a factor other than 0, instantiate offers urid:map and the option ui:scaleFactor.
    float scaleFactor = 0.0f;
    // ui:scaleFactor set while the UI lives (the options interface); false without one.
    bool setScaleFactor(float factor);

    std::vector<PortWrite> writes;
    std::vector<PortTouch> touches;
    // The last ui:resize; the host's window takes that size, as a host's does.
    int resizedWidth = 0;
    int resizedHeight = 0;
    // The writes to one port, in order.
    std::vector<float> writesTo(std::uint32_t port) const;
    void clearRecords();

    // XTest, in the coordinates of the window the editor lives in at (originX, originY) of
    // the screen.
    void moveTo(CPoint where, int originX = kHostX, int originY = kHostY);
    void button(bool press, unsigned int number = 1);
    void click(CPoint where, int originX = kHostX, int originY = kHostY);
    // Idle calls for a few milliseconds, so that the UI's connection takes what the server sent.
    void settle();
    // Idle calls every couple of milliseconds until done() (five seconds at most).
    bool idleUntil(const std::function<bool()>& done);

    std::vector<Window> childrenOf(Window w);
    // Pixels of window w (at least area big) that differ from expected within area.
    int differingPixels(Window w, const FrameBuffer& expected, const CRect& area);
    // Idles until window w shows expected within area.
    bool shows(Window w, const FrameBuffer& expected, const CRect& area);

private:
    static void writeFunction(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol,
                              const void* buffer);
    static int resizeCallback(LV2UI_Feature_Handle handle, int width, int height);
    static void touchCallback(LV2UI_Feature_Handle handle, uint32_t port, bool grabbed);
    static LV2_URID mapUri(LV2_URID_Map_Handle handle, const char* uri);

    X11TestHost x11;
    Window parent = 0;
    LV2UI_Handle ui = nullptr;
    LV2UI_Widget widget = nullptr;
    const LV2UI_Idle_Interface* idleInterface = nullptr;
    const LV2UI_Show_Interface* showInterface = nullptr;
    LV2UI_Resize resizeFeature{this, &UiHost::resizeCallback};
    LV2UI_Touch touchFeature{this, &UiHost::touchCallback};
    LV2_URID_Map uridMap{this, &UiHost::mapUri};
    std::vector<std::string> uris;
};
