// A Windows host for the instrument's own window: loads Tensora.dll through its entry, opens
// its editor in a top-level window of its own, plays the session of
// tests/editor_window/InstrumentSession.h into it with window messages, as a host's message
// loop delivers them, and writes what the plug-in ends with and what the window shows, for
// the comparison with the Linux build that plays the same session under Xvfb.
//   WineInstrument <Tensora.dll> <output stem>      (writes stem.txt and stem.raw)
// Exit status: 0 every check passed, 1 a check failed, 2 bad arguments, 3 a file could not
// be written.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tests/editor_window/InstrumentSession.h"
#include "tools/vsthost/PluginModule.h"

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;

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

void pumpMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

HWND makeHostWindow()
{
    static const wchar_t className[] = L"TensoraInstrumentHostWindow";
    static bool registered = false;
    if (!registered) {
        WNDCLASSW description{};
        description.lpfnWndProc = DefWindowProcW;
        description.hInstance = GetModuleHandleW(nullptr);
        description.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
        description.lpszClassName = className;
        registered = RegisterClassW(&description) != 0;
    }
    HWND window = CreateWindowExW(0, className, L"host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 40, 30, kWidth,
                                  kHeight, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    pumpMessages();
    return window;
}

// What the screen shows of window, read back from its device context, made opaque.
std::vector<std::uint32_t> screenPixels(HWND window)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
    UpdateWindow(window);
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof(format.bmiHeader);
    format.bmiHeader.biWidth = kWidth;
    format.bmiHeader.biHeight = -kHeight;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(window);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP section = CreateDIBSection(screen, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (section != nullptr && bits != nullptr) {
        HGDIOBJ previous = SelectObject(memory, section);
        BitBlt(memory, 0, 0, kWidth, kHeight, screen, 0, 0, SRCCOPY);
        GdiFlush();
        const auto* words = static_cast<const std::uint32_t*>(bits);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            pixels[i] = words[i] | 0xff000000u;
        }
        SelectObject(memory, previous);
        DeleteObject(section);
    }
    DeleteDC(memory);
    ReleaseDC(window, screen);
    return pixels;
}

LPARAM pointParameter(CPoint where)
{
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(where.x)), static_cast<WORD>(static_cast<short>(where.y)));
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
    case SessionStep::Wheel: {
        POINT onScreen{step.where.x, step.where.y};
        ClientToScreen(window, &onScreen);
        const auto delta = static_cast<short>(step.notches * WHEEL_DELTA);
        SendMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(0, delta), pointParameter(CPoint(onScreen.x, onScreen.y)));
        break;
    }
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
    check(module->dispatch(effEditGetRect, 0, 0, &rect) == 1 && rect != nullptr && rect->right == kWidth &&
              rect->bottom == kHeight,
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
