// The Win32 child window: a window of our own class inside the host's, painted from the
// frame buffer. The host's message loop delivers its messages on the thread that opened the
// editor, so pumpEvents has nothing to do; a window timer keeps the frame drawing while the
// host runs a modal loop of its own and sends no idle calls.
//
// The class is registered under this module's own instance with a name that holds the
// instance's address, so that two plug-in modules in one host (or two copies of this one)
// never share a class and its window procedure. It is unregistered when the module unloads:
// the class lives in a static object, whose destructor the module's runtime calls on
// DLL_PROCESS_DETACH; a class left behind would point at a window procedure that is gone,
// and a later load of the module could not register its own.
#include <windows.h>
#include <windowsx.h>

#include <cstdint>

#include "platform/gui/FrameBuffer.h"
#include "platform/gui/PlatformWindow.h"

namespace {

constexpr UINT_PTR kRedrawTimer = 1;
// Sent to a child window (of a per-monitor DPI-aware host) after its top-level window moved
// to a monitor of another DPI; named here for headers that predate it.
constexpr UINT kDpiChangedAfterParent = 0x02E3;
constexpr UINT kRedrawMilliseconds = 33; // about 30 Hz

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

HINSTANCE ownInstance()
{
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&windowProcedure), &module);
    return module;
}

class WindowClass
{
public:
    WindowClass() = default;
    WindowClass(const WindowClass&) = delete;
    WindowClass& operator=(const WindowClass&) = delete;

    ~WindowClass()
    {
        if (registered) {
            UnregisterClassW(name, instance);
        }
    }

    // Registers the class on first use; null when it cannot be.
    const wchar_t* use()
    {
        AcquireSRWLockExclusive(&lock);
        if (!registered) {
            instance = ownInstance();
            makeName();
            WNDCLASSEXW description{};
            description.cbSize = sizeof(description);
            description.lpfnWndProc = windowProcedure;
            description.hInstance = instance;
            description.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
            description.lpszClassName = name;
            registered = instance != nullptr && RegisterClassExW(&description) != 0;
        }
        const bool ready = registered;
        ReleaseSRWLockExclusive(&lock);
        return ready ? name : nullptr;
    }

    HINSTANCE moduleInstance() const { return instance; }

private:
    void makeName()
    {
        static const wchar_t prefix[] = L"TensoraEditor";
        static const wchar_t digits[] = L"0123456789abcdef";
        int length = 0;
        for (const wchar_t* p = prefix; *p != 0; ++p) {
            name[length++] = *p;
        }
        const auto address = reinterpret_cast<std::uintptr_t>(instance);
        for (int shift = static_cast<int>(sizeof(address) * 8) - 4; shift >= 0; shift -= 4) {
            name[length++] = digits[(address >> shift) & 0xf];
        }
        name[length] = 0;
    }

    SRWLOCK lock = SRWLOCK_INIT;
    bool registered = false;
    HINSTANCE instance = nullptr;
    wchar_t name[48] = {};
};

WindowClass windowClass;

CButtonState keyState(WPARAM keys)
{
    CButtonState buttons = 0;
    if (keys & MK_LBUTTON) {
        buttons |= kLButton;
    }
    if (keys & MK_MBUTTON) {
        buttons |= kMButton;
    }
    if (keys & MK_RBUTTON) {
        buttons |= kRButton;
    }
    if (keys & MK_SHIFT) {
        buttons |= kShift;
    }
    if (keys & MK_CONTROL) {
        buttons |= kControl;
    }
    if (GetKeyState(VK_MENU) < 0) {
        buttons |= kAlt;
    }
    return buttons;
}

