/*
 * Maps the control's value to a frame number and copies that frame from a vertical strip.
 */
#include "platform/gui/CMovieBitmap.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"

CMovieBitmap::CMovieBitmap(const CRect& size, CControlListener* listener, long tag, int subPixmaps,
                           CCoord heightOfOneImage, CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background), subPixmaps(subPixmaps > 0 ? subPixmaps : 1),
      heightOfOneImage(heightOfOneImage), offset(offset)
{
}

int CMovieBitmap::frameForValue(float v) const
{
    const float f = fraction(v);
    // Written as a negation so that NaN also gives frame 0 and never reaches the integer cast.
    if (!(f > 0.0f)) {
        return 0;
    }
    // With 5 frames, 0.6 gives 2.9 and so frame 2, while 0.65 gives 3.1 and frame 3.
    const int frame = static_cast<int>(f * static_cast<float>(subPixmaps - 1) + 0.5f);
    return frame > subPixmaps - 1 ? subPixmaps - 1 : frame;
}

void CMovieBitmap::draw(CDrawContext* context)
{
    if (context == nullptr || background == nullptr) {
        return;
    }
    const CPoint source{offset.x, offset.y + frameForValue(getValue()) * heightOfOneImage};
    context->drawBitmap(*background, size, source);
}
