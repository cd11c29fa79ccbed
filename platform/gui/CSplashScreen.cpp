/*
 * A left press toggles this control between its click area and a larger picture, moving the
 * rectangle, the modal view and the value together inside one edit gesture.
 */
#include "platform/gui/CSplashScreen.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/CFrame.h"

CSplashScreen::CSplashScreen(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                             const CRect& toDisplay, const CPoint& offset)
    : CControl(size, listener, tag, background), clickArea(size), toDisplay(toDisplay), offset(offset)
{
}

void CSplashScreen::draw(CDrawContext* context)
{
    // Hidden, the click area shows what lies beneath it.
    if (context != nullptr && showing && background != nullptr) {
        context->drawBitmap(*background, size, offset);
    }
}

CMouseEventResult CSplashScreen::onMouseDown(CPoint& /*where*/, const CButtonState& buttons)
{
    if ((buttons & kLButton) == 0) {
        return kMouseEventNotHandled;
    }
    beginEdit();
    if (!showing) {
        showing = true;
        if (frame != nullptr) {
            frame->setModalView(this);
        }
        // From here size is toDisplay, so draw places the bitmap there and the next press is
        // tested against the larger rectangle.
        setViewSize(toDisplay);
        userChanged(vmax);
    } else {
        showing = false;
        setViewSize(clickArea);
        if (frame != nullptr) {
            frame->setModalView(nullptr);
        }
        userChanged(vmin);
    }
    endEdit();
    return kMouseEventHandled;
}

void CSplashScreen::removed(CFrame* parent)
{
    if (showing) {
        showing = false;
        // Assigned directly, since setViewSize would ask the frame being left to redraw; setValue
        // likewise stands in for userChanged, outside any gesture.
        size = clickArea;
        setValue(vmin);
    }
    CControl::removed(parent);
}
