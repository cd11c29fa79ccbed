// The gui and timer-support extensions: the VST 2.x plug-in's editor embedded in the host's
// window (X11 on Linux, Win32 on Windows), idled on the host's timer, as a VST 2.x host idles
// it. Main thread only.
#include <cstring>

#include "platform/clap/ClapAdapter.h"

namespace {

#ifdef _WIN32
constexpr const char* kWindowApi = CLAP_WINDOW_API_WIN32;
#else
constexpr const char* kWindowApi = CLAP_WINDOW_API_X11;
#endif

// How often the editor is idled: it draws and takes the pointer only then.
constexpr std::uint32_t kIdlePeriodMs = 30;

bool supported(const char* api, bool floating)
{
    return !floating && api != nullptr && std::strcmp(api, kWindowApi) == 0;
}

} // namespace

const clap_plugin_gui_t ClapAdapter::kGui{
    [](const clap_plugin_t*, const char* api, bool floating) { return supported(api, floating); },
    [](const clap_plugin_t*, const char** api, bool* floating) {
        if (api == nullptr || floating == nullptr) {
            return false;
        }
        *api = kWindowApi;
        *floating = false;
        return true;
    },
    [](const clap_plugin_t* p, const char* api, bool floating) { return of(p)->guiCreate(api, floating); },
    [](const clap_plugin_t* p) { of(p)->guiDestroy(); },
    [](const clap_plugin_t*, double) { return false; }, // set_scale: the window has one size
    [](const clap_plugin_t* p, std::uint32_t* width, std::uint32_t* height) { return of(p)->guiSize(width, height); },
    [](const clap_plugin_t*) { return false; },                            // can_resize
    [](const clap_plugin_t*, clap_gui_resize_hints_t*) { return false; }, // get_resize_hints
    [](const clap_plugin_t*, std::uint32_t*, std::uint32_t*) { return false; }, // adjust_size
    [](const clap_plugin_t* p, std::uint32_t width, std::uint32_t height) {
        std::uint32_t w = 0;
        std::uint32_t h = 0;
        return of(p)->guiSize(&w, &h) && w == width && h == height;
    },
    [](const clap_plugin_t* p, const clap_window_t* window) { return of(p)->guiSetParent(window); },
    [](const clap_plugin_t*, const clap_window_t*) { return false; }, // set_transient: embedded only
    [](const clap_plugin_t*, const char*) {},                         // suggest_title
    [](const clap_plugin_t* p) { return of(p)->guiShow(); },
    [](const clap_plugin_t* p) { return of(p)->guiHide(); },
};

const clap_plugin_timer_support_t ClapAdapter::kTimer{
    [](const clap_plugin_t* p, clap_id timer) { of(p)->onTimer(timer); },
};

bool ClapAdapter::guiCreate(const char* api, bool floating)
{
    // Without the host's timer the window would never draw.
    if (guiCreated || effect == nullptr || !supported(api, floating) || hostTimer == nullptr ||
        hostTimer->register_timer == nullptr) {
        return false;
    }
    if (!hostTimer->register_timer(host, kIdlePeriodMs, &timer)) {
        return false;
    }
    timerRegistered = true;
    guiCreated = true;
    return true;
}

void ClapAdapter::guiDestroy()
{
    closeEditor();
    if (timerRegistered && hostTimer->unregister_timer != nullptr) {
        hostTimer->unregister_timer(host, timer);
    }
    timerRegistered = false;
    timer = CLAP_INVALID_ID;
    guiCreated = false;
    hasParent = false;
}

bool ClapAdapter::guiSize(std::uint32_t* width, std::uint32_t* height) const
{
    if (width == nullptr || height == nullptr || effect == nullptr) {
        return false;
    }
    ERect* rect = nullptr;
    if (effect->dispatcher(effect, effEditGetRect, 0, 0, &rect, 0.0f) == 0 || rect == nullptr ||
        rect->right <= rect->left || rect->bottom <= rect->top) {
        return false;
    }
    *width = static_cast<std::uint32_t>(rect->right - rect->left);
    *height = static_cast<std::uint32_t>(rect->bottom - rect->top);
    return true;
}

bool ClapAdapter::guiSetParent(const clap_window_t* window)
{
    if (!guiCreated || window == nullptr || (window->api != nullptr && std::strcmp(window->api, kWindowApi) != 0) ||
        window->ptr == nullptr) {
        return false;
    }
    closeEditor();
    parent = *window;
    hasParent = true;
    openEditor();
    return editorOpen;
}

bool ClapAdapter::guiShow()
{
    if (!hasParent) {
        return false;
    }
    openEditor();
    return editorOpen;
}

bool ClapAdapter::guiHide()
{
    // The editor goes, and with it its window; show() opens it again in the same parent.
    closeEditor();
    return guiCreated;
}

void ClapAdapter::openEditor()
{
    if (editorOpen || !hasParent) {
        return;
    }
    // The parent as a VST 2.x host hands it: the X11 Window's number, or the HWND.
    editorOpen = effect->dispatcher(effect, effEditOpen, 0, 0, parent.ptr, 0.0f) != 0;
    if (editorOpen) {
        effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0.0f);
    }
}

void ClapAdapter::closeEditor()
{
    if (editorOpen) {
        effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
    }
    editorOpen = false;
}

void ClapAdapter::onTimer(clap_id id)
{
    if (!timerRegistered || id != timer) {
        return;
    }
    if (editorOpen) {
        effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0.0f);
    }
    // A range stepped in the window moves its knob's value without automation.
    noticeMovedValues();
}
