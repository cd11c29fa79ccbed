// A Windows host for the editor window: loads a plug-in module with an editor through its
// entry, opens the editor in a top-level window of its own, plays the scripted gesture into
// it with window messages, and reads the window's pixels back. It checks what a Windows host
// relies on (a child window of the module's own class, capture during a drag, the wheel,
// the controls' values, redrawing while no idle calls come, nothing left after close, the
// class gone with the module) and writes two pictures for the comparison with the Linux
// build, which must draw the same from the same gesture.
//   WineEditor <window fixture module> <window pixels file> <frame buffer file>
// Pictures: raw 0xAARRGGBB words, rows from the top, 400 x 300.
// Exit status: 0 every check passed, 1 a check failed, 2 bad arguments, 3 a file could not
// be written.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tests/gui_window/EditorScript.h"
#include "tests/gui_window/FixtureLayout.h"
#include "tests/gui_window/WindowFixtureQueries.h"
#include "tests/windows/Win32TestHost.h"
#include "tools/vsthost/PluginModule.h"

namespace {

int failures = 0;

void check(bool passed, const std::string& what)
{
    if (!passed) {
        std::fprintf(stderr, "WineEditor: %s\n", what.c_str());
        ++failures;
    }
}

VstIntPtr VSTCALLBACK hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

std::string text(const WindowEvent& e)
{
    static const char* const names[] = {"down", "up", "moved", "wheel"};
    char line[96];
    std::snprintf(line, sizeof line, "%s (%d, %d) buttons 0x%x distance %g", names[e.kind], e.where.x, e.where.y,
                  e.buttons, static_cast<double>(e.distance));
    return line;
}

bool writePicture(const char* path, const std::vector<std::uint32_t>& pixels)
{
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(pixels.data(), 4, pixels.size(), file) == pixels.size();
    return std::fclose(file) == 0 && written;
}

class Editor
{
public:
    explicit Editor(PluginModule& module) : module(module) {}

    bool open(HWND parent) { return module.dispatch(effEditOpen, 0, 0, parent) == 1; }
    void idle() { module.dispatch(effEditIdle); }
    void close() { module.dispatch(effEditClose); }
    HWND window() const { return reinterpret_cast<HWND>(module.dispatch(effVendorSpecific, kFixtureWindow)); }
    bool modal() const { return module.dispatch(effVendorSpecific, kFixtureModal) == 1; }
    float parameter(VstInt32 index) const { return module.effect()->getParameter(module.effect(), index); }
    void setParameter(VstInt32 index, float value) { module.effect()->setParameter(module.effect(), index, value); }

    std::vector<WindowEvent> received() const
    {
        std::vector<WindowEvent> events;
        const auto count = module.dispatch(effVendorSpecific, kFixtureEvent);
        for (VstIntPtr i = 0; i < count; ++i) {
            WindowEvent e;
            module.dispatch(effVendorSpecific, kFixtureEvent, i, &e);
            events.push_back(e);
        }
        return events;
    }

    std::vector<std::uint32_t> frameBuffer() const
    {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kEditorWidth) * kEditorHeight);
        check(module.dispatch(effVendorSpecific, kFixturePixels, 0, pixels.data()) == 1, "no frame buffer");
        return pixels;
    }

private:
    PluginModule& module;
};

int differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b)
{
    int count = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        count += ((a[i] ^ b[i]) & 0xffffff) != 0 ? 1 : 0;
    }
    return count;
}

WPARAM keyFlags(CButtonState keys)
{
    WPARAM flags = 0;
    flags |= (keys & kLButton) ? MK_LBUTTON : 0;
    flags |= (keys & kMButton) ? MK_MBUTTON : 0;
    flags |= (keys & kRButton) ? MK_RBUTTON : 0;
    flags |= (keys & kShift) ? MK_SHIFT : 0;
    flags |= (keys & kControl) ? MK_CONTROL : 0;
    return flags;
}

// Alt is not in the mouse messages: the window asks the keyboard state.
void holdAlt(bool down)
{
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_MENU] = down ? 0x80 : 0;
    SetKeyboardState(keys);
}

