/*
 * Keeps a list of views, routes mouse input to them and repaints what has changed into one buffer.
 * Marks gather in the views, in the frame itself and in invalidAreas; drawDirty takes them, draws
 * the areas and returns a rectangle that present passes to the window. A view that handles a press
 * normally becomes mouseView and then gets the moves and the release. References are counted by
 * hand: the view list, modalView and mouseView each hold their own, and handlers are mostly called
 * under an extra one because they may remove the view they run in.
 */
#include "platform/gui/CFrame.h"

#include <algorithm>

#include "platform/gui/CBitmap.h"
#include "platform/gui/CControl.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/UiScale.h"

namespace {

void drawView(CView* view, CDrawContext& context)
{
    if (auto* control = dynamic_cast<CControl*>(view)) {
        control->drawControl(&context);
    } else {
        view->draw(&context);
    }
}

// Unites overlapping areas until no two meet, so that nothing is drawn twice.
void mergeAreas(std::vector<CRect>& areas)
{
    // The search starts afresh after each merge, because the grown rectangle may now meet one it
    // was already compared with. Each merge removes an entry, so the loop ends.
    bool merged = true;
    while (merged) {
        merged = false;
        for (std::size_t i = 0; i < areas.size() && !merged; ++i) {
            for (std::size_t j = i + 1; j < areas.size(); ++j) {
                if (!areas[i].intersect(areas[j]).isEmpty()) {
                    areas[i] = areas[i].unite(areas[j]);
                    areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                    break;
                }
            }
        }
    }
}

// Separates the button bits from the modifier keys that arrive in the same value.
constexpr CButtonState kMouseButtons = kLButton | kMButton | kRButton;

} // namespace

namespace {

int knownScale(int scalePercent)
{
    for (const int s : kUiScales) {
        if (s == scalePercent) {
            return s;
        }
    }
    return 100;
}

} // namespace

// The members are initialised in the order they are declared, so scale must stay declared before
// buffer, whose size is computed from it.
CFrame::CFrame(const CRect& size, void* systemWindow, AEffGUIEditor* editor, int scalePercent)
    : CView(size), editor(editor), scale(knownScale(scalePercent)),
      buffer(toPixels(size.width(), scale), toPixels(size.height(), scale))
{
    if (systemWindow != nullptr) {
        window = PlatformWindow::create(systemWindow, buffer, *this);
    }
}

bool CFrame::openTopLevel(const char* title)
{
    if (window == nullptr) {
        window = PlatformWindow::createTopLevel(title, buffer, *this);
    }
    return window != nullptr;
}

CFrame::~CFrame()
{
    // The window goes first: it was given the buffer and this frame as its event receiver, and
    // must not call back while the views are being released.
    window.reset();
    if (mouseView != nullptr) {
        CView* held = mouseView;
        mouseView = nullptr;
        held->forget();
    }
    if (modalView != nullptr) {
        CView* modal = modalView;
        modalView = nullptr;
        modal->forget();
    }
    std::vector<CView*> attached;
    // The list is emptied before any view is told, so a view that calls back into the frame from
    // removed() finds no children and can't disturb this loop.
    attached.swap(views);
    for (CView* view : attached) {
        view->removed(this);
        view->forget();
    }
}

void CFrame::setScale(int scalePercent)
{
    const int next = knownScale(scalePercent);
    if (next == scale) {
        return;
    }
    scale = next;
    // The buffer object is assigned to, not replaced by another object, and has its new size
    // before the window is told to resize.
    buffer = FrameBuffer(toPixels(size.width(), scale), toPixels(size.height(), scale));
    if (window != nullptr) {
        window->resized();
    }
    setDirty();
}

bool CFrame::addView(CView* view)
{
    // A view attached to another frame is refused too, since its getFrame() isn't null.
    if (view == nullptr || view == this || view->getFrame() != nullptr) {
        return false;
    }
    // The position in this list is the stacking order: later views are drawn over earlier ones and
    // are asked first about the mouse.
    views.push_back(view);
    view->attached(this);
    view->setDirty();
    return true;
}

bool CFrame::removeView(CView* view, bool withForget)
{
    const auto it = std::find(views.begin(), views.end(), view);
    if (it == views.end()) {
        return false;
    }
    views.erase(it);
    if (view == modalView) {
        setModalView(nullptr);
    }
    if (view == mouseView) {
        // The drag ends here without an onMouseUp; a view that must finish its gesture does so in
        // removed().
        mouseView = nullptr;
        view->forget(); // the list's reference keeps it alive until below
    }
    // Read while the view is certain to exist; the forget below may destroy it.
    invalidRect(view->getViewSize());
    view->removed(this);
    if (withForget) {
        view->forget();
    }
    return true;
}

