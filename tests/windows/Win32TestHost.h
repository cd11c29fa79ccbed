// What the Windows test hosts under Wine share: a top-level window for an editor, the
// message loop run as a host runs it, mouse messages, and the window's pixels read back.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/gui/GuiTypes.h"

// The size of the editors under test, and so of the host's window.
constexpr int kEditorWidth = 400;
constexpr int kEditorHeight = 300;

// Lets the window messages that are waiting run, as a host's message loop does.
void pumpMessages();
void pumpMessagesFor(DWORD milliseconds);

// A visible top-level window of the editor's size (or of another), as a host makes for an
// editor.
HWND makeHostWindow(int width = kEditorWidth, int height = kEditorHeight);

// What the screen shows of window (its top-left width x height), read back from its device
// context, made opaque: 0xAARRGGBB words, rows from the top.
std::vector<std::uint32_t> screenPixels(HWND window, int width = kEditorWidth, int height = kEditorHeight);

// The lParam of a mouse message for a point.
LPARAM pointParameter(CPoint where);
// A wheel message as Windows sends it, the pointer in screen coordinates; where is in the
// window's, keyFlags the MK_ flags.
void sendWheel(HWND window, CPoint where, float notches, WPARAM keyFlags);
