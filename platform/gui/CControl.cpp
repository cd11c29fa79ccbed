/*
 * Holds a control's value and reports the user's changes to a listener. setValue only stores and
 * marks, so a pushed value is not reported; user input goes through userChanged, which limits,
 * stores and then notifies. beginEdit and endEdit bracket such changes into gestures.
 */
#include "platform/gui/CControl.h"

CControl::CControl(const CRect& size, CControlListener* listener, long tag, CBitmap* background)
    : CView(size), listener(listener), tag(tag)
{
    setBackground(background);
}

void CControl::setValue(float newValue)
{
    // Storing and fetching the old value are one atomic step, so a push from another thread cannot
    // slip between them.
    if (value.exchange(newValue, std::memory_order_acq_rel) != newValue) {
        setDirty();
    }
}

void CControl::bounceValue()
{
    const float v = getValue();
    if (v > vmax) {
        setValue(vmax);
    } else if (v < vmin) {
        setValue(vmin);
    }
}

void CControl::update(CDrawContext* /*context*/)
{
    if (getValue() != lastDrawnValue) {
        setDirty();
    }
}

void CControl::beginEdit()
{
    if (editing) {
        return;
    }
    // Set before the call, so a listener that calls beginEdit again causes no second report.
    editing = true;
    if (listener != nullptr) {
        listener->controlBeginEdit(this);
    }
}

void CControl::endEdit()
{
    if (!editing) {
        return;
    }
    editing = false;
    if (listener != nullptr) {
        listener->controlEndEdit(this);
    }
}

void CControl::drawControl(CDrawContext* context)
{
    // The frame has taken the mark already: a value pushed from now on marks it again.
    lastDrawnValue = getValue();
    draw(context);
}

void CControl::removed(CFrame* parent)
{
    endEdit();
    CView::removed(parent);
}

float CControl::limited(float v) const
{
    if (v > vmax) {
        return vmax;
    }
    // NaN fails both comparisons and ends up as vmin.
    return v >= vmin ? v : vmin;
}

void CControl::userChanged(float newValue)
{
    setValue(limited(newValue));
    if (listener != nullptr) {
        listener->valueChanged(nullptr, this);
    }
}

void CControl::userChangedByWheel(float newValue)
{
    // A notch during a drag must not end the drag's gesture.
    const bool ownGesture = !isEditing();
    if (ownGesture) {
        beginEdit();
    }
    userChanged(newValue);
    if (ownGesture) {
        endEdit();
    }
}

float CControl::fraction(float v) const
{
    const float range = vmax - vmin;
    // Written as a negated test so that NaN also gives 0.
    if (!(range > 0.0f)) {
        return 0.0f;
    }
    const float f = (v - vmin) / range;
    if (!(f > 0.0f)) {
        return 0.0f;
    }
    return f < 1.0f ? f : 1.0f;
}

float CControl::valueAt(double f) const
{
    return static_cast<float>(static_cast<double>(vmin) + f * (static_cast<double>(vmax) - static_cast<double>(vmin)));
}
