// A button that is 1 while pressed and 0 otherwise, drawn from two frames of
// heightOfOneImage read downwards from offset: the upper at value 0, the lower at any other
// value. The listener hears 1.0 on the press and 0.0 on the release; while the button is
// held, leaving the button reports 0.0 and coming back reports 1.0 again.
#pragma once

#include "platform/gui/CControl.h"

class CKickButton : public CControl
{
public:
    CKickButton(const CRect& size, CControlListener* listener, long tag, CCoord heightOfOneImage,
                CBitmap* background, const CPoint& offset = {});

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    // Detached while held: up again (silently) and the gesture ends.
    void removed(CFrame* parent) override;

protected:
    CCoord heightOfOneImage;
    CPoint offset;

private:
    bool pointerInside = false; // during a press
};
