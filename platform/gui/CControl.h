// A view with a value from getMin() to getMax() (0 to 1), a tag and a listener.
//
// Threads: setValue may come from any thread (the plug-in pushes host automation into the
// editor's controls); the value is one atomic float and the control is marked, so that
// the user-interface thread draws the newest whole value at its next idle. Everything else
// runs on the user-interface thread.
#pragma once

#include <atomic>

#include "platform/gui/CControlListener.h"
#include "platform/gui/CView.h"

class CControl : public CView
{
public:
    CControl(const CRect& size, CControlListener* listener, long tag, CBitmap* background = nullptr);

    // Stored as given (the mouse keeps values within min..max; a pushed value is not
    // limited, and each control draws a value outside the range as its nearest end).
    // Marks the control when the value changes.
    virtual void setValue(float value);
    float getValue() const { return value.load(std::memory_order_acquire); }
    void setMin(float v) { vmin = v; }
    float getMin() const { return vmin; }
    void setMax(float v) { vmax = v; }
    float getMax() const { return vmax; }
    void setDefaultValue(float v) { defaultValue = v; }
    float getDefaultValue() const { return defaultValue; }
    // Brings the value back within min..max.
    void bounceValue();

    long getTag() const { return tag; }
    void setTag(long newTag) { tag = newTag; }
    CControlListener* getListener() const { return listener; }
    void setListener(CControlListener* newListener) { listener = newListener; }

    // Marks the control for redrawing if its value is not the one last drawn.
    virtual void update(CDrawContext* context);

    // A mouse gesture on the control starts or ends: passed on to the listener. The
    // control keeps count, so a gesture reaches the listener once however it ends.
    void beginEdit();
    void endEdit();
    bool isEditing() const { return editing; }

    // Draws and records the value drawn (the frame calls this rather than draw).
    void drawControl(CDrawContext* context);

    // Detached in the middle of a gesture: the gesture ends here.
    void removed(CFrame* parent) override;

protected:
    // The value changed by the user: limited to min..max, stored, marked, and told to the
    // listener (every time, changed or not).
    void userChanged(float newValue);
    // userChanged for a wheel notch: a gesture of its own, unless a drag holds one open.
    void userChangedByWheel(float newValue);
    // Where v lies from min (0) to max (1), limited to 0..1; 0 for NaN or an empty range.
    // In single precision, as the value itself: with the range 0..1 it is v.
    float fraction(float v) const;
    // The value at a fraction of the range.
    float valueAt(double fraction) const;
    // v brought within min..max; min for NaN.
    float limited(float v) const;

    CControlListener* listener = nullptr;
    long tag = 0;
    float vmin = 0.0f;
    float vmax = 1.0f;
    float defaultValue = 0.5f;
    float lastDrawnValue = -1.0f;
    bool editing = false;

private:
    std::atomic<float> value{0.0f};
};
