// Opens the VST3 build's plug view in a window of ours as a Windows host does (a host there
// offers no run loop), and checks that it shows its window and idles itself on a timer of its
// own while it is open, and that both are gone when the host removes it.
//   WineVst3View <module>
// Exit status: 0 passed, 1 a check failed (said on stderr), 2 bad arguments.
#include <cstdio>
#include <string>

#include "platform/vst3/Vst3Abi.h"
#include "tests/windows/Win32TestHost.h"
#include "tools/vsthost/SharedLibrary.h"

namespace {

using namespace vst3;

int failed(const char* what)
{
    std::fprintf(stderr, "WineVst3View: %s\n", what);
    return 1;
}

// Runs the message loop for a while as a host's does, counting the ticks of timers of the
// thread (a timer without a window, with its own procedure): the host makes none.
int threadTimerTicks(DWORD milliseconds)
{
    int ticks = 0;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_TIMER && message.hwnd == nullptr && message.lParam != 0) {
                ++ticks;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(5);
    }
    return ticks;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: WineVst3View <module>\n");
        return 2;
    }
    std::string why;
    void* library = sharedLibrary::open(argv[1], why);
    if (library == nullptr) {
        std::fprintf(stderr, "WineVst3View: %s: %s\n", argv[1], why.c_str());
        return 1;
    }
    auto* enter = reinterpret_cast<bool (*)()>(sharedLibrary::symbol(library, "InitDll"));
    auto* leave = reinterpret_cast<bool (*)()>(sharedLibrary::symbol(library, "ExitDll"));
    auto* get = reinterpret_cast<IPluginFactory* (*)()>(sharedLibrary::symbol(library, "GetPluginFactory"));
    if (enter == nullptr || leave == nullptr || get == nullptr || !enter()) {
        return failed("no module entry, exit or factory");
    }
    IPluginFactory* factory = get();
    PClassInfo info{};
    void* obj = nullptr;
    if (factory == nullptr || factory->getClassInfo(0, &info) != kResultOk ||
        factory->createInstance(reinterpret_cast<const char*>(info.cid),
                                reinterpret_cast<const char*>(kComponentIid.bytes), &obj) != kResultOk) {
        return failed("no component");
    }
    auto* component = static_cast<IComponent*>(obj);
    if (component->queryInterface(kEditControllerIid.bytes, &obj) != kResultOk) {
        return failed("no edit controller");
    }
    auto* controller = static_cast<IEditController*>(obj);
    component->initialize(nullptr);

    int status = 0;
    IPlugView* view = controller->createView("editor");
    ViewRect size{};
    if (view == nullptr || view->isPlatformTypeSupported(kPlatformTypeHWND) != kResultTrue ||
        view->getSize(&size) != kResultOk || size.right <= 0 || size.bottom <= 0) {
        status = failed("no view for an HWND, or one without a size");
    } else {
        HWND host = makeHostWindow(size.right, size.bottom);
        if (view->attached(host, kPlatformTypeHWND) != kResultOk) {
            status = failed("the view refused the host's window");
        } else {
            // 30 ms a tick: some ten in 400 ms, however slow the machine.
            const int open = threadTimerTicks(400);
            if (GetWindow(host, GW_CHILD) == nullptr) {
                status = failed("the view shows no window in the host's");
            } else if (open < 3) {
                std::fprintf(stderr, "WineVst3View: %d ticks of the view's own timer in 400 ms\n", open);
                status = 1;
            }
            view->removed();
            const int closed = threadTimerTicks(200);
            if (GetWindow(host, GW_CHILD) != nullptr) {
                status = failed("the view's window stays after removed()");
            } else if (closed != 0) {
                std::fprintf(stderr, "WineVst3View: the view's timer ticks on after removed() (%d)\n", closed);
                status = 1;
            }
            if (status == 0) {
                std::printf("WineVst3View: the view opened, idled itself %d times in 400 ms and closed\n", open);
            }
        }
        DestroyWindow(host);
    }
    if (view != nullptr) {
        view->release();
    }
    component->terminate();
    controller->release();
    component->release();
    leave();
    sharedLibrary::close(library);
    return status;
}
