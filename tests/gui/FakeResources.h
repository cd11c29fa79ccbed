// Bitmaps and a font with known pixels in place of the module's resources, so that the
// toolkit's tests and golden pictures do not change when the art does. The bitmaps have the
// ids, sizes and frame counts of the real ones; every frame is a solid colour with a frame
// mark, except the background, a gradient.
#pragma once

#include <cstdint>

namespace fake {

constexpr int kBackground = 1000;    // 400 x 300
constexpr int kTypeKey = 1004;       // 30 x 30, 2 frames (a packed DIB, as Windows gives)
constexpr int kTypeLabels = 1005;    // 40 x 100, 5 frames
constexpr int kSliderHandle = 1006;  // 22 x 22
constexpr int kSliderTrack = 1007;   // 30 x 100
constexpr int kKnob = 1008;          // 28 x 1708, 61 frames
constexpr int kAbout = 1009;         // 250 x 230
constexpr int kDoubleKey = 1010;     // 9 x 30, 2 frames
constexpr int kHalveKey = 1011;      // 9 x 30, 2 frames
constexpr int kPageKey = 1012;       // 20 x 160, 2 frames
constexpr int kTruncated = 1990;     // a BMP file cut short
constexpr int kMissing = 1991;       // no such resource

// 0xFFRRGGBB of frame f of a strip bitmap (and of the single-frame ones, f = 0), away from
// its mark (the top-left pixel of every frame is black).
std::uint32_t frameColor(int id, int frame);
// The background's pixel.
std::uint32_t backgroundPixel(int x, int y);

// The fake font: glyph boxes 2 to 4 pixels wide by 7 high, advance one more than the width.
int glyphAdvance(char c);

} // namespace fake