// Client coordinates, signed: during a drag the pointer may be left of or above the window.
CPoint clientPoint(LPARAM lParam)
{
    return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

// The DPI calls of Windows 10, looked up at run time: the module also loads on systems
// without them, where a DPI-aware host is one that called SetProcessDPIAware.
struct DpiCalls
{
    using Context = HANDLE;
    Context(WINAPI* threadContext)() = nullptr;
    Context(WINAPI* windowContext)(HWND) = nullptr;
    int(WINAPI* awareness)(Context) = nullptr;
    UINT(WINAPI* windowDpi)(HWND) = nullptr;
    UINT(WINAPI* systemDpi)() = nullptr;

    DpiCalls()
    {
        HMODULE user = GetModuleHandleW(L"user32.dll");
        if (user == nullptr) {
            return;
        }
        load(user, "GetThreadDpiAwarenessContext", threadContext);
        load(user, "GetWindowDpiAwarenessContext", windowContext);
        load(user, "GetAwarenessFromDpiAwarenessContext", awareness);
        load(user, "GetDpiForWindow", windowDpi);
        load(user, "GetDpiForSystem", systemDpi);
    }

    template <typename Function>
    static void load(HMODULE module, const char* name, Function& function)
    {
        function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    }

    bool complete() const
    {
        return threadContext != nullptr && windowContext != nullptr && awareness != nullptr &&
               windowDpi != nullptr && systemDpi != nullptr;
    }
};

const DpiCalls& dpiCalls()
{
    static const DpiCalls calls;
    return calls;
}

// The DPI of a window (or, for null, of the windows the calling thread makes), as the system
// reports it to a DPI-aware caller; 0 where the caller is unaware, and the system scales its
// windows itself.
UINT awareDpi(HWND window)
{
    const DpiCalls& calls = dpiCalls();
    if (calls.complete()) {
        const DpiCalls::Context context = window != nullptr ? calls.windowContext(window) : calls.threadContext();
        if (context == nullptr || calls.awareness(context) <= 0) { // -1 invalid, 0 unaware
            return 0;
        }
        return window != nullptr ? calls.windowDpi(window) : calls.systemDpi();
    }
    if (!IsProcessDPIAware()) {
        return 0;
    }
    HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen != nullptr) {
        ReleaseDC(nullptr, screen);
    }
    return dpi > 0 ? static_cast<UINT>(dpi) : 0;
}

class Win32Window final : public PlatformWindow
{
public:
    Win32Window(const FrameBuffer& pixels, WindowEvents& events) : pixels(pixels), events(events) {}
    ~Win32Window() override;

    bool open(HWND parent);
    void pumpEvents() override {}
    void present(const CRect& area) override;
    void resized() override;
    void* nativeHandle() const override { return window; }

    LRESULT handle(HWND from, UINT message, WPARAM wParam, LPARAM lParam);
    // From the window procedure: the window exists (before CreateWindowExW returns), and is gone.
    void attached(HWND created) { window = created; }
    void destroyed()
    {
        window = nullptr;
        held = 0;
    }

private:
    void paint();
    void press(CButtonState button, WPARAM wParam, LPARAM lParam);
    void release(CButtonState button, WPARAM wParam, LPARAM lParam);
    void dragEnded();

    const FrameBuffer& pixels;
    WindowEvents& events;
    HWND window = nullptr;
    bool closing = false;
    CButtonState held = 0; // our buttons pressed in the window and not yet released
    CPoint lastPoint;
};

bool Win32Window::open(HWND parent)
{
    const wchar_t* className = windowClass.use();
    if (className == nullptr || parent == nullptr || !IsWindow(parent)) {
        return false;
    }
    window = CreateWindowExW(0, className, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0,
                             pixels.width(), pixels.height(), parent, nullptr, windowClass.moduleInstance(), this);
    if (window == nullptr) {
        return false;
    }
    SetTimer(window, kRedrawTimer, kRedrawMilliseconds, nullptr);
    return true;
}

Win32Window::~Win32Window()
{
    closing = true; // nothing reaches the frame any more
    if (window != nullptr) {
        KillTimer(window, kRedrawTimer);
        if (GetCapture() == window) {
            ReleaseCapture();
        }
        // Clears window through WM_NCDESTROY. A host that destroyed its own window first
        // destroyed ours with it, and window is null already.
        DestroyWindow(window);
    }
}

void Win32Window::present(const CRect& area)
{
    const CRect part = area.intersect(pixels.bounds());
    if (window == nullptr || part.isEmpty()) {
        return;
    }
    const RECT r{part.left, part.top, part.right, part.bottom};
    InvalidateRect(window, &r, FALSE);
    UpdateWindow(window);
}

