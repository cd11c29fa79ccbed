// A Windows host for the instrument's own window: loads Tensora.dll through its entry, opens
// its editor in a top-level window of its own, plays the session of
// tests/editor_window/InstrumentSession.h into it with window messages, as a host's message
// loop delivers them, and writes what the plug-in ends with and what the window shows, for
// the comparison with the Linux build that plays the same session under Xvfb.
//   WineInstrument <Tensora.dll> <output stem>      (writes stem.txt and stem.raw)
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

void play(HWND window, const SessionStep& step)
{
    switch (step.kind) {
    case SessionStep::Press:
        SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, pointParameter(step.where));
        break;
    case SessionStep::Move:
        SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, pointParameter(step.where));
        break;
    case SessionStep::Release:
        SendMessageW(window, WM_LBUTTONUP, 0, pointParameter(step.where));
        break;
    case SessionStep::Wheel:
        sendWheel(window, step.where, step.notches, 0);
        break;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: WineInstrument <Tensora.dll> <output stem>\n");
        return 2;
    }
    std::string error;
    auto module = PluginModule::load(argv[1], hostCallback, error);
    if (module == nullptr) {
        std::fprintf(stderr, "WineInstrument: %s\n", error.c_str());
        return 1;
    }
    module->dispatch(effMainsChanged, 0, 1);

    ERect* rect = nullptr;
    check(module->dispatch(effEditGetRect, 0, 0, &rect) == 1 && rect != nullptr && rect->right == kEditorWidth &&
              rect->bottom == kEditorHeight,
          "effEditGetRect does not answer 400 x 300");
    // No window to live in: the host hears that the editor did not open.
    check(module->dispatch(effEditOpen, 0, 0, nullptr) == 0, "effEditOpen without a parent answered 1");

    HWND host = makeHostWindow();
    if (module->dispatch(effEditOpen, 0, 0, host) != 1) {
        check(false, "effEditOpen failed");
        return 1;
    }
    HWND window = GetWindow(host, GW_CHILD);
    check(window != nullptr && GetParent(window) == host, "the editor's window is not a child of the host's");
    module->dispatch(effEditIdle);
    pumpMessages();

    heard.clear();
    for (const SessionStep& step : instrumentSession()) {
        play(window, step);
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
    const bool written = writeSessionFiles(argv[2], sessionReport(parameters, heard), screenPixels(window));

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
