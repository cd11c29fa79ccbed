// A knob drawn from a strip of subPixmaps frames of heightOfOneImage each, read downwards
// from offset in its bitmap: value v shows frame floor((subPixmaps - 1) x v), limited to the
// strip (61 frames: floor(60 x v)). A vertical drag turns it (up raises the value; finer with
// Shift held) and each wheel notch steps it; the value stays within min..max.
//
// A drag of kKnobDragPixels pixels sweeps the whole range (kKnobFineFactor times as far with
// Shift); a wheel notch steps to the first value of the next frame of the strip, and with
// Shift moves the value by a tenth of a frame.
#pragma once

#include "platform/gui/CControl.h"

constexpr int kKnobDragPixels = 200;
constexpr int kKnobFineFactor = 10;

class CAnimKnob : public CControl
{
public:
    CAnimKnob(const CRect& size, CControlListener* listener, long tag, int subPixmaps, CCoord heightOfOneImage,
              CBitmap* background, const CPoint& offset = {});

    int frameForValue(float v) const;
    // The smallest value that shows the frame.
    float valueForFrame(int frame) const;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, float distance, const CButtonState& buttons) override;

protected:
    int subPixmaps;
    CCoord heightOfOneImage;
    CPoint offset;

private:
    // The drag measures from an anchor (the press, then each end reached and each change of
    // Shift), so that the value does not drift over many small moves, and moving past an
    // end and back turns the knob at once on the way back.
    float anchorValue = 0.0f;
    CCoord anchorY = 0;
    bool anchorFine = false;
    CCoord lastY = 0;
    float dragValue = 0.0f;
};