void Win32Window::resized()
{
    if (window != nullptr) {
        SetWindowPos(window, nullptr, 0, 0, pixels.width(), pixels.height(),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
        InvalidateRect(window, nullptr, FALSE);
    }
}

void Win32Window::paint()
{
    PAINTSTRUCT paintInfo;
    if (HDC context = BeginPaint(window, &paintInfo)) {
        BITMAPINFO format{};
        format.bmiHeader.biSize = sizeof(format.bmiHeader);
        format.bmiHeader.biWidth = pixels.width();
        format.bmiHeader.biHeight = -pixels.height(); // rows from the top, as in the buffer
        format.bmiHeader.biPlanes = 1;
        format.bmiHeader.biBitCount = 32;
        format.bmiHeader.biCompression = BI_RGB;
        // The whole picture; the update region clips it to what needs painting.
        SetDIBitsToDevice(context, 0, 0, static_cast<DWORD>(pixels.width()), static_cast<DWORD>(pixels.height()),
                          0, 0, 0, static_cast<UINT>(pixels.height()), pixels.data(), &format, DIB_RGB_COLORS);
    }
    EndPaint(window, &paintInfo);
}

void Win32Window::press(CButtonState button, WPARAM wParam, LPARAM lParam)
{
    // The window keeps the pointer until the last button goes up, wherever it moves.
    if (held == 0) {
        SetCapture(window);
    }
    held |= button;
    lastPoint = clientPoint(lParam);
    events.windowMouseDown(lastPoint, keyState(wParam) | button);
}

void Win32Window::release(CButtonState button, WPARAM wParam, LPARAM lParam)
{
    if ((held & button) == 0) {
        return; // its press went elsewhere, or losing the capture ended it already
    }
    held &= ~button;
    lastPoint = clientPoint(lParam);
    // The keys are those after the release; the button released belongs to the event.
    events.windowMouseUp(lastPoint, keyState(wParam) | button);
    if (held == 0 && GetCapture() == window) {
        ReleaseCapture(); // held is clear: the capture change it sends ends nothing
    }
}

// Another window took the pointer in mid-drag (a host's menu, a dialog, a task switch):
// the frame hears the release it would otherwise never get.
void Win32Window::dragEnded()
{
    const CButtonState buttons = held;
    held = 0;
    CButtonState modifiers = 0;
    if (GetKeyState(VK_SHIFT) < 0) {
        modifiers |= kShift;
    }
    if (GetKeyState(VK_CONTROL) < 0) {
        modifiers |= kControl;
    }
    if (GetKeyState(VK_MENU) < 0) {
        modifiers |= kAlt;
    }
    events.windowMouseUp(lastPoint, buttons | modifiers);
}

LRESULT Win32Window::handle(HWND from, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (closing) {
        return DefWindowProcW(from, message, wParam, lParam);
    }
    switch (message) {
    case WM_PAINT:
        paint();
        return 0;
    case WM_ERASEBKGND:
        return 1; // the paint covers every pixel
    case WM_TIMER:
        if (wParam == kRedrawTimer) {
            events.windowTimer();
            return 0;
        }
        break;
    case WM_LBUTTONDOWN:
        press(kLButton, wParam, lParam);
        return 0;
    case WM_MBUTTONDOWN:
        press(kMButton, wParam, lParam);
        return 0;
    case WM_RBUTTONDOWN:
        press(kRButton, wParam, lParam);
        return 0;
    case WM_LBUTTONUP:
        release(kLButton, wParam, lParam);
        return 0;
    case WM_MBUTTONUP:
        release(kMButton, wParam, lParam);
        return 0;
    case WM_RBUTTONUP:
        release(kRButton, wParam, lParam);
        return 0;
    case WM_MOUSEMOVE:
        lastPoint = clientPoint(lParam);
        events.windowMouseMoved(lastPoint, keyState(wParam));
        return 0;
    case WM_MOUSEWHEEL: {
        // In screen coordinates, unlike every other mouse message.
        POINT where{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ScreenToClient(from, &where);
        const float notches = static_cast<float>(GET_WHEEL_DELTA_WPARAM(wParam)) / WHEEL_DELTA;
        events.windowWheel(CPoint(where.x, where.y), notches, keyState(GET_KEYSTATE_WPARAM(wParam)));
        return 0;
    }
    case kDpiChangedAfterParent:
        if (const UINT dpi = awareDpi(from); dpi != 0) {
            events.windowScaleChanged(static_cast<double>(dpi) / 96.0);
        }
        return 0;
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lParam) != window && held != 0) {
            dragEnded();
        }
        return 0;
    default:
        break;
    }
    return DefWindowProcW(from, message, wParam, lParam);
}

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
        static_cast<Win32Window*>(creation->lpCreateParams)->attached(window);
    }
    auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        if (self != nullptr) {
            self->destroyed();
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
    if (self == nullptr) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return self->handle(window, message, wParam, lParam);
}

} // namespace

double PlatformWindow::systemScale(void* parent)
{
    const UINT dpi = awareDpi(static_cast<HWND>(parent));
    return dpi != 0 ? static_cast<double>(dpi) / 96.0 : 0.0;
}

std::unique_ptr<PlatformWindow> PlatformWindow::createTopLevel(const char* /*title*/, const FrameBuffer& /*pixels*/,
                                                               WindowEvents& /*events*/)
{
    return nullptr; // every Windows host gives the editor a window
}

std::unique_ptr<PlatformWindow> PlatformWindow::create(void* parent, const FrameBuffer& pixels, WindowEvents& events)
{
    auto window = std::make_unique<Win32Window>(pixels, events);
    if (!window->open(static_cast<HWND>(parent))) {
        return nullptr;
    }
    return window;
}
