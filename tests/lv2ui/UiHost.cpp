// GoogleTest before Xlib, whose None macro it would otherwise meet.
#include <gtest/gtest.h>

#include "tests/lv2ui/UiHost.h"

#include <dlfcn.h>

#include <chrono>
#include <cstring>
#include <ostream>
#include <thread>

#include <lv2/atom/atom.h>

#include "editor/EditorLayout.h"

// Plays the host's half of the LV2 UI protocol. The library is loaded once per process by a
// singleton, and UiHost instantiates the UI through that singleton's descriptor, passing itself as
// controller and as feature handle. The static callbacks cast that pointer back and record writes,
// touches and sizes in the host, where tests read them. In the other direction, values go in
// through port_event, and pointer helpers send input and then run idle calls. A successful
// instantiate must come before port events, which pass the UI handle on unchecked.
void PrintTo(const PortWrite& write, std::ostream* os)
{
    *os << "port " << write.port << " = " << write.value;
}

void PrintTo(const PortTouch& touch, std::ostream* os)
{
    *os << "port " << touch.port << (touch.grabbed ? " grabbed" : " released");
}

UiModule& UiModule::get()
{
    // Built on the first call and kept until exit, so a failed load is not retried and its error
    // text stays readable.
    static UiModule module;
    return module;
}

UiModule::UiModule()
{
    // Joined without a separator, so TENSORA_LV2_BUNDLE has to end in a slash.
    const std::string path = bundlePath() + "Tensora_lv2ui.so";
    // RTLD_NOW resolves undefined functions here, so a missing one gives an error text instead of
    // ending the program at its first call.
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        error_ = dlerror();
        return;
    }
    auto* entry = reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(handle, "lv2ui_descriptor"));
    if (entry == nullptr) {
        error_ = "no lv2ui_descriptor in " + path;
        return;
    }
    descriptor_ = entry(0);
    if (descriptor_ == nullptr) {
        error_ = "lv2ui_descriptor(0) is null";
    }
}

std::string UiModule::bundlePath() const
{
    return TENSORA_LV2_BUNDLE;
}

UiHost::UiHost()
{
    if (hasDisplay()) {
        parent = x11.makeWindow(kHostX, kHostY, EditorLayout::kWidth, EditorLayout::kHeight);
    }
}

UiHost::~UiHost()
{
    // The UI goes before the window it may be embedded in. The X connection is a member, so it is
    // still open during this body.
    cleanup();
    if (hasDisplay()) {
        XDestroyWindow(x(), parent);
    }
}

bool UiHost::instantiate(bool withParent, bool withTouch, const char* pluginUri)
{
    const LV2UI_Descriptor* descriptor = UiModule::get().descriptor();
    // A second instantiate without cleanup is refused, since it would overwrite the only handle to
    // the live UI.
    if (descriptor == nullptr || ui != nullptr) {
        return false;
    }
    // The window id itself travels as the pointer value; it is not the address of a variable.
    const LV2_Feature parentFeature{LV2_UI__parent, reinterpret_cast<void*>(static_cast<std::uintptr_t>(parent))};
    const LV2_Feature resize{LV2_UI__resize, &resizeFeature};
    const LV2_Feature touch{LV2_UI__touch, &touchFeature};
    const LV2_Feature idleFeature{LV2_UI__idleInterface, nullptr};
    std::vector<const LV2_Feature*> features{&resize, &idleFeature};
    float factor = scaleFactor;
    // An all-zero entry ends the list. Keys and types go through the same mapUri the UI is
    // offered, so both sides agree on the numbers: on a fresh host ui:scaleFactor becomes 1 and
    // atom:Float 2.
    const LV2_Options_Option options[] = {
        {LV2_OPTIONS_INSTANCE, 0, mapUri(this, LV2_UI__scaleFactor), sizeof factor, mapUri(this, LV2_ATOM__Float),
         &factor},
        {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr},
    };
    const LV2_Feature map{LV2_URID__map, &uridMap};
    const LV2_Feature optionsFeature{LV2_OPTIONS__options, const_cast<LV2_Options_Option*>(options)};
    if (scaleFactor != 0.0f) {
        features.push_back(&map);
        features.push_back(&optionsFeature);
    }
    if (withParent) {
        features.push_back(&parentFeature);
    }
    if (withTouch) {
        features.push_back(&touch);
    }
    // LV2 feature arrays have no count; the null pointer marks the end.
    features.push_back(nullptr);
    widget = nullptr;
    const std::string bundle = UiModule::get().bundlePath();
    // The features and options are locals, so their addresses hold only during this call.
    // Callbacks may already arrive here, while ui is still null.
    ui = descriptor->instantiate(descriptor, pluginUri, bundle.c_str(), &UiHost::writeFunction, this, &widget,
                                 features.data());
    if (ui == nullptr) {
        return false;
    }
    idleInterface = static_cast<const LV2UI_Idle_Interface*>(descriptor->extension_data(LV2_UI__idleInterface));
    showInterface = static_cast<const LV2UI_Show_Interface*>(descriptor->extension_data(LV2_UI__showInterface));
    return true;
}

