// Opens the CLAP build's window in a window of ours as a Windows CLAP host does (the gui
// extension with the win32 API, driven on the host's timer), and checks that it shows its
// window, hides and shows again, and that destroy takes the window and the timer away.
//   WineClapWindow <module>
// Exit status: 0 passed, 1 a check failed (said on stderr), 2 bad arguments.
#include <cstdio>
#include <cstring>
#include <string>

#include "clap/entry.h"
#include "clap/ext/gui.h"
#include "clap/ext/timer-support.h"
#include "clap/plugin-factory.h"
#include "tests/windows/Win32TestHost.h"
#include "tools/vsthost/SharedLibrary.h"

namespace {

// The host's timer: one, kept here and run by hand between message loops.
struct Timer
{
    // CLAP_INVALID_ID means that no timer is registered; run and check both test for it.
    clap_id id = CLAP_INVALID_ID;
    std::uint32_t periodMs = 0;
    int registrations = 0;
};
Timer timer;

// The plug-in reaches this table through the host's get_extension. Registering always succeeds
// with id 1, so a second registration would replace the first one's period.
const clap_host_timer_support_t kHostTimer{
    [](const clap_host_t*, std::uint32_t period, clap_id* id) {
        timer.id = 1;
        timer.periodMs = period;
        ++timer.registrations;
        *id = timer.id;
        return true;
    },
    [](const clap_host_t*, clap_id id) {
        // Compared before the id is cleared, or the answer would be about CLAP_INVALID_ID instead
        // of the timer that was running.
        const bool known = id == timer.id;
        timer.id = CLAP_INVALID_ID;
        return known;
    },
};

// Returns the exit status for a failed check, so that a caller can report and set its status in
// one statement.
int failed(const char* what)
{
    std::fprintf(stderr, "WineClapWindow: %s\n", what);
    return 1;
}

// GW_CHILD finds a child whether it is visible or not. After hide this therefore asks that the
// window is gone from the host, not merely invisible.
bool hasChild(HWND host)
{
    return GetWindow(host, GW_CHILD) != nullptr;
}

// The host's loop for a while, with its timer's ticks.
void run(const clap_plugin_t* plugin, const clap_plugin_timer_support_t* timers, int ticks)
{
    for (int i = 0; i < ticks; ++i) {
        // Each round waits one whole period before its tick: at 30 ms, 5 ticks take about 150 ms.
        pumpMessagesFor(timer.periodMs);
        // Looked at anew in each round, because the plug-in may unregister its timer while
        // messages or a tick are being handled.
        if (timer.id != CLAP_INVALID_ID) {
            timers->on_timer(plugin, timer.id);
        }
    }
}

// Needs a plug-in whose init has succeeded, as CLAP forbids asking for extensions earlier. Once
// the host window exists, failures go into status rather than returning, so that destroy and
// DestroyWindow still run.
int check(const clap_plugin_t* plugin)
{
    const auto* gui = static_cast<const clap_plugin_gui_t*>(plugin->get_extension(plugin, CLAP_EXT_GUI));
    const auto* timers =
        static_cast<const clap_plugin_timer_support_t*>(plugin->get_extension(plugin, CLAP_EXT_TIMER_SUPPORT));
    if (gui == nullptr || timers == nullptr || !gui->is_api_supported(plugin, CLAP_WINDOW_API_WIN32, false)) {
        return failed("no gui or timer extension, or no win32 window");
    }
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // The order matters: create has to run before the timer is looked for and the size is asked.
    // The false asks for an embedded window, not a floating one, which is why set_parent follows.
    if (!gui->create(plugin, CLAP_WINDOW_API_WIN32, false) || timer.id == CLAP_INVALID_ID ||
        !gui->get_size(plugin, &width, &height) || width == 0 || height == 0) {
        return failed("no gui made, no timer registered or no size");
    }
    HWND host = makeHostWindow(static_cast<int>(width), static_cast<int>(height));
    clap_window_t window{};
    window.api = CLAP_WINDOW_API_WIN32;
    window.win32 = host;
    int status = 0;
    if (!gui->set_parent(plugin, &window) || !gui->show(plugin)) {
        status = failed("set_parent or show refused the host's window");
    } else {
        run(plugin, timers, 5);
        if (!hasChild(host)) {
            status = failed("the window shows nothing in the host's");
        }
        gui->hide(plugin);
        pumpMessages();
        // Once a check has failed the later ones are passed over, so stderr names the first
        // failure and not its consequences.
        if (status == 0 && hasChild(host)) {
            status = failed("the window stays after hide");
        }
        // The comma runs three ticks first and then looks for the child; if show refuses, neither
        // happens.
        if (status == 0 && (!gui->show(plugin) || (run(plugin, timers, 3), !hasChild(host)))) {
            status = failed("show after hide brings no window back");
        }
    }
    // The gui goes before the host's window. DestroyWindow takes child windows with it, so the
    // other order would hide a window that destroy had left behind.
    gui->destroy(plugin);
    pumpMessages();
    if (status == 0 && (hasChild(host) || timer.id != CLAP_INVALID_ID)) {
        status = failed("destroy leaves the window or the timer behind");
    }
    DestroyWindow(host);
    // Unregistering clears only the id, so the period is still there to print.
    if (status == 0) {
        std::printf("WineClapWindow: %u x %u window shown, hidden, shown again and destroyed (timer of %u ms)\n", width,
                    height, timer.periodMs);
    }
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: WineClapWindow <module>\n");
        return 2;
    }
    std::string why;
    void* library = sharedLibrary::open(argv[1], why);
    if (library == nullptr) {
        std::fprintf(stderr, "WineClapWindow: %s: %s\n", argv[1], why.c_str());
        return 1;
    }
    const auto* entry = static_cast<const clap_plugin_entry_t*>(sharedLibrary::symbol(library, "clap_entry"));
    // The entry must be initialised with the module's path before get_factory may be called.
    if (entry == nullptr || !entry->init(argv[1])) {
        return failed("no clap_entry, or it refused");
    }
    const auto* factory = static_cast<const clap_plugin_factory_t*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
    // Has to outlive the plug-in, which is given its address. It offers timer support and no other
    // extension, and the plug-in's requests to the host do nothing.
    const clap_host_t host{CLAP_VERSION_INIT, nullptr, "Tensora window check", "Veldrake", "", "1",
                           [](const clap_host_t*, const char* id) -> const void* {
                               return std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0 ? &kHostTimer : nullptr;
                           },
                           [](const clap_host_t*) {}, [](const clap_host_t*) {}, [](const clap_host_t*) {}};
    // Exactly one plug-in is expected; a missing factory or a count of 0 or 2 leaves plugin null
    // and fails below.
    const clap_plugin_t* plugin = factory != nullptr && factory->get_plugin_count(factory) == 1
                                      ? factory->create_plugin(factory, &host, factory->get_plugin_descriptor(factory, 0)->id)
                                      : nullptr;
    int status = 0;
    if (plugin == nullptr || !plugin->init(plugin)) {
        status = failed("the plug-in was not made or initialised");
    } else {
        status = check(plugin);
    }
    // Also runs after a failed init, since a created plug-in must still be destroyed.
    if (plugin != nullptr) {
        plugin->destroy(plugin);
    }
    // Comes after the plug-in is destroyed and before the library is closed, while the module's
    // code is still loaded.
    entry->deinit();
    sharedLibrary::close(library);
    return status;
}
