/*
 * Gives views their default behaviour: draw the background, decline the mouse, and ask for a
 * redraw when the rectangle or the background changes. A view owns one reference to its background
 * from setBackground until it is replaced or the view is destroyed.
 */
#include "platform/gui/CView.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/CFrame.h"

namespace {

// Relaxed order is enough because the number guards no other data.
std::atomic<int> liveViews{0};

} // namespace

CView::CView(const CRect& size) : size(size)
{
    liveViews.fetch_add(1, std::memory_order_relaxed);
}

CView::~CView()
{
    if (background != nullptr) {
        background->forget();
    }
    liveViews.fetch_sub(1, std::memory_order_relaxed);
}

int CView::liveCount()
{
    return liveViews.load(std::memory_order_relaxed);
}

void CView::draw(CDrawContext* context)
{
    if (context != nullptr && background != nullptr) {
        context->drawBitmap(*background, size, {});
    }
}

CMouseEventResult CView::onMouseDown(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    return kMouseEventNotHandled;
}

CMouseEventResult CView::onMouseUp(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    return kMouseEventNotHandled;
}

CMouseEventResult CView::onMouseMoved(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    return kMouseEventNotHandled;
}

bool CView::onWheel(const CPoint& /*where*/, float /*distance*/, const CButtonState& /*buttons*/)
{
    return false;
}

void CView::setViewSize(const CRect& newSize)
{
    if (newSize == size) {
        return;
    }
    if (frame != nullptr) {
        // Must come before size is overwritten: setDirty only marks the view, which by then knows
        // just its new rectangle.
        frame->invalidRect(size);
    }
    size = newSize;
    setDirty();
}

void CView::setBackground(CBitmap* bitmap)
{
    // Setting the same bitmap again takes no second reference and causes no redraw.
    if (bitmap == background) {
        return;
    }
    if (bitmap != nullptr) {
        bitmap->remember();
    }
    if (background != nullptr) {
        background->forget();
    }
    background = bitmap;
    setDirty();
}
