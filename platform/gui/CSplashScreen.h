// A click area that, when pressed, shows a bitmap over a larger rectangle: the screen then
// becomes the frame's modal view (it alone is drawn and takes presses), takes toDisplay as
// its rectangle and has value 1. A press on it while it shows gives the click area back,
// ends the modal state (the frame redraws entirely) and sets value 0. The listener hears
// both changes, each as a gesture of its own (begin, value, end).
#pragma once

#include "platform/gui/CControl.h"

class CSplashScreen : public CControl
{
public:
    CSplashScreen(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                  const CRect& toDisplay, const CPoint& offset = {});

    bool isShowing() const { return showing; }

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    // Detached while showing: hidden again, without a word to the listener.
    void removed(CFrame* parent) override;

protected:
    CRect clickArea;
    CRect toDisplay;
    CPoint offset;
    bool showing = false;
};
