/*
 * Answers the toolkit's bitmap and font lookups with data computed in memory. Each table is built
 * on first use inside a function-local static and then stays unchanged, so the pointers handed out
 * remain valid while the tests run. The pixels come from frameColor and backgroundPixel, which
 * tests can also call for the value they expect, and glyphAdvance follows the same width rule as
 * the font atlas. A change to one of these rules therefore alters both the data and the
 * expectations, and also the golden pictures.
 */
#include "tests/gui/FakeResources.h"

#include <map>
#include <vector>

#include "platform/gui/SmallFont.h"
#include "platform/os/BitmapResource.h"
#include "tests/gui/BmpBuilder.h"

namespace fake {

namespace {

// The height is that of the whole strip with its frames stacked downwards, so it must be a
// multiple of the frame count: 1708 / 61 = 28 for the knob.
struct Strip
{
    int id;
    int width;
    int height;
    int frames;
};

constexpr Strip kStrips[] = {
    {kTypeKey, 30, 30, 2},     {kTypeLabels, 40, 100, 5}, {kSliderHandle, 22, 22, 1}, {kSliderTrack, 30, 100, 1},
    {kKnob, 28, 1708, 61},     {kAbout, 250, 230, 1},     {kDoubleKey, 9, 30, 2},      {kHalveKey, 9, 30, 2},
    {kPageKey, 20, 160, 2},
};

// Finds the frame from the row: in the 30 x 30 key with 2 frames, row 20 is 20 / 15 = frame 1.
std::vector<std::uint8_t> stripBitmap(const Strip& s, bool fileHeader)
{
    const int frameHeight = s.height / s.frames;
    BmpLayout layout;
    layout.fileHeader = fileHeader;
    return makeBmp(
        s.width, s.height,
        [&](int x, int y) -> std::uint32_t {
            const int frame = y / frameHeight;
            if (x == 0 && y % frameHeight == 0) {
                return 0;
            }
            return frameColor(s.id, frame) & 0xFFFFFFu;
        },
        layout);
}

const std::map<int, std::vector<std::uint8_t>>& table()
{
    static const std::map<int, std::vector<std::uint8_t>> bitmaps = [] {
        std::map<int, std::vector<std::uint8_t>> t;
        t[kBackground] = makeBmp(400, 300, [](int x, int y) { return backgroundPixel(x, y) & 0xFFFFFFu; });
        for (const Strip& s : kStrips) {
            // Only the type key goes without a file header, so that the loader meets both forms.
            t[s.id] = stripBitmap(s, s.id != kTypeKey);
        }
        // Relies on the type key being the first entry of kStrips. This copy does get a file
        // header, and loses its last 7 bytes.
        std::vector<std::uint8_t> cut = stripBitmap(kStrips[0], true);
        cut.resize(cut.size() - 7);
        t[kTruncated] = cut;
        return t;
    }();
    return bitmaps;
}

// Varies the width by character code so that mixed-up glyphs change the measurements: 'A' is 65,
// 65 % 3 = 2, width 4. A space has no box at all.
int glyphWidth(int code)
{
    return code == ' ' ? 0 : 2 + code % 3;
}

// The pointers in data refer to the storage of the two vectors. Moving the struct keeps them
// valid, but a copy would still point into the original's vectors.
struct FontTables
{
    std::vector<SmallFontGlyph> glyphs;
    std::vector<std::uint8_t> coverage;
    SmallFontData data{};
};

const FontTables& fontTables()
{
    static const FontTables tables = [] {
        FontTables t;
        constexpr int kHeight = 7;
        int atlasWidth = 0;
        for (int c = kSmallFontFirstChar; c <= kSmallFontLastChar; ++c) {
            atlasWidth += glyphWidth(c);
        }
        // The glyphs stand side by side in one row, so the total width, which is also the row
        // stride, has to be summed before any coverage can be written.
        t.coverage.assign(static_cast<std::size_t>(atlasWidth) * kHeight, 0);
        int x = 0;
        for (int c = kSmallFontFirstChar; c <= kSmallFontLastChar; ++c) {
            const int w = glyphWidth(c);
            const int h = w == 0 ? 0 : kHeight;
            t.glyphs.push_back({static_cast<std::int16_t>(x), 0, static_cast<std::int16_t>(w),
                                static_cast<std::int16_t>(h), 0, static_cast<std::int16_t>(kHeight),
                                static_cast<std::int16_t>(c == ' ' ? 3 : w + 1)});
            // A solid left stem, half-covered rest, a faint foot: three coverage levels.
            for (int gy = 0; gy < h; ++gy) {
                for (int gx = 0; gx < w; ++gx) {
                    // The stem test comes first, so the lowest pixel of the stem is 255 too, not
                    // 64.
                    const std::uint8_t v = gx == 0 ? 255 : (gy == h - 1 ? 64 : 128);
                    t.coverage[static_cast<std::size_t>(gy) * atlasWidth + x + gx] = v;
                }
            }
            x += w;
        }
        t.data.ascent = 7;
        t.data.descent = 2;
        t.data.atlasWidth = static_cast<std::int16_t>(atlasWidth);
        t.data.atlasHeight = kHeight;
        t.data.coverage = t.coverage.data();
        t.data.glyphs = t.glyphs.data();
        return t;
    }();
    return tables;
}

} // namespace

std::uint32_t frameColor(int id, int frame)
{
    // A base colour per bitmap; frames step red up and green down, in big steps for the
    // short strips so that a pressed key looks pressed.
    struct Base
    {
        int id;
        int r, g, b;
        int step;
    };
    static constexpr Base kBases[] = {
        {kTypeKey, 60, 200, 60, 90},     {kTypeLabels, 40, 220, 200, 40}, {kSliderHandle, 250, 250, 250, 0},
        {kSliderTrack, 90, 90, 110, 0},  {kKnob, 40, 250, 120, 3},        {kAbout, 240, 200, 120, 0},
        {kDoubleKey, 60, 200, 100, 90},  {kHalveKey, 60, 200, 160, 90},   {kPageKey, 30, 200, 230, 90},
    };
    // An id without an entry, such as the background's, falls back to grey with a step of 10.
    Base base{id, 128, 128, 128, 10};
    for (const Base& b : kBases) {
        if (b.id == id) {
            base = b;
        }
    }
    // Keeps a channel from spilling into its neighbour: grey at frame 13 would have green 128 -
    // 130 = -2, which becomes 0.
    const auto channel = [](int v) { return static_cast<std::uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); };
    return 0xFF000000u | (channel(base.r + frame * base.step) << 16) | (channel(base.g - frame * base.step) << 8) |
           channel(base.b);
}

// Red and green repeat every 256 pixels, within the 400 x 300 picture: (300, 10) gives red 44 and
// green 10, 0xFF2C0AC0.
std::uint32_t backgroundPixel(int x, int y)
{
    return 0xFF000000u | (static_cast<std::uint32_t>(x & 0xFF) << 16) | (static_cast<std::uint32_t>(y & 0xFF) << 8) |
           0xC0u;
}

// Must give the same advance as the glyph entries in fontTables. Going through unsigned char keeps
// codes above 127 positive where char is signed; a negative remainder would otherwise shrink the
// width.
int glyphAdvance(char c)
{
    const int code = static_cast<unsigned char>(c);
    return code == ' ' ? 3 : glyphWidth(code) + 1;
}

} // namespace fake

// Returns a view of bytes that the table keeps owning, or an empty one for an unknown id, which is
// how kMissing comes to be missing.
BitmapResourceBytes findBitmapResource(int id)
{
    const auto& t = fake::table();
    const auto it = t.find(id);
    if (it == t.end()) {
        return {};
    }
    return {it->second.data(), it->second.size()};
}

// The scale is ignored, so text measures and draws the same at every scale.
const SmallFontData& smallFontData(int /*scalePercent*/)
{
    return fake::fontTables().data;
}