bool UiHost::setScaleFactor(float factor)
{
    const auto* options =
        static_cast<const LV2_Options_Interface*>(UiModule::get().descriptor()->extension_data(LV2_OPTIONS__interface));
    if (ui == nullptr || options == nullptr) {
        return false;
    }
    const LV2_Options_Option set[] = {
        {LV2_OPTIONS_INSTANCE, 0, mapUri(this, LV2_UI__scaleFactor), sizeof factor, mapUri(this, LV2_ATOM__Float),
         &factor},
        {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr},
    };
    return options->set(ui, set) == LV2_OPTIONS_SUCCESS;
}

// An id is the position in uris plus one, because LV2 reserves 0 for "not mapped". A known URI
// gets its old id and a new one is appended, so the third distinct URI gets 3. Entries are never
// removed, which keeps ids stable for the host's life.
LV2_URID UiHost::mapUri(LV2_URID_Map_Handle handle, const char* uri)
{
    auto* host = static_cast<UiHost*>(handle);
    for (std::size_t i = 0; i < host->uris.size(); ++i) {
        if (host->uris[i] == uri) {
            return static_cast<LV2_URID>(i + 1);
        }
    }
    host->uris.emplace_back(uri);
    return static_cast<LV2_URID>(host->uris.size());
}

void UiHost::cleanup()
{
    // The check makes repeated calls harmless, so the destructor can follow an explicit cleanup.
    if (ui != nullptr) {
        UiModule::get().descriptor()->cleanup(ui);
        ui = nullptr;
        widget = nullptr;
    }
}

void UiHost::portEvent(std::uint32_t port, float value)
{
    portEventRaw(port, sizeof value, 0, &value);
}

void UiHost::portEventRaw(std::uint32_t port, std::uint32_t size, std::uint32_t format, const void* buffer)
{
    UiModule::get().descriptor()->port_event(ui, port, size, format, buffer);
}

int UiHost::idle(int times)
{
    // Gives the last call's answer, or 0 if none was made; a nonzero answer does not end the loop.
    int answer = 0;
    for (int i = 0; i < times && ui != nullptr && idleInterface != nullptr; ++i) {
        answer = idleInterface->idle(ui);
    }
    return answer;
}

int UiHost::show()
{
    return showInterface != nullptr ? showInterface->show(ui) : -1;
}

int UiHost::hide()
{
    return showInterface != nullptr ? showInterface->hide(ui) : -1;
}

std::vector<float> UiHost::writesTo(std::uint32_t port) const
{
    std::vector<float> values;
    for (const PortWrite& write : writes) {
        if (write.port == port) {
            values.push_back(write.value);
        }
    }
    return values;
}

void UiHost::clearRecords()
{
    writes.clear();
    touches.clear();
}

void UiHost::writeFunction(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol,
                           const void* buffer)
{
    auto* host = static_cast<UiHost*>(controller);
    EXPECT_EQ(protocol, 0u) << "only the float protocol is used";
    EXPECT_EQ(size, sizeof(float));
    // EXPECT_EQ records a failure but carries on, so this second check keeps a malformed write
    // from being read as a float.
    if (protocol == 0 && size == sizeof(float)) {
        float value;
        std::memcpy(&value, buffer, sizeof value);
        host->writes.push_back({port, value});
    }
}

int UiHost::resizeCallback(LV2UI_Feature_Handle handle, int width, int height)
{
    auto* host = static_cast<UiHost*>(handle);
    host->resizedWidth = width;
    host->resizedHeight = height;
    // The request is recorded even without a display, but X rejects a zero size, and a negative
    // one would turn huge in the unsigned cast.
    if (host->hasDisplay() && width > 0 && height > 0) {
        XResizeWindow(host->x(), host->parent, static_cast<unsigned>(width), static_cast<unsigned>(height));
        // Waits until the server has handled the resize, so the UI finds the new size when it asks
        // over its own connection.
        XSync(host->x(), False);
    }
    return 0;
}

void UiHost::touchCallback(LV2UI_Feature_Handle handle, uint32_t port, bool grabbed)
{
    static_cast<UiHost*>(handle)->touches.push_back({port, grabbed});
}

void UiHost::moveTo(CPoint where, int originX, int originY)
{
    x11.moveTo(originX + where.x, originY + where.y);
    settle();
}

void UiHost::button(bool press, unsigned int number)
{
    x11.button(number, press);
    settle();
}

void UiHost::click(CPoint where, int originX, int originY)
{
    // The move settles first, so the press lands on the new position; press and release then
    // settle separately.
    moveTo(where, originX, originY);
    button(true);
    button(false);
}

void UiHost::settle()
{
    for (int i = 0; i < 3; ++i) {
        idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool UiHost::idleUntil(const std::function<bool()>& done)
{
    // The leading :: picks the free function, which this member's name would otherwise hide.
    return ::idleUntil(done, [this] { idle(); });
}

std::vector<Window> UiHost::childrenOf(Window w)
{
    XSync(x(), False);
    return x11.childrenOf(w);
}

int UiHost::differingPixels(Window w, const FrameBuffer& expected, const CRect& area)
{
    return x11.differingPixels(w, expected.data(), expected.width(), expected.height(), area);
}

bool UiHost::shows(Window w, const FrameBuffer& expected, const CRect& area)
{
    // Compares afresh on each poll and accepts only an exact match, with no differing pixel in the
    // area.
    return idleUntil([&] { return differingPixels(w, expected, area) == 0; });
}
