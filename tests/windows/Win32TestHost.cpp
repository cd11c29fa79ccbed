/*
 * Plays the host's part on the calling thread. Messages are pumped without blocking, until the
 * queue is empty or for a stretch of time, and making a host window ends with such a pump. Pixels
 * are read by copying the window's device context into a 32-bit bitmap. Wheel input is sent
 * straight to the window procedure, past the queue.
 */
#include "tests/windows/Win32TestHost.h"

void pumpMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void pumpMessagesFor(DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xfffffff0 to 0x10 is 32
    // ms. Zero milliseconds pumps nothing.
    while (GetTickCount() - start < milliseconds) {
        pumpMessages();
        Sleep(5);
    }
}

HWND makeHostWindow(int width, int height)
{
    static const wchar_t className[] = L"TensoraTestHostWindow";
    static bool registered = false;
    // A class name can be registered only once per module, so later windows reuse it.
    if (!registered) {
        WNDCLASSW description{};
        description.lpfnWndProc = DefWindowProcW;
        description.hInstance = GetModuleHandleW(nullptr);
        description.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
        description.lpszClassName = className;
        registered = RegisterClassW(&description) != 0;
    }
    HWND window = CreateWindowExW(0, className, L"host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 40, 30,
                                  width, height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    pumpMessages();
    return window;
}

std::vector<std::uint32_t> screenPixels(HWND window, int width, int height)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    UpdateWindow(window);
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof(format.bmiHeader);
    format.bmiHeader.biWidth = width;
    // A negative height puts the top row first in memory.
    format.bmiHeader.biHeight = -height;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(window);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP section = CreateDIBSection(screen, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (section != nullptr && bits != nullptr) {
        HGDIOBJ previous = SelectObject(memory, section);
        BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
        // GDI may batch the copy; it must be finished before the bits are read directly.
        GdiFlush();
        const auto* words = static_cast<const std::uint32_t*>(bits);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            // BI_RGB leaves the top byte without meaning, so alpha is set here.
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
    // Going through short keeps negative coordinates: -1 becomes 0xffff, which the receiver reads
    // back as -1.
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(where.x)), static_cast<WORD>(static_cast<short>(where.y)));
}

void sendWheel(HWND window, CPoint where, float notches, WPARAM keyFlags)
{
    POINT onScreen{where.x, where.y};
    ClientToScreen(window, &onScreen);
    // WHEEL_DELTA is 120, so -0.5 notches gives -60.
    const auto delta = static_cast<short>(notches * WHEEL_DELTA);
    SendMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(keyFlags, delta), pointParameter(CPoint(onScreen.x, onScreen.y)));
}
