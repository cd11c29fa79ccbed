// Draws into a frame buffer, clipped to a rectangle. All drawing is integer arithmetic, so
// a picture is the same on every system, bit for bit.
//
// Coordinates are the window's logical pixels; the context draws them at its scale
// (UiScale.h) into the buffer, which has the scaled size: rectangles at the pixels their
// corners fall on, bitmaps from the picture drawn for the scale, text in the font drawn for
// it. At 100 % a logical pixel is a pixel of the buffer.
#pragma once

#include <cstdint>

#include "platform/gui/FrameBuffer.h"
#include "platform/gui/GuiTypes.h"

class CBitmap;

class CDrawContext
{
public:
    explicit CDrawContext(FrameBuffer& target, int scalePercent = 100);

    FrameBuffer& getFrameBuffer() { return target; }
    int getScale() const { return scale; }

    // Drawing outside the clip rectangle (always within the buffer) leaves pixels alone.
    void setClipRect(const CRect& clip);
    // In pixels of the buffer.
    CRect getClipRect() const { return clip; }
    void resetClipRect();

    void setFillColor(const CColor& color) { fillColor = color; }
    void setFontColor(const CColor& color) { fontColor = color; }
    void setFont(CFont font) { this->font = font; }

    void fillRect(const CRect& rect);
    // Copies the bitmap's pixels from offset (in the bitmap) into dest, as much as both hold.
    void drawBitmap(const CBitmap& bitmap, const CRect& dest, const CPoint& offset);
    // One line of text in the font colour, anti-aliased over what is there, aligned
    // horizontally in rect and centred vertically. Characters outside 32..126 draw as '?'.
    void drawString(const char* text, const CRect& rect, CHoriTxtAlign align = kCenterText);
    // The width in pixels of the buffer drawString gives the text.
    CCoord getStringWidth(const char* text) const;

private:
    FrameBuffer& target;
    int scale;
    CRect clip; // in pixels of the buffer
    CColor fillColor = kWhiteCColor;
    CColor fontColor = kBlackCColor;
    CFont font = kNormalFontSmall;
};
