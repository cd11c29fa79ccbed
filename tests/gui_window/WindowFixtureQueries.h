// What a test host may ask the window fixture module through effVendorSpecific (index):
// the answers show what reached the editor's frame and what it holds.
#pragma once

#include "platform/vst/VstAbi.h"

// value = n, ptr = a WindowEvent: copies the n-th mouse event the frame received from its
// window; answers the count.
constexpr VstInt32 kFixtureEvent = fourCharCode("WEvt");
// ptr = room for 400 x 300 32-bit pixels: copies the frame buffer; answers 1 (0 when closed).
constexpr VstInt32 kFixturePixels = fourCharCode("WPix");
// Answers 1 while a modal view (the splash screen) shows.
constexpr VstInt32 kFixtureModal = fourCharCode("WMod");
// Answers the child window's own handle (Window id or HWND), 0 when closed.
constexpr VstInt32 kFixtureWindow = fourCharCode("WWin");
