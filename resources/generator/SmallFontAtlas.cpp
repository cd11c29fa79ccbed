#include "resources/generator/SmallFontAtlas.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// At 100 percent; the scratch cell and the atlas grow with the scale.
constexpr int kAtlasWidth = 128;
constexpr int kCell = 24; // scratch surface per glyph, with the pen well inside
constexpr int kPenX = 6;
constexpr int kBaseline = 16;

struct Cell
{
    int size;
    int penX;
    int baseline;
};

Cell cellAt(int scalePercent)
{
    return {kCell * scalePercent / 100, kPenX * scalePercent / 100, kBaseline * scalePercent / 100};
}

double pixelsAt(int scalePercent)
{
    return kSmallFontPixels * scalePercent / 100.0;
}

struct Rendered
{
    AtlasGlyph metrics;
    std::vector<std::uint8_t> ink; // width x height
};

Rendered renderGlyph(const Typeface& type, char c, int scalePercent)
{
    const Cell cell = cellAt(scalePercent);
    const int size = cell.size;
    const int penX = cell.penX;
    const int baseline = cell.baseline;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, size, size);
    cairo_t* cr = cairo_create(surface);
    type.select(cr, FaceStyle::Regular, pixelsAt(scalePercent), CAIRO_HINT_STYLE_FULL);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);

    const char text[2] = {c, 0};
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text, &extents);
    cairo_move_to(cr, penX, baseline);
    cairo_show_text(cr, text);
    cairo_surface_flush(surface);

    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    int minX = size, minY = size, maxX = -1, maxY = -1;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (data[y * stride + x] != 0) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }

    Rendered r;
    r.metrics.advance = static_cast<int>(std::lround(extents.x_advance));
    if (maxX >= 0) {
        r.metrics.width = maxX - minX + 1;
        r.metrics.height = maxY - minY + 1;
        r.metrics.bearingX = minX - penX;
        r.metrics.bearingY = baseline - minY;
        for (int y = minY; y <= maxY; ++y) {
            for (int x = minX; x <= maxX; ++x) {
                r.ink.push_back(data[y * stride + x]);
            }
        }
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return r;
}

} // namespace

SmallFontAtlas renderSmallFont(const Typeface& type, int scalePercent)
{
    const int atlasWidth = kAtlasWidth * scalePercent / 100;
    SmallFontAtlas atlas;
    {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
        cairo_t* cr = cairo_create(surface);
        type.select(cr, FaceStyle::Regular, pixelsAt(scalePercent), CAIRO_HINT_STYLE_FULL);
        cairo_font_extents_t font;
        cairo_font_extents(cr, &font);
        atlas.ascent = static_cast<int>(std::lround(font.ascent));
        atlas.descent = static_cast<int>(std::lround(font.descent));
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }

    std::vector<Rendered> rendered;
    for (int c = kSmallFontFirst; c <= kSmallFontLast; ++c) {
        rendered.push_back(renderGlyph(type, static_cast<char>(c), scalePercent));
    }

    // Shelf packing in character order, one pixel apart so no glyph bleeds into another.
    int x = 0, y = 0, shelf = 0;
    for (Rendered& r : rendered) {
        if (r.metrics.width == 0) {
            continue;
        }
        if (x + r.metrics.width > atlasWidth) {
            x = 0;
            y += shelf + 1;
            shelf = 0;
        }
        r.metrics.atlasX = x;
        r.metrics.atlasY = y;
        x += r.metrics.width + 1;
        shelf = std::max(shelf, r.metrics.height);
    }
    atlas.width = atlasWidth;
    atlas.height = y + shelf;
    atlas.coverage.assign(static_cast<std::size_t>(atlas.width) * atlas.height, 0);
    for (const Rendered& r : rendered) {
        for (int gy = 0; gy < r.metrics.height; ++gy) {
            for (int gx = 0; gx < r.metrics.width; ++gx) {
                atlas.coverage[static_cast<std::size_t>(r.metrics.atlasY + gy) * atlas.width + r.metrics.atlasX + gx] =
                    r.ink[static_cast<std::size_t>(gy) * r.metrics.width + gx];
            }
        }
        atlas.glyphs.push_back(r.metrics);
    }
    return atlas;
}

namespace {

void appendAtlas(std::string& out, const ScaledAtlas& scaled)
{
    const SmallFontAtlas& atlas = scaled.atlas;
    const int p = scaled.scalePercent;
    char line[160];
    std::snprintf(line, sizeof line, "// %g pixels (%d percent).\n", kSmallFontPixels * p / 100.0, p);
    out += line;
    std::snprintf(line, sizeof line, "constexpr std::uint8_t kCoverage%d[%d * %d] = {\n", p, atlas.width, atlas.height);
    out += line;
    for (int y = 0; y < atlas.height; ++y) {
        for (int x0 = 0; x0 < atlas.width; x0 += 32) {
            out += "   ";
            for (int x = x0; x < std::min(atlas.width, x0 + 32); ++x) {
                std::snprintf(line, sizeof line, " %d,", atlas.coverage[static_cast<std::size_t>(y) * atlas.width + x]);
                out += line;
            }
            out += "\n";
        }
    }
    out += "};\n\n";
    out += "// atlas x, y, width, height, bearing x, bearing y, advance\n";
    std::snprintf(line, sizeof line, "constexpr SmallFontGlyph kGlyphs%d[%zu] = {\n", p, atlas.glyphs.size());
    out += line;
    for (std::size_t i = 0; i < atlas.glyphs.size(); ++i) {
        const AtlasGlyph& g = atlas.glyphs[i];
        const int c = kSmallFontFirst + static_cast<int>(i);
        const std::string shown = c == ' ' ? "space" : c == '\\' ? "backslash" : std::string(1, static_cast<char>(c));
        std::snprintf(line, sizeof line, "    {%d, %d, %d, %d, %d, %d, %d}, // %s\n", g.atlasX, g.atlasY, g.width,
                      g.height, g.bearingX, g.bearingY, g.advance, shown.c_str());
        out += line;
    }
    out += "};\n\n";
    std::snprintf(line, sizeof line, "constexpr SmallFontData kFont%d{%d, %d, %d, %d, kCoverage%d, kGlyphs%d};\n\n", p,
                  atlas.ascent, atlas.descent, atlas.width, atlas.height, p, p);
    out += line;
}

} // namespace

std::string smallFontSource(const std::vector<ScaledAtlas>& atlases)
{
    std::string out;
    char line[160];
    out += "// Generated by resources/generator (scripts/generate-resources.sh): do not edit.\n";
    out += "// Liberation Sans at 11 pixels times each scale of the window, grey anti-aliased coverage\n";
    out += "// of characters 32 to 126.\n";
    out += "#include \"platform/gui/SmallFont.h\"\n\nnamespace {\n\n";
    for (const ScaledAtlas& scaled : atlases) {
        appendAtlas(out, scaled);
    }
    out += "} // namespace\n\n";
    out += "const SmallFontData& smallFontData(int scalePercent)\n{\n";
    for (std::size_t i = 1; i < atlases.size(); ++i) {
        std::snprintf(line, sizeof line, "    if (scalePercent == %d) {\n        return kFont%d;\n    }\n",
                      atlases[i].scalePercent, atlases[i].scalePercent);
        out += line;
    }
    std::snprintf(line, sizeof line, "    return kFont%d;\n}\n", atlases.front().scalePercent);
    out += line;
    return out;
}