void play(HWND window, const std::vector<ScriptStep>& steps)
{
    CButtonState held = 0;
    for (const ScriptStep& step : steps) {
        const CButtonState button = step.keys & (kLButton | kMButton | kRButton);
        const UINT down = button == kLButton ? WM_LBUTTONDOWN : button == kMButton ? WM_MBUTTONDOWN : WM_RBUTTONDOWN;
        const UINT up = button == kLButton ? WM_LBUTTONUP : button == kMButton ? WM_MBUTTONUP : WM_RBUTTONUP;
        switch (step.kind) {
        case ScriptStep::Press:
            holdAlt((step.keys & kAlt) != 0);
            held = step.keys;
            SendMessageW(window, down, keyFlags(step.keys), pointParameter(step.where));
            check(GetCapture() == window, "the window does not hold the mouse during a drag");
            break;
        case ScriptStep::Move:
            SendMessageW(window, WM_MOUSEMOVE, keyFlags(held), pointParameter(step.where));
            break;
        case ScriptStep::Release:
            SendMessageW(window, up, keyFlags(step.keys & ~button), pointParameter(step.where));
            check(GetCapture() == nullptr, "the window keeps the mouse after the release");
            held = 0;
            holdAlt(false);
            break;
        case ScriptStep::Wheel:
            sendWheel(window, step.where, step.notches, keyFlags(step.keys));
            break;
        }
    }
}

std::wstring className(HWND window)
{
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

std::wstring hexDigits(std::uintptr_t value)
{
    wchar_t digits[2 * sizeof(value) + 1] = {};
    // long is 32 bits on 64-bit Windows as well; long long holds any address.
    std::swprintf(digits, sizeof digits / sizeof digits[0], L"%0*llx", static_cast<int>(2 * sizeof(value)),
                  static_cast<unsigned long long>(value));
    return digits;
}

// Opens the editor, plays the gesture, checks what arrived and what the screen shows, and
// writes both pictures.
bool scriptedGesture(PluginModule& module, const char* windowFile, const char* bufferFile)
{
    ERect* rect = nullptr;
    check(module.dispatch(effEditGetRect, 0, 0, &rect) == 1 && rect != nullptr && rect->right == kEditorWidth &&
              rect->bottom == kEditorHeight && rect->top == 0 && rect->left == 0,
          "effEditGetRect does not answer 400 x 300 before the window opens");

    HWND host = makeHostWindow();
    Editor editor(module);
    if (!editor.open(host)) {
        check(false, "effEditOpen failed");
        DestroyWindow(host);
        return true;
    }
    HWND window = editor.window();
    check(GetParent(window) == host && GetWindow(host, GW_CHILD) == window,
          "the editor's window is not the one child of the host's window");
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    const LONG wanted = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    check((style & wanted) == wanted, "the editor's window lacks a child window's styles");
    RECT client{};
    GetClientRect(window, &client);
    check(client.right == kEditorWidth && client.bottom == kEditorHeight, "the editor's window is not 400 x 300");
    // The class belongs to the module that made the window, under a name holding its handle.
    HMODULE owner = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(module.effect()->dispatcher), &owner);
    check(reinterpret_cast<HMODULE>(GetClassLongPtrW(window, GCLP_HMODULE)) == owner,
          "the window class is not registered under the plug-in module's instance");
    const std::wstring name = className(window);
    const std::wstring handleDigits = hexDigits(reinterpret_cast<std::uintptr_t>(owner));
    check(name.size() > handleDigits.size() &&
              name.compare(name.size() - handleDigits.size(), handleDigits.size(), handleDigits) == 0,
          "the window class name does not hold the module's handle");

    editor.idle();
    pumpMessages();
    check(differing(screenPixels(window), editor.frameBuffer()) == 0, "the first picture is not on screen");

    play(window, editorScript());
    editor.idle();
    pumpMessages();
    const auto seen = withoutHovering(editor.received());
    const auto expected = expectedEditorEvents();
    check(seen == expected, "the scripted gesture did not reach the frame as sent");
    if (seen != expected) {
        for (std::size_t i = 0; i < seen.size() || i < expected.size(); ++i) {
            std::fprintf(stderr, "  %-50s expected %s\n", i < seen.size() ? text(seen[i]).c_str() : "-",
                         i < expected.size() ? text(expected[i]).c_str() : "-");
        }
    }
    const auto shown = screenPixels(window);
    const auto buffer = editor.frameBuffer();
    check(differing(shown, buffer) == 0,
          "the window shows " + std::to_string(differing(shown, buffer)) + " pixels other than the frame buffer's");
    const bool written = writePicture(windowFile, shown) && writePicture(bufferFile, buffer);
    check(editor.parameter(kKnobParameter) > 0.25f, "the knob did not follow the drag up");
    check(editor.parameter(kKickParameter) == 0.0f && editor.parameter(kMovieParameter) == 0.25f,
          "the kick button did not step the movie bitmap");
    check(editor.parameter(kSliderParameter) < 0.5f, "the slider did not go where the click landed");
    check(editor.parameter(kSplashParameter) == 1.0f && editor.modal(), "the splash screen does not show");

    // Another window takes the mouse in mid-drag: the frame hears the release.
    const std::size_t before = editor.received().size();
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, pointParameter(CPoint(10, 12)));
    SetCapture(host);
    const auto afterCapture = editor.received();
    check(afterCapture.size() == before + 2 && afterCapture.back() == WindowEvent{WindowEvent::Up, {10, 12}, kLButton},
          "losing the mouse in mid-drag does not end the drag");
    ReleaseCapture();
    SendMessageW(window, WM_LBUTTONUP, 0, pointParameter(CPoint(10, 12)));
    check(editor.received().size() == before + 2, "a release after the drag ended reached the frame again");

    // A host in a modal loop sends no idle calls: what changes is drawn all the same, the
    // frame after the splash screen goes, then values the host sets.
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, pointParameter(CPoint(200, 100)));
    SendMessageW(window, WM_LBUTTONUP, 0, pointParameter(CPoint(200, 100)));
    check(!editor.modal(), "a click on the splash screen does not end it");
    pumpMessagesFor(300);
    check(differing(screenPixels(window), editor.frameBuffer()) == 0, "the timer did not redraw the frame");
    const auto beforePush = screenPixels(window);
    editor.setParameter(kKnobParameter, 0.0f);
    editor.setParameter(kSliderParameter, 1.0f);
    pumpMessagesFor(400);
    const auto afterPush = screenPixels(window);
    check(differing(afterPush, beforePush) > 0, "a value set while no idle calls came was not drawn");
    check(differing(afterPush, editor.frameBuffer()) == 0, "the window does not show the frame buffer after the timer");

    editor.close();
    check(!IsWindow(window) && GetWindow(host, GW_CHILD) == nullptr, "effEditClose left a window behind");
    DestroyWindow(host);
    return written;
}

