// The toolkit's small font: Liberation Sans at 11 pixels times the window's scale,
// characters 32 to 126 rendered with grey anti-aliasing into one coverage atlas per scale,
// with each glyph's metrics.
#pragma once

#include "resources/generator/Typeface.h"

#include <cstdint>
#include <string>
#include <vector>

struct AtlasGlyph
{
    int atlasX = 0;
    int atlasY = 0;
    int width = 0;
    int height = 0;
    int bearingX = 0;
    int bearingY = 0;
    int advance = 0;
};

struct SmallFontAtlas
{
    int ascent = 0;
    int descent = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> coverage; // width x height, rows from the top
    std::vector<AtlasGlyph> glyphs;     // characters 32 to 126
};

constexpr double kSmallFontPixels = 11;
constexpr int kSmallFontFirst = 32;
constexpr int kSmallFontLast = 126;

SmallFontAtlas renderSmallFont(const Typeface& type, int scalePercent = 100);

struct ScaledAtlas
{
    int scalePercent;
    SmallFontAtlas atlas;
};

// The C++ source that defines smallFontData(scalePercent) with these atlases (the first
// one at 100 percent).
std::string smallFontSource(const std::vector<ScaledAtlas>& atlases);