bool CFrame::removeAll(bool withForget)
{
    // Taking the first view anew each time, instead of iterating, stays valid when a removed()
    // handler changes the list.
    while (!views.empty()) {
        removeView(views.front(), withForget);
    }
    return true;
}

bool CFrame::isChild(const CView* view) const
{
    return std::find(views.begin(), views.end(), view) != views.end();
}

CView* CFrame::getView(int index) const
{
    if (index < 0 || index >= getNbViews()) {
        return nullptr;
    }
    return views[static_cast<std::size_t>(index)];
}

void CFrame::setModalView(CView* view)
{
    if (view == modalView) {
        return;
    }
    // The new view's reference is taken before the old one is dropped, and modalView already
    // points to the new view when forget() runs.
    if (view != nullptr) {
        view->remember();
        view->setDirty();
    }
    CView* old = modalView;
    modalView = view;
    if (old != nullptr) {
        // What the old modal view covered comes back.
        setDirty();
        old->forget();
    }
}

void CFrame::setDirty(bool state)
{
    CView::setDirty(state);
}

void CFrame::invalidRect(const CRect& area)
{
    if (!area.isEmpty()) {
        invalidAreas.push_back(area);
    }
}

void CFrame::draw(CDrawContext* context)
{
    if (context == nullptr) {
        return;
    }
    const CRect all = logicalBounds();
    // White is needed only where the background can't cover the frame, so a large enough bitmap
    // spares the fill.
    if (background == nullptr || background->getWidth() < all.width() || background->getHeight() < all.height()) {
        context->setFillColor(kWhiteCColor);
        context->fillRect(all);
    }
    if (background != nullptr) {
        context->drawBitmap(*background, all, {});
    }
}

void CFrame::drawArea(CDrawContext& context, const CRect& area)
{
    context.setClipRect(area);
    draw(&context);
    for (CView* view : views) {
        if (view == modalView) {
            continue; // drawn last, over everything
        }
        // The clip is narrowed to the view's own rectangle within the area, so a view can't paint
        // over its neighbours.
        const CRect part = view->getViewSize().intersect(area);
        if (!part.isEmpty()) {
            context.setClipRect(part);
            drawView(view, context);
        }
    }
    if (modalView != nullptr) {
        const CRect part = modalView->getViewSize().intersect(area);
        if (!part.isEmpty()) {
            context.setClipRect(part);
            drawView(modalView, context);
        }
    }
}

CRect CFrame::drawDirty()
{
    CDrawContext context(buffer, scale);
    const CRect all = logicalBounds();
    // Every mark is taken before anything is drawn, so a value pushed meanwhile marks its
    // control again for the next round.
    if (takeDirty()) {
        // The full redraw covers every view, so their marks are cleared too; otherwise each would
        // be drawn again in the next round.
        for (CView* view : views) {
            view->takeDirty();
        }
        if (modalView != nullptr) {
            modalView->takeDirty();
        }
        invalidAreas.clear();
        drawArea(context, all);
        return all;
    }
    if (modalView != nullptr) {
        // The views beneath keep their marks and catch up when the modal view goes.
        if (!modalView->takeDirty()) {
            return {};
        }
        const CRect area = modalView->getViewSize().intersect(all);
        if (area.isEmpty()) {
            return {};
        }
        context.setClipRect(area);
        draw(&context);
        drawView(modalView, context);
        return area;
    }

    std::vector<CRect> areas;
    for (CView* view : views) {
        // The mark is taken even when the view lies outside the frame and yields no area.
        if (view->takeDirty()) {
            const CRect area = view->getViewSize().intersect(all);
            if (!area.isEmpty()) {
                areas.push_back(area);
            }
        }
    }
    for (const CRect& area : invalidAreas) {
        const CRect inside = area.intersect(all);
        if (!inside.isEmpty()) {
            areas.push_back(inside);
        }
    }
    invalidAreas.clear();
    mergeAreas(areas);

    CRect drawn;
    for (const CRect& area : areas) {
        drawArea(context, area);
        // The result is one rectangle around all the areas, so present may also send pixels
        // between them that did not change.
        drawn = drawn.unite(area);
    }
    return drawn;
}

void CFrame::present(const CRect& area)
{
    if (window != nullptr && !area.isEmpty()) {
        window->present(toPixels(area, scale));
    }
}

void CFrame::idle()
{
    if (window != nullptr) {
        // Events come first, so that changes they cause are drawn and shown in this same round.
        window->pumpEvents();
    }
    present(drawDirty());
}

