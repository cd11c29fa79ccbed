/*
 * Converts between a value and the row of the handle's top edge, and turns drags and wheel turns
 * into value changes. Drawing goes through positionFor, the mouse through its inverse
 * valueAtPosition. A press opens the edit and stores in grab how far the pointer lies below the
 * top edge; moves subtract grab, and the release closes the edit. Outside an edit, moves and
 * releases are not handled.
 */
#include "platform/gui/CVerticalSlider.h"

#include <cmath>

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"

CVerticalSlider::CVerticalSlider(const CRect& size, CControlListener* listener, long tag, CCoord iMinPos,
                                 CCoord iMaxPos, CBitmap* handle, CBitmap* background, const CPoint& offset,
                                 int style)
    : CControl(size, listener, tag, background), iMinPos(iMinPos), iMaxPos(iMaxPos), handle(handle), offset(offset),
      style(style)
{
    if (handle != nullptr) {
        // This reference keeps the bitmap alive as long as the slider; the destructor gives it
        // back.
        handle->remember();
    }
}

CVerticalSlider::~CVerticalSlider()
{
    if (handle != nullptr) {
        handle->forget();
    }
}

void CVerticalSlider::setOffsetHandle(const CPoint& newOffset)
{
    offsetHandle = newOffset;
    setDirty();
}

CCoord CVerticalSlider::positionFor(float v) const
{
    // The two ends may come in either order, so they are sorted first.
    const CCoord top = iMinPos < iMaxPos ? iMinPos : iMaxPos;
    const CCoord bottom = iMinPos < iMaxPos ? iMaxPos : iMinPos;
    // Adding 0.5 before floor rounds to the nearest pixel: with rows 10 to 110, a fraction of 0.25
    // gives 25 pixels, so row 85 with kBottom and row 35 with kTop.
    const CCoord pixels = static_cast<CCoord>(std::floor(static_cast<double>(fraction(v)) * travel() + 0.5));
    return (style & kTop) != 0 ? top + pixels : bottom - pixels;
}

float CVerticalSlider::valueAtPosition(CCoord position) const
{
    const CCoord top = iMinPos < iMaxPos ? iMinPos : iMaxPos;
    const CCoord bottom = iMinPos < iMaxPos ? iMaxPos : iMinPos;
    // Without travel the division below would be by zero.
    if (travel() == 0) {
        return vmin;
    }
    double f = (style & kTop) != 0 ? static_cast<double>(position - top) : static_cast<double>(bottom - position);
    f /= travel();
    // Clamped, so a pointer dragged past an end holds the value at that end.
    return valueAt(f < 0.0 ? 0.0 : (f > 1.0 ? 1.0 : f));
}

CRect CVerticalSlider::getHandleRect() const
{
    const CCoord w = handle != nullptr ? handle->getWidth() : 0;
    const CCoord h = handle != nullptr ? handle->getHeight() : 0;
    const CCoord left = size.left + offsetHandle.x;
    const CCoord top = positionFor(getValue()) + offsetHandle.y;
    return {left, top, left + w, top + h};
}

void CVerticalSlider::draw(CDrawContext* context)
{
    if (context == nullptr) {
        return;
    }
    if (background != nullptr) {
        context->drawBitmap(*background, size, offset);
    }
    if (handle != nullptr) {
        context->drawBitmap(*handle, getHandleRect(), {});
    }
}

CMouseEventResult CVerticalSlider::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if ((buttons & kLButton) == 0) {
        return kMouseEventNotHandled;
    }
    beginEdit();
    if (freeClick) {
        const CCoord h = handle != nullptr ? handle->getHeight() : 0;
        // Half the handle's height makes where.y - grab the top edge of a centred handle: height
        // 20, no offset and a press at row 60 give row 50.
        grab = h / 2 + offsetHandle.y;
        const float v = valueAtPosition(where.y - grab);
        if (v != getValue()) {
            userChanged(v);
        }
    } else {
        // The press itself changes nothing here. With the top edge at row 85 and a press at 90,
        // grab is 5, and a move to 80 looks up row 75.
        grab = where.y - positionFor(getValue());
    }
    return kMouseEventHandled;
}

CMouseEventResult CVerticalSlider::onMouseMoved(CPoint& where, const CButtonState& /*buttons*/)
{
    if (!isEditing()) {
        return kMouseEventNotHandled;
    }
    const float v = valueAtPosition(where.y - grab);
    if (v != getValue()) {
        userChanged(v);
    }
    return kMouseEventHandled;
}

CMouseEventResult CVerticalSlider::onMouseUp(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    if (!isEditing()) {
        return kMouseEventNotHandled;
    }
    endEdit();
    return kMouseEventHandled;
}

bool CVerticalSlider::onWheel(const CPoint& /*where*/, float distance, const CButtonState& buttons)
{
    if (!std::isfinite(distance) || distance == 0.0f) {
        return false;
    }
    const float pixels = static_cast<float>((buttons & kShift) != 0 ? 1 : kSliderWheelPixels);
    // With 100 pixels of travel and a range of 0 to 1, one notch adds 5 / 100 = 0.05, or 0.01 with
    // Shift; zero travel divides by 75 instead.
    const float steps = static_cast<float>(travel() > 0 ? travel() : 15 * kSliderWheelPixels);
    float next = limited(limited(getValue()) + distance * pixels * (vmax - vmin) / steps);
    if (next == getValue()) {
        // The turn still counts as handled when the value cannot move further, but no change is
        // reported.
        return true;
    }
    userChangedByWheel(next);
    return true;
}
