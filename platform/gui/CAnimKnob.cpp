/*
 * Shows a value as one frame of a picture strip and turns drags and wheel notches into new values.
 * A drag runs from onMouseDown through onMouseMoved to onMouseUp, and the editing flag of CControl
 * tells whether one is open. frameForValue and valueForFrame convert in opposite directions; the
 * wheel goes through both to land on a frame's first value.
 */
#include "platform/gui/CAnimKnob.h"

#include <cmath>

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"

// A count below 1 becomes 1, so subPixmaps - 1 is never negative in the frame arithmetic.
CAnimKnob::CAnimKnob(const CRect& size, CControlListener* listener, long tag, int subPixmaps,
                     CCoord heightOfOneImage, CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background), subPixmaps(subPixmaps > 0 ? subPixmaps : 1),
      heightOfOneImage(heightOfOneImage), offset(offset)
{
}

int CAnimKnob::frameForValue(float v) const
{
    // The product in single precision, as the value is: 0.9 shows frame 54, not 53.
    const int frame = static_cast<int>(std::floor(static_cast<float>(subPixmaps - 1) * fraction(v)));
    return frame < 0 ? 0 : (frame > subPixmaps - 1 ? subPixmaps - 1 : frame);
}

void CAnimKnob::draw(CDrawContext* context)
{
    if (context == nullptr || background == nullptr) {
        return;
    }
    // With 61 frames of height 40, the value 0.5 in 0..1 shows frame 30, read from 1200 pixels
    // below offset.y.
    const CPoint source{offset.x, offset.y + frameForValue(getValue()) * heightOfOneImage};
    context->drawBitmap(*background, size, source);
}

CMouseEventResult CAnimKnob::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if ((buttons & kLButton) == 0) {
        return kMouseEventNotHandled;
    }
    // The gesture opens before any change, so the listener hears of it first. The press alone
    // changes no value.
    beginEdit();
    // A pushed value outside the range (or NaN) turns from the end it shows.
    dragValue = limited(getValue());
    anchorValue = dragValue;
    anchorY = where.y;
    anchorFine = (buttons & kShift) != 0;
    lastY = where.y;
    return kMouseEventHandled;
}

CMouseEventResult CAnimKnob::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!isEditing()) {
        return kMouseEventNotHandled;
    }
    const bool fine = (buttons & kShift) != 0;
    // Starts again from the last position when Shift changes; otherwise the distance already
    // covered would be rescaled and the knob would jump, 100 pixels shrinking from 0.5 to 0.05 of
    // the range.
    if (fine != anchorFine) {
        anchorValue = dragValue;
        anchorY = lastY;
        anchorFine = fine;
    }
    lastY = where.y;
    const float pixels = static_cast<float>(fine ? kKnobDragPixels * kKnobFineFactor : kKnobDragPixels);
    // y grows downwards, so moving up adds: 20 pixels in the range 0..1 give 0.1, or 0.01 with
    // Shift. A value pushed during the drag does not enter here, and the next move replaces it.
    float v = anchorValue + static_cast<float>(anchorY - where.y) * (vmax - vmin) / pixels;
    if (v >= vmax || v <= vmin) {
        v = v >= vmax ? vmax : vmin;
        anchorValue = v;
        anchorY = where.y;
    }
    dragValue = v;
    if (v != getValue()) {
        userChanged(v);
    }
    return kMouseEventHandled;
}

CMouseEventResult CAnimKnob::onMouseUp(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    if (!isEditing()) {
        return kMouseEventNotHandled;
    }
    endEdit();
    return kMouseEventHandled;
}

float CAnimKnob::valueForFrame(int frame) const
{
    if (frame <= 0) {
        return vmin;
    }
    if (frame >= subPixmaps - 1) {
        return vmax;
    }
    // The smallest value that shows the frame (the division may round just below it).
    float v = valueAt(static_cast<double>(frame) / static_cast<double>(subPixmaps - 1));
    // Climbs one representable float at a time; the count bounds the loop.
    for (int i = 0; i < 64 && frameForValue(v) < frame; ++i) {
        v = std::nextafter(v, vmax);
    }
    return v;
}

bool CAnimKnob::onWheel(const CPoint& /*where*/, float distance, const CButtonState& buttons)
{
    if (!std::isfinite(distance) || distance == 0.0f) {
        return false;
    }
    const float value = limited(getValue());
    float next;
    if ((buttons & kShift) == 0 && distance == std::trunc(distance)) {
        // Whole notches step from picture to picture.
        const float limit = static_cast<float>(subPixmaps);
        // Limited before the cast, as converting a float too large for int is undefined. A whole
        // strip of notches reaches either end anyway, and valueForFrame limits the sum.
        const int notches = static_cast<int>(distance > limit ? limit : (distance < -limit ? -limit : distance));
        next = valueForFrame(frameForValue(value) + notches);
    } else {
        // With 61 frames over 0..1, a distance of 1 with Shift moves the value by 1/600.
        const float step = (vmax - vmin) / static_cast<float>(subPixmaps > 1 ? subPixmaps - 1 : 1) /
                           static_cast<float>((buttons & kShift) != 0 ? kKnobFineFactor : 1);
        next = value + distance * step;
        next = next > vmax ? vmax : (next < vmin ? vmin : next);
    }
    // At an end of the range the wheel still counts as handled, but no gesture is opened.
    if (next == getValue()) {
        return true;
    }
    userChangedByWheel(next);
    return true;
}
