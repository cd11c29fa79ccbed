// A display of one of subPixmaps frames of heightOfOneImage, read downwards from offset:
// frame 0 for a value of 0 or below, otherwise the integer part of
// min(v, 1) x (subPixmaps - 1) + 0.5. It takes no mouse input.
#pragma once

#include "platform/gui/CControl.h"

class CMovieBitmap : public CControl
{
public:
    CMovieBitmap(const CRect& size, CControlListener* listener, long tag, int subPixmaps, CCoord heightOfOneImage,
                 CBitmap* background, const CPoint& offset = {});

    int frameForValue(float v) const;
    void draw(CDrawContext* context) override;

protected:
    int subPixmaps;
    CCoord heightOfOneImage;
    CPoint offset;
};
