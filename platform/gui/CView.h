// Something with a rectangle in a frame that draws itself and may take the mouse.
// Everything here runs on the user-interface thread, except setDirty, which any thread
// may call (a control marked from the host's automation thread is drawn at the next idle).
#pragma once

#include <atomic>

#include "platform/gui/CReferenceCounter.h"
#include "platform/gui/GuiTypes.h"

class CBitmap;
class CDrawContext;
class CFrame;

class CView : public CReferenceCounter
{
public:
    explicit CView(const CRect& size);

    virtual void draw(CDrawContext* context);

    // A press inside the view (it then receives every move and the release, wherever the
    // pointer goes), the moves of a held button, the release, and a wheel turn over the view
    // (distance in notches, positive away from the user).
    virtual CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons);
    virtual bool onWheel(const CPoint& where, float distance, const CButtonState& buttons);
    // Whether a press at where is this view's.
    virtual bool hitTest(const CPoint& where) const { return size.pointInside(where); }

    const CRect& getViewSize() const { return size; }
    // Marks the old and the new place for redrawing.
    virtual void setViewSize(const CRect& newSize);

    // Marked views are drawn at the frame's next idle.
    virtual void setDirty(bool state = true) { dirty.store(state, std::memory_order_release); }
    bool isDirty() const { return dirty.load(std::memory_order_acquire); }
    // Clears the mark and tells whether it was set (the frame, before drawing).
    bool takeDirty() { return dirty.exchange(false, std::memory_order_acq_rel); }

    // Remembers the bitmap (and forgets the one it replaces).
    void setBackground(CBitmap* bitmap);
    CBitmap* getBackground() const { return background; }

    // The frame the view is attached to, null while detached.
    CFrame* getFrame() const { return frame; }
    virtual void attached(CFrame* parent) { frame = parent; }
    virtual void removed(CFrame* /*parent*/) { frame = nullptr; }

    // Live views in this process, to show that open/close cycles leave none behind.
    static int liveCount();

protected:
    ~CView() override;

    CRect size;
    CBitmap* background = nullptr;
    CFrame* frame = nullptr;

private:
    std::atomic<bool> dirty{true};
};