void openAndCloseCycles(PluginModule& module)
{
    HWND host = makeHostWindow();
    Editor editor(module);
    for (int cycle = 0; cycle < 100; ++cycle) {
        if (!editor.open(host)) {
            check(false, "effEditOpen failed in cycle " + std::to_string(cycle));
            break;
        }
        if (cycle % 3 == 0) {
            editor.idle();
            pumpMessages();
        }
        editor.close(); // and open again at once
    }
    check(GetWindow(host, GW_CHILD) == nullptr, "open/close cycles left a window behind");

    // The host destroys its window before it closes the editor.
    check(editor.open(host), "effEditOpen failed after the cycles");
    DestroyWindow(host);
    editor.idle();
    editor.close();
    editor.close();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: WineEditor <window fixture module> <window pixels file> <frame buffer file>\n");
        return 2;
    }
    std::string error;
    auto module = PluginModule::load(argv[1], hostCallback, error);
    if (module == nullptr) {
        std::fprintf(stderr, "WineEditor: %s\n", error.c_str());
        return 1;
    }
    const bool written = scriptedGesture(*module, argv[2], argv[3]);
    openAndCloseCycles(*module);

    // The class goes with the module; loaded again, the module registers it anew.
    HWND host = makeHostWindow();
    Editor editor(*module);
    check(editor.open(host), "effEditOpen failed");
    const std::wstring name = className(editor.window());
    const auto instance = reinterpret_cast<HINSTANCE>(GetClassLongPtrW(editor.window(), GCLP_HMODULE));
    editor.close();
    module.reset();
    WNDCLASSEXW description{};
    description.cbSize = sizeof(description);
    check(!GetClassInfoExW(instance, name.c_str(), &description), "the window class outlived its module");
    module = PluginModule::load(argv[1], hostCallback, error);
    check(module != nullptr, "the module does not load again: " + error);
    if (module != nullptr) {
        Editor again(*module);
        check(again.open(host), "the editor does not open in a module loaded again");
        again.idle();
        again.close();
    }
    DestroyWindow(host);

    if (!written) {
        std::fprintf(stderr, "WineEditor: could not write the pictures\n");
        return 3;
    }
    std::printf("WineEditor: %s\n", failures == 0 ? "every check passed" : "checks failed");
    return failures == 0 ? 0 : 1;
}
