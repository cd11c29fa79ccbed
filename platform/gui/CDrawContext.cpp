/*
 * Draws filled rectangles, opaque bitmaps and single lines of text into a 32-bit frame buffer.
 * Each drawing call turns its logical rectangle into buffer pixels, intersects it with the clip
 * and writes the rows directly. The pixel loops have no bounds checks of their own: they rely on
 * the clip lying within the buffer, which the constructor, setClipRect and resetClipRect all
 * ensure. The clip and the colours stay in force until they are set again.
 */
#include "platform/gui/CDrawContext.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/SmallFont.h"
#include "platform/gui/UiScale.h"

namespace {

// a over b with weight k of 255, rounded to nearest.
constexpr std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t k)
{
    // Adding 127 before the division rounds to nearest: a = 255, b = 0, k = 128 gives 32767 / 255
    // = 128. Weight 255 returns a exactly and weight 0 returns b.
    return (a * k + b * (255u - k) + 127u) / 255u;
}

// The colour over an opaque pixel with weight k (0..255); the result is opaque.
std::uint32_t blend(std::uint32_t dst, const CColor& c, std::uint32_t k)
{
    const std::uint32_t r = mix(c.red, (dst >> 16) & 0xFFu, k);
    const std::uint32_t g = mix(c.green, (dst >> 8) & 0xFFu, k);
    const std::uint32_t b = mix(c.blue, dst & 0xFFu, k);
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

const SmallFontGlyph& glyphFor(const SmallFontData& font, char ch)
{
    // Plain char may be signed, so a byte such as 0xE9 is first made 233 rather than a negative
    // number.
    int code = static_cast<unsigned char>(ch);
    if (code < kSmallFontFirstChar || code > kSmallFontLastChar) {
        code = '?';
    }
    return font.glyphs[code - kSmallFontFirstChar];
}

} // namespace

CDrawContext::CDrawContext(FrameBuffer& target, int scalePercent)
    : target(target), scale(scalePercent > 0 ? scalePercent : 100), clip(target.bounds())
{
}

void CDrawContext::setClipRect(const CRect& newClip)
{
    // The intersection keeps the clip inside the buffer even when the caller's rectangle reaches
    // beyond it; without it the row writes below could leave the buffer.
    clip = toPixels(newClip, scale).intersect(target.bounds());
}

void CDrawContext::resetClipRect()
{
    clip = target.bounds();
}

void CDrawContext::fillRect(const CRect& rect)
{
    const CRect area = toPixels(rect, scale).intersect(clip);
    if (area.isEmpty() || fillColor.alpha == 0) {
        return;
    }
    const std::uint32_t solid = FrameBuffer::pack({fillColor.red, fillColor.green, fillColor.blue, 255});
    for (CCoord y = area.top; y < area.bottom; ++y) {
        std::uint32_t* out = target.row(y);
        for (CCoord x = area.left; x < area.right; ++x) {
            out[x] = fillColor.alpha == 255 ? solid : blend(out[x], fillColor, fillColor.alpha);
        }
    }
}

void CDrawContext::drawBitmap(const CBitmap& bitmap, const CRect& dest, const CPoint& offset)
{
    if (!bitmap.isLoaded()) {
        return;
    }
    const CBitmap::Image& image = bitmap.imageAt(scale);
    // The offset lands where it lands in the picture for the scale: a strip's frames start
    // on whole pixels there, frame n at n times the scaled frame height.
    const CRect place = toPixels(dest, scale);
    // The offset is scaled by the ratio of picture to bitmap size, not by the scale itself. With a
    // bitmap 80 high and a picture 160 high, offset 40 becomes 160 * 40 / 80 = 80 rows.
    const CCoord originX = place.left - floorDiv(static_cast<long long>(offset.x) * image.width, bitmap.getWidth());
    const CCoord originY = place.top - floorDiv(static_cast<long long>(offset.y) * image.height, bitmap.getHeight());
    // Where the whole bitmap would lie in the buffer.
    const CRect source{originX, originY, originX + image.width, originY + image.height};
    // Each rectangle guards something: place the destination, clip the buffer, source the picture.
    // Inside all three, both the read and the write pointers are in range.
    const CRect area = place.intersect(clip).intersect(source);
    if (area.isEmpty()) {
        return;
    }
    for (CCoord y = area.top; y < area.bottom; ++y) {
        const std::uint32_t* in = image.row(y - originY) + (area.left - originX);
        std::uint32_t* out = target.row(y) + area.left;
        for (CCoord i = 0; i < area.width(); ++i) {
            // Alpha is forced to 255, so bitmaps replace what is there and are not blended.
            out[i] = in[i] | 0xFF000000u;
        }
    }
}

CCoord CDrawContext::getStringWidth(const char* text) const
{
    if (text == nullptr) {
        return 0;
    }
    const SmallFontData& fontData = smallFontData(scale);
    CCoord width = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        width += glyphFor(fontData, *p).advance;
    }
    return width;
}

void CDrawContext::drawString(const char* text, const CRect& rect, CHoriTxtAlign align)
{
    if (text == nullptr || fontColor.alpha == 0) {
        return;
    }
    const CRect box = toPixels(rect, scale);
    const CRect area = box.intersect(clip);
    if (area.isEmpty()) {
        return;
    }
    const SmallFontData& fontData = smallFontData(scale);
    const CCoord textWidth = getStringWidth(text);
    CCoord pen = box.left;
    if (align == kCenterText) {
        // A box 50 wide and text 21 wide start the pen 14 pixels in. Text wider than its box
        // starts left of it and is cut by area.
        pen = box.left + (box.width() - textWidth) / 2;
    } else if (align == kRightText) {
        pen = box.right - textWidth;
    }
    // Centres the line's full height, then steps down to the baseline: box height 20, ascent 9,
    // descent 3 give 4 + 9 = 13 below the top.
    const CCoord baseline = box.top + (box.height() - (fontData.ascent + fontData.descent)) / 2 + fontData.ascent;

    for (const char* p = text; *p != '\0'; ++p) {
        const SmallFontGlyph& g = glyphFor(fontData, *p);
        const CCoord boxLeft = pen + g.bearingX;
        const CCoord boxTop = baseline - g.bearingY;
        // Only the part of the box that lies in the atlas is read.
        CRect box{boxLeft, boxTop, boxLeft + g.width, boxTop + g.height};
        // The whole atlas laid out in buffer coordinates, shifted so that this glyph's cell falls
        // on its box.
        const CRect inAtlas{boxLeft - g.atlasX, boxTop - g.atlasY, boxLeft - g.atlasX + fontData.atlasWidth,
                            boxTop - g.atlasY + fontData.atlasHeight};
        box = box.intersect(inAtlas).intersect(area);
        for (CCoord y = box.top; y < box.bottom; ++y) {
            const std::uint8_t* coverage = fontData.coverage +
                                           static_cast<std::size_t>(g.atlasY + (y - boxTop)) * fontData.atlasWidth +
                                           (g.atlasX + (box.left - boxLeft));
            std::uint32_t* out = target.row(y) + box.left;
            for (CCoord i = 0; i < box.width(); ++i) {
                const std::uint32_t c = coverage[i];
                if (c != 0) {
                    // Coverage and font alpha multiply into one weight: 128 and 128 give 16511 /
                    // 255 = 64.
                    out[i] = blend(out[i], fontColor, (c * fontColor.alpha + 127u) / 255u);
                }
            }
        }
        pen += g.advance;
    }
}
