// A Windows host for the instrument's own window: loads Tensora.dll through its entry, opens
// its editor in a top-level window of its own, plays the session of
// tests/editor_window/InstrumentSession.h into it with window messages, as a host's message
// loop delivers them, and writes what the plug-in ends with and what the window shows, for
// the comparison with the Linux build that plays the same session under Xvfb.
//   WineInstrument <Tensora.dll> <output stem> [2 | dpi]  (writes stem.txt and stem.raw)
// With 2 the host first tells the window a scale of 200 % (effVendorSpecific 'PreS'), and
// the session is played at doubled coordinates into the 800 x 600 window: it must end as the
// session at 100 % ends, with the picture twice the size. With dpi the host tells nothing but
// is DPI-aware (SetProcessDPIAware) on a system of 192 DPI: the window must take 200 % from
// the system alike.
// Exit status: 0 every check passed, 1 a check failed, 2 bad arguments, 3 a file could not
// be written.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/editor_window/InstrumentSession.h"
#include "tests/windows/Win32TestHost.h"
#include "tools/vsthost/PluginModule.h"

namespace {

int failures = 0;

void check(bool passed, const std::string& what)
{
    if (!passed) {
        std::fprintf(stderr, "WineInstrument: %s\n", what.c_str());
        ++failures;
    }
}

std::vector<SessionCall> heard;

VstIntPtr VSTCALLBACK hostCallback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float opt)
{
    if (opcode == audioMasterAutomate || opcode == audioMasterBeginEdit || opcode == audioMasterEndEdit) {
        heard.push_back({opcode, index, opt});
    }
    return opcode == audioMasterVersion ? 2400 : 0;
}

void play(HWND window, const SessionStep& step, int times)
{
    const CPoint where{step.where.x * times, step.where.y * times};
    switch (step.kind) {
    case SessionStep::Press:
        SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, pointParameter(where));
        break;
    case SessionStep::Move:
        SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, pointParameter(where));
        break;
    case SessionStep::Release:
        SendMessageW(window, WM_LBUTTONUP, 0, pointParameter(where));
        break;
    case SessionStep::Wheel:
        sendWheel(window, where, step.notches, 0);
        break;
    }
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc == 4 ? argv[3] : "";
    if ((argc != 3 && argc != 4) || (argc == 4 && mode != "2" && mode != "dpi")) {
        std::fprintf(stderr, "usage: WineInstrument <Tensora.dll> <output stem> [2 | dpi]\n");
        return 2;
    }
    const int times = argc == 4 ? 2 : 1;
    if (mode == "dpi") {
        check(SetProcessDPIAware() != 0, "SetProcessDPIAware failed");
    }
    const int width = kEditorWidth * times;
    const int height = kEditorHeight * times;
    std::string error;
    auto module = PluginModule::load(argv[1], hostCallback, error);
    if (module == nullptr) {
        std::fprintf(stderr, "WineInstrument: %s\n", error.c_str());
        return 1;
    }
    module->dispatch(effMainsChanged, 0, 1);
    if (mode == "2") {
        char ability[] = "supportsViewDpiScaling";
        check(module->dispatch(effCanDo, 0, 0, ability) == 1, "canDo supportsViewDpiScaling is not answered 1");
        check(module->dispatch(effVendorSpecific, kWindowScaleIndex, kWindowScaleValue, nullptr, 2.0f) == 1,
              "the host's scale message was not taken");
    }

    ERect* rect = nullptr;
    check(module->dispatch(effEditGetRect, 0, 0, &rect) == 1 && rect != nullptr && rect->right == width &&
              rect->bottom == height,
          "effEditGetRect does not answer the window's size at its scale");
    // No window to live in: the host hears that the editor did not open.
    check(module->dispatch(effEditOpen, 0, 0, nullptr) == 0, "effEditOpen without a parent answered 1");

    HWND host = makeHostWindow(width, height);
    if (module->dispatch(effEditOpen, 0, 0, host) != 1) {
        check(false, "effEditOpen failed");
        return 1;
    }
    HWND window = GetWindow(host, GW_CHILD);
    check(window != nullptr && GetParent(window) == host, "the editor's window is not a child of the host's");
    RECT client{};
    check(window != nullptr && GetClientRect(window, &client) && client.right == width && client.bottom == height,
          "the editor's window does not have the size of its scale");
    module->dispatch(effEditIdle);
    pumpMessages();

    heard.clear();
    for (const SessionStep& step : instrumentSession()) {
        play(window, step, times);
        module->dispatch(effEditIdle);
        pumpMessages();
    }
    module->dispatch(effEditIdle);
    pumpMessages();

    AEffect* effect = module->effect();
    float parameters[16];
    for (VstInt32 i = 0; i < 16; ++i) {
        parameters[i] = effect->getParameter(effect, i);
    }
    check(parameters[10] > 0.29f && parameters[10] < 0.31f, "the type key did not step the input type once");
    const bool written = writeSessionFiles(argv[2], sessionReport(parameters, heard), screenPixels(window, width, height));

    module->dispatch(effEditClose);
    check(GetWindow(host, GW_CHILD) == nullptr, "effEditClose left a window behind");
    // Open again at once, and leave it open: the plug-in's end closes it.
    check(module->dispatch(effEditOpen, 0, 0, host) == 1, "effEditOpen failed the second time");
    module.reset();
    check(GetWindow(host, GW_CHILD) == nullptr, "closing the plug-in left its window behind");
    DestroyWindow(host);
    if (!written) {
        std::fprintf(stderr, "WineInstrument: could not write %s.txt / .raw\n", argv[2]);
        return 3;
    }
    return failures == 0 ? 0 : 1;
}
