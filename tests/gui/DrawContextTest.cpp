// Fills, bitmap blits and text on the frame buffer, with their clipping.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/SmallFont.h"
#include "tests/gui/FakeResources.h"

namespace {

// Both constants are 0xAARRGGBB with full alpha, the form in which the tests read pixels back.
constexpr std::uint32_t kBlack = 0xFF000000u;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

// googletest builds a new fixture for each test, so every test starts with an untouched black
// buffer and a fresh context. The buffer must stay declared before the context, because members
// are built in that order and the context is constructed on it.
class DrawContextTest : public ::testing::Test
{
protected:
    FrameBuffer buffer{20, 10};
    CDrawContext context{buffer};

    // Does no bounds check of its own, so x must stay in 0 to 19 and y in 0 to 9.
    std::uint32_t at(int x, int y) const { return buffer.row(y)[x]; }
    int count(std::uint32_t pixel) const
    {
        int n = 0;
        for (int i = 0; i < buffer.width() * buffer.height(); ++i) {
            n += buffer.data()[i] == pixel;
        }
        return n;
    }
};

TEST_F(DrawContextTest, ANewBufferIsOpaqueBlack)
{
    EXPECT_EQ(count(kBlack), 200);
}

TEST_F(DrawContextTest, FillsStayInsideTheClipAndTheBuffer)
{
    context.setFillColor(kWhiteCColor);
    // The right edge of 50 lies past the 20-pixel buffer, so the clip that is kept ends at 20.
    context.setClipRect({5, 2, 50, 4});
    EXPECT_EQ(context.getClipRect(), CRect(5, 2, 20, 4));
    context.fillRect({-10, -10, 100, 100});
    // Right and bottom edges are exclusive: columns 5 to 19 and rows 2 and 3 are filled, 30
    // pixels. The four probes below sit on either side of those edges.
    EXPECT_EQ(count(kWhite), 15 * 2);
    EXPECT_EQ(at(5, 2), kWhite);
    EXPECT_EQ(at(4, 2), kBlack);
    EXPECT_EQ(at(19, 3), kWhite);
    EXPECT_EQ(at(5, 4), kBlack);
}

TEST_F(DrawContextTest, TranslucentFillBlendsAndRounds)
{
    context.setFillColor({255, 100, 0, 128});
    context.fillRect({0, 0, 1, 1});
    // 255*128/255 = 128, 100*128/255 = 50.2 -> 50; the result is opaque.
    EXPECT_EQ(at(0, 0), 0xFF803200u);
}

TEST_F(DrawContextTest, BitmapBlitReadsFromTheOffsetAndClips)
{
    std::vector<std::uint32_t> pixels(4 * 6);
    for (int i = 0; i < 24; ++i) {
        // Each pixel gets its own red value, i + 1, so a wrong offset or stride shows up as a
        // wrong colour. Alpha is left at 0, which is why the checks below add 0xFF000000: the blit
        // has to write opaque pixels.
        pixels[static_cast<std::size_t>(i)] = 0x00010000u * static_cast<std::uint32_t>(i + 1);
    }
    auto* bitmap = new CBitmap(4, 6, pixels);
    // The second 4 x 3 frame, placed at (18, 8): only 2 x 2 fit in the buffer.
    context.drawBitmap(*bitmap, {18, 8, 22, 11}, {0, 3});
    // Source row 3 starts at index 3 * 4 = 12. One pixel right and one down is 4 * 4 + 1 = 17.
    EXPECT_EQ(at(18, 8), 0xFF000000u | pixels[12]);
    EXPECT_EQ(at(19, 9), 0xFF000000u | pixels[17]);
    EXPECT_EQ(at(17, 8), kBlack);
    // A destination larger than what the bitmap holds past the offset stops at its edge.
    context.drawBitmap(*bitmap, {0, 0, 10, 10}, {2, 4});
    // From offset (2, 4) a 4 x 6 bitmap has only columns 2 and 3 and rows 4 and 5 left, so 2 x 2
    // pixels are drawn and (2, 0) and (0, 2) stay black.
    EXPECT_EQ(at(0, 0), 0xFF000000u | pixels[4 * 4 + 2]);
    EXPECT_EQ(at(1, 1), 0xFF000000u | pixels[5 * 4 + 3]);
    EXPECT_EQ(at(2, 0), kBlack);
    EXPECT_EQ(at(0, 2), kBlack);
    // A negative offset leaves a margin.
    context.drawBitmap(*bitmap, {10, 0, 20, 10}, {-1, -2});
    EXPECT_EQ(at(10, 1), kBlack);
    // Source pixel (0, 0) lands at 10 + 1, 0 + 2; the column and the two rows before it are the
    // margin.
    EXPECT_EQ(at(11, 2), 0xFF000000u | pixels[0]);
    bitmap->forget();
}

TEST_F(DrawContextTest, TextIsAlignedAndCentredVertically)
{
    const char* text = "Ab1";
    // With the fake font this is 5 + 5 + 4 = 14, so the expected left edges below are 0, 3 and 6.
    const int width = fake::glyphAdvance('A') + fake::glyphAdvance('b') + fake::glyphAdvance('1');
    EXPECT_EQ(context.getStringWidth(text), width);
    context.setFontColor(kWhiteCColor);

    // Each glyph's stem is its first column, full coverage, 7 rows from the box's top.
    struct Case
    {
        CHoriTxtAlign align;
        int expectedLeft;
    } cases[] = {{kLeftText, 0}, {kCenterText, (20 - width) / 2}, {kRightText, 20 - width}};
    const SmallFontData& font = smallFontData();
    // Ascent 7 and descent 2 make a line of 9 in a box of 10: (10 - 9) / 2 + 7 puts the baseline
    // at 7, and the glyphs cover rows 0 to 6.
    const int baseline = (10 - (font.ascent + font.descent)) / 2 + font.ascent;
    for (const Case& c : cases) {
        // The cases share one buffer, so the text of the previous alignment has to be wiped first.
        std::fill(buffer.data(), buffer.data() + 200, kBlack);
        context.drawString(text, {0, 0, 20, 10}, c.align);
        EXPECT_EQ(at(c.expectedLeft, baseline - 7), kWhite) << c.align;
        EXPECT_EQ(at(c.expectedLeft, baseline - 1), kWhite) << c.align;
        // Left-aligned text starts at column 0 and has no pixel before it to look at.
        if (c.expectedLeft > 0) {
            EXPECT_EQ(at(c.expectedLeft - 1, baseline - 4), kBlack) << c.align;
        }
        // Half coverage beside the stem.
        EXPECT_EQ(at(c.expectedLeft + 1, baseline - 4), 0xFF808080u) << c.align;
    }
}

TEST_F(DrawContextTest, TextBlendsOverWhatIsThereAndStaysInItsRectangle)
{
    context.setFillColor({0, 0, 200, 255});
    context.fillRect(buffer.bounds());
    context.setFontColor({255, 255, 0, 255});
    // Each W is 2 wide with an advance of 3, so stems fall at 2, 5 and 8. Column 8 is the first
    // outside the rectangle, and a third stem there would be caught by the last check.
    context.drawString("WWWWWWWWWW", {2, 0, 8, 10}, kLeftText);
    const SmallFontData& font = smallFontData();
    const int row = (10 - (font.ascent + font.descent)) / 2 + font.ascent - 4;
    EXPECT_EQ(at(2, row), 0xFFFFFF00u);
    // 128 of 255 yellow over blue: (255*128 + 0*127 + 127)/255 = 128; blue (200*127 + 127)/255 = 100.
    EXPECT_EQ(at(3, row), 0xFF808064u);
    EXPECT_EQ(at(1, row), 0xFF0000C8u);
    EXPECT_EQ(at(8, row), 0xFF0000C8u);
}

TEST_F(DrawContextTest, CharactersOutsideTheFontDrawAsQuestionMarks)
{
    // One code is a control character and the other lies above ASCII; each must measure as '?', 3
    // pixels, 6 in all.
    EXPECT_EQ(context.getStringWidth("\x01\xE9"), 2 * fake::glyphAdvance('?'));
    EXPECT_EQ(context.getStringWidth(nullptr), 0);
    // A null string has to be accepted by both calls: it measures 0 and leaves all 200 pixels as
    // they were.
    context.drawString(nullptr, buffer.bounds());
    EXPECT_EQ(count(kBlack), 200);
}

} // namespace
