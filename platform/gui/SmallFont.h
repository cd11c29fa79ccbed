// The glyphs of the toolkit's small font (kNormalFontSmall: Liberation Sans, which has
// Arial's metrics, at 11 pixels times the window's scale), pre-rendered with anti-aliasing by the resource
// generator and compiled into the module, so that no font library is loaded at run time.
#pragma once

#include <cstdint>

struct SmallFontGlyph
{
    std::int16_t atlasX;   // where the glyph's coverage lies in the atlas
    std::int16_t atlasY;
    std::int16_t width;    // size of its coverage box (0 x 0 for a space)
    std::int16_t height;
    std::int16_t bearingX; // from the pen position to the box's left edge
    std::int16_t bearingY; // from the baseline up to the box's top edge
    std::int16_t advance;  // pen movement to the next character
};

struct SmallFontData
{
    std::int16_t ascent;  // pixels above the baseline
    std::int16_t descent; // pixels below it
    std::int16_t atlasWidth;
    std::int16_t atlasHeight;
    const std::uint8_t* coverage;  // atlasWidth x atlasHeight, rows from the top, 0..255
    const SmallFontGlyph* glyphs;  // 95 entries: characters 32 to 126
};

constexpr int kSmallFontFirstChar = 32;
constexpr int kSmallFontLastChar = 126;

// The font drawn for a scale of the window (UiScale.h); the 100 % font for any other.
// Defined by the generated font table in resources/.
const SmallFontData& smallFontData(int scalePercent = 100);
