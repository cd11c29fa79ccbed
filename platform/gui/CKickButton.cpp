/*
 * Turns a left press into a gesture that drives the value between vmin and vmax. onMouseDown opens
 * the edit, and moves and the release count only while isEditing() holds. pointerInside remembers
 * the last state reported, so the listener hears changes and not every move.
 */
#include "platform/gui/CKickButton.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"

CKickButton::CKickButton(const CRect& size, CControlListener* listener, long tag, CCoord heightOfOneImage,
                         CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background), heightOfOneImage(heightOfOneImage), offset(offset)
{
}

void CKickButton::draw(CDrawContext* context)
{
    if (context == nullptr || background == nullptr) {
        return;
    }
    // With offset.y 60 and frames 30 high, reading starts at row 60 for value 0 and at row 90 for
    // any other.
    const CPoint source{offset.x, offset.y + (getValue() == 0.0f ? 0 : heightOfOneImage)};
    context->drawBitmap(*background, size, source);
}

CMouseEventResult CKickButton::onMouseDown(CPoint& /*where*/, const CButtonState& buttons)
{
    if ((buttons & kLButton) == 0) {
        return kMouseEventNotHandled;
    }
    beginEdit();
    pointerInside = true;
    userChanged(vmax);
    return kMouseEventHandled;
}

CMouseEventResult CKickButton::onMouseMoved(CPoint& where, const CButtonState& /*buttons*/)
{
    if (!isEditing()) {
        return kMouseEventNotHandled;
    }
    const bool inside = hitTest(where);
    // Only crossing the edge reports a value; moves that stay on one side are handled silently.
    if (inside != pointerInside) {
        pointerInside = inside;
        userChanged(inside ? vmax : vmin);
    }
    return kMouseEventHandled;
}

CMouseEventResult CKickButton::onMouseUp(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    if (!isEditing()) {
        return kMouseEventNotHandled;
    }
    // Released outside, the button went up when the pointer left.
    if (pointerInside) {
        pointerInside = false;
        userChanged(vmin);
    }
    endEdit();
    return kMouseEventHandled;
}

void CKickButton::removed(CFrame* parent)
{
    if (isEditing()) {
        pointerInside = false;
        // setValue is used in place of userChanged, and before the base class detaches the
        // control.
        setValue(vmin);
    }
    CControl::removed(parent);
}