CMouseEventResult CFrame::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (mouseView != nullptr) {
        return kMouseEventHandled; // another button during a drag belongs to the drag
    }
    if (modalView != nullptr) {
        CView* modal = modalView;
        if (!modal->hitTest(where)) {
            return kMouseEventNotHandled;
        }
        // The handler may end the modal state and drop that reference; this one keeps the view
        // alive until the result has been dealt with.
        modal->remember();
        const CMouseEventResult result = modal->onMouseDown(where, buttons);
        if (result == kMouseEventHandled && mouseView == nullptr) {
            mouseView = modal; // keeps the reference taken above
            mouseButton = buttons & kMouseButtons;
            return result;
        }
        modal->forget();
        return result;
    }
    // Topmost first; a view that declines passes the press to the ones beneath. A handler
    // may add or remove views, so the candidates are fixed before any is asked.
    std::vector<CView*> candidates;
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        if ((*it)->hitTest(where)) {
            candidates.push_back(*it);
        }
    }
    for (CView* view : candidates) {
        // Only the pointer is compared, so a candidate that an earlier handler removed and
        // destroyed is skipped without being touched. If a handler that declined the press opened
        // a modal view, the remaining candidates get nothing.
        if (!isChild(view) || modalView != nullptr) {
            continue;
        }
        view->remember();
        const CMouseEventResult result = view->onMouseDown(where, buttons);
        if (result == kMouseEventHandled) {
            // The view captures the mouse only if its handler left it attached or made it modal,
            // and no other capture began meanwhile. The reference taken above then passes to
            // mouseView; otherwise it is dropped.
            if (mouseView == nullptr && (isChild(view) || view == modalView)) {
                mouseView = view;
                mouseButton = buttons & kMouseButtons;
            } else {
                view->forget();
            }
            return result;
        }
        view->forget();
    }
    return kMouseEventNotHandled;
}

CMouseEventResult CFrame::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    if (mouseView == nullptr) {
        return kMouseEventNotHandled;
    }
    // The release of another button than the one that started the drag changes nothing.
    if ((buttons & kMouseButtons) != 0 && (buttons & mouseButton) == 0) {
        return kMouseEventHandled;
    }
    CView* view = mouseView;
    // Cleared before the handler runs, so that removing the view from inside onMouseUp doesn't
    // drop the capture's reference a second time; the forget below does that.
    mouseView = nullptr;
    view->onMouseUp(where, buttons);
    view->forget();
    return kMouseEventHandled;
}

CMouseEventResult CFrame::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (mouseView == nullptr) {
        return kMouseEventNotHandled;
    }
    CView* view = mouseView;
    // The handler may remove its view, which drops the capture's reference, so another is held
    // across the call.
    view->remember();
    view->onMouseMoved(where, buttons);
    view->forget();
    return kMouseEventHandled;
}

bool CFrame::onWheel(const CPoint& where, float distance, const CButtonState& buttons)
{
    if (mouseView != nullptr) {
        return false; // a drag owns the controls until it ends
    }
    if (modalView != nullptr) {
        return modalView->hitTest(where) && modalView->onWheel(where, distance, buttons);
    }
    std::vector<CView*> candidates;
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        if ((*it)->hitTest(where)) {
            candidates.push_back(*it);
        }
    }
    // As with a press, a view that doesn't take the wheel leaves it to the ones beneath, and views
    // removed meanwhile are skipped.
    for (CView* view : candidates) {
        if (!isChild(view)) {
            continue;
        }
        view->remember();
        const bool taken = view->onWheel(where, distance, buttons);
        view->forget();
        if (taken) {
            return true;
        }
    }
    return false;
}

void CFrame::windowMouseDown(CPoint where, CButtonState buttons)
{
    CPoint logical = toLogical(where, scale);
    onMouseDown(logical, buttons);
}

void CFrame::windowMouseUp(CPoint where, CButtonState buttons)
{
    CPoint logical = toLogical(where, scale);
    onMouseUp(logical, buttons);
}

void CFrame::windowMouseMoved(CPoint where, CButtonState buttons)
{
    CPoint logical = toLogical(where, scale);
    onMouseMoved(logical, buttons);
}

void CFrame::windowWheel(CPoint where, float distance, CButtonState buttons)
{
    onWheel(toLogical(where, scale), distance, buttons);
}

void CFrame::windowScaleChanged(double factor)
{
    if (systemScaleListener) {
        systemScaleListener(factor);
    }
}

void CFrame::windowTimer()
{
    // Draws and presents as idle() does but pumps no events, since the window itself makes this
    // call.
    present(drawDirty());
}
