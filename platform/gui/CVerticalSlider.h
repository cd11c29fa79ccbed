// A handle over a track. iMinPos and iMaxPos are the frame rows of the handle's top edge at
// the two ends of its travel; with style kBottom value 0 puts the handle at iMaxPos (the
// bottom) and 1 at iMinPos, in between it moves linearly (rounded to whole pixels). The
// handle is drawn setOffsetHandle() pixels right of (and below) the track's left edge.
// A drag moves the handle with the pointer; with setFreeClick on, a press anywhere on the
// track first centres the handle on the press. A wheel notch moves the handle
// kSliderWheelPixels pixels of its travel, one pixel with Shift held.
#pragma once

#include "platform/gui/CControl.h"

constexpr int kSliderWheelPixels = 5;

enum CSliderStyle
{
    kBottom = 1 << 0, // value 0 at the bottom
    kTop = 1 << 1,    // value 0 at the top
};

class CVerticalSlider : public CControl
{
public:
    CVerticalSlider(const CRect& size, CControlListener* listener, long tag, CCoord iMinPos, CCoord iMaxPos,
                    CBitmap* handle, CBitmap* background, const CPoint& offset = {}, int style = kBottom);
    ~CVerticalSlider() override;

    void setOffsetHandle(const CPoint& offset);
    void setFreeClick(bool on) { freeClick = on; }
    bool getFreeClick() const { return freeClick; }
    // Where the handle is drawn for the present value.
    CRect getHandleRect() const;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, float distance, const CButtonState& buttons) override;

protected:
    CCoord iMinPos;
    CCoord iMaxPos;
    CBitmap* handle = nullptr;
    CPoint offset;
    CPoint offsetHandle;
    int style;
    bool freeClick = false;

private:
    CCoord travel() const { return iMaxPos > iMinPos ? iMaxPos - iMinPos : iMinPos - iMaxPos; }
    // The handle's top edge (before setOffsetHandle) for a value, and the value for one.
    CCoord positionFor(float v) const;
    float valueAtPosition(CCoord position) const;

    CCoord grab = 0; // during a drag: from the handle's top edge down to the pointer
};
