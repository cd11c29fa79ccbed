#include "platform/gui/SmallFont.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int kScales[] = {100, 150, 200};

// The toolkit copies coverage from the atlas by these numbers without further checks.
TEST(SmallFont, EveryGlyphLiesInsideTheAtlasAndPrintableOnesHaveInkAtEveryScale)
{
    for (const int scale : kScales) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        const SmallFontData& font = smallFontData(scale);
        ASSERT_NE(font.coverage, nullptr);
        ASSERT_NE(font.glyphs, nullptr);
        for (int c = kSmallFontFirstChar; c <= kSmallFontLastChar; ++c) {
            SCOPED_TRACE(std::string("character '") + static_cast<char>(c) + "'");
            const SmallFontGlyph& g = font.glyphs[c - kSmallFontFirstChar];
            EXPECT_GT(g.advance, 0);
            EXPECT_GE(g.atlasX, 0);
            EXPECT_GE(g.atlasY, 0);
            EXPECT_LE(g.atlasX + g.width, font.atlasWidth);
            EXPECT_LE(g.atlasY + g.height, font.atlasHeight);
            if (c == ' ') {
                EXPECT_EQ(g.width * g.height, 0);
                continue;
            }
            ASSERT_GT(g.width, 0);
            ASSERT_GT(g.height, 0);
            // Within the font's line: the display centres ascent + descent.
            EXPECT_LE(g.bearingY, font.ascent);
            EXPECT_LE(g.height - g.bearingY, font.descent);
            int ink = 0;
            for (int y = 0; y < g.height; ++y) {
                for (int x = 0; x < g.width; ++x) {
                    ink += font.coverage[(g.atlasY + y) * font.atlasWidth + g.atlasX + x];
                }
            }
            EXPECT_GT(ink, 0);
        }
    }
}

// A value display's line fits its 15-pixel box, and numbers keep their width as they change,
// at every scale; the larger fonts are drawn larger.
TEST(SmallFont, LineFitsADisplayAndDigitsShareOneAdvanceAtEveryScale)
{
    for (const int scale : kScales) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        const SmallFontData& font = smallFontData(scale);
        EXPECT_LE(font.ascent + font.descent, 15 * scale / 100);
        EXPECT_GE(font.ascent, smallFontData(100).ascent * scale / 100);
        const int digit = font.glyphs['0' - kSmallFontFirstChar].advance;
        for (char c = '1'; c <= '9'; ++c) {
            EXPECT_EQ(font.glyphs[c - kSmallFontFirstChar].advance, digit) << c;
        }
    }
}

} // namespace
