// The window's root: owns the frame buffer, the attached views and, when it was given a
// parent window, the system's child window that shows the buffer. Everything here runs
// on the user-interface thread.
//
// Drawing happens only in idle(): marked views are redrawn (the background under each, then
// every view that meets its rectangle, in the order they were attached), or everything
// when the frame itself is marked; then what changed reaches the screen. While a modal view
// is set, only it is drawn and only it receives presses; the views beneath catch up when it
// goes.
//
// The frame, its views and every mouse position are in the window's logical pixels; the
// frame buffer and the system window have them times the scale (UiScale.h). Pointer
// positions from the window are divided by the scale before any view sees them, so that a
// drag moves a control as far at 200 % as at 100 %.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/gui/CView.h"
#include "platform/gui/FrameBuffer.h"
#include "platform/gui/PlatformWindow.h"

class AEffGUIEditor;

class CFrame : public CView, private WindowEvents
{
public:
    // systemWindow: the host's window (an X11 Window id or an HWND); null makes a frame with
    // no window, drawn only into its buffer (snapshots, tests).
    CFrame(const CRect& size, void* systemWindow, AEffGUIEditor* editor, int scalePercent = 100);
    // Forgets every attached view and destroys the child window.
    ~CFrame() override;
    // For a frame made without a window: shows it in a top-level window of its own, titled
    // (see PlatformWindow::createTopLevel). False when none can be made.
    bool openTopLevel(const char* title);
    CFrame(const CFrame&) = delete;
    CFrame& operator=(const CFrame&) = delete;

    // False when a parent window was given but no child window could be made in it.
    bool hasWindow() const { return window != nullptr; }
    int getScale() const { return scale; }
    // Draws at another scale from now on: a new buffer, the system window resized to it
    // (whoever holds the parent sizes that), everything redrawn at the next idle.
    void setScale(int scalePercent);
    // Told when the system's scale for the window changes (1.0 is 96 DPI): the editor's to
    // decide whether it follows.
    void setSystemScaleListener(std::function<void(double)> listener) { systemScaleListener = std::move(listener); }
    PlatformWindow* getPlatformWindow() const { return window.get(); }
    AEffGUIEditor* getEditor() const { return editor; }

    // Takes over the caller's reference; false (and nothing changes) for a null view or one
    // already attached.
    bool addView(CView* view);
    // Detaches the view; with withForget its reference is dropped as well.
    bool removeView(CView* view, bool withForget = true);
    bool removeAll(bool withForget = true);
    bool isChild(const CView* view) const;
    int getNbViews() const { return static_cast<int>(views.size()); }
    CView* getView(int index) const;

    // A view (attached or not) that alone is drawn and takes presses; null ends it, and the
    // whole frame is redrawn.
    void setModalView(CView* view);
    CView* getModalView() const { return modalView; }
    // The view holding the keyboard for text entry: none in this toolkit.
    CView* getEditView() const { return nullptr; }

    // Marks the whole frame (any thread).
    void setDirty(bool state = true) override;
    // Marks an area for redrawing at the next idle (where a view was before it moved or
    // went away).
    void invalidRect(const CRect& area);

    // Pumps the window's pending events, redraws what is marked, presents it.
    void idle();
    // Redraws what is marked into the buffer only; answers the area drawn (empty if none),
    // in logical pixels.
    CRect drawDirty();

    FrameBuffer& getFrameBuffer() { return buffer; }
    const FrameBuffer& getFrameBuffer() const { return buffer; }

    // Mouse input, in frame coordinates: from the window, or from a test or snapshot.
    // A press goes to the topmost view whose hitTest takes it (the modal view alone while
    // one is set); a view that answers kMouseEventHandled then receives every move and the
    // release, wherever the pointer goes, until the button that began it is released. For
    // a press or a release, buttons holds the button concerned (a release with no button
    // bits ends the drag as well) and the modifier keys; for a move, the buttons held.
    // The wheel goes to the topmost view under the pointer, and to none during a drag.
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, float distance, const CButtonState& buttons) override;

    void draw(CDrawContext* context) override;

private:
    // WindowEvents
    void windowMouseDown(CPoint where, CButtonState buttons) override;
    void windowMouseUp(CPoint where, CButtonState buttons) override;
    void windowMouseMoved(CPoint where, CButtonState buttons) override;
    void windowWheel(CPoint where, float distance, CButtonState buttons) override;
    void windowTimer() override;
    void windowScaleChanged(double factor) override;

    CRect logicalBounds() const { return {0, 0, size.width(), size.height()}; }
    void drawArea(CDrawContext& context, const CRect& area);
    void present(const CRect& area);

    AEffGUIEditor* editor = nullptr;
    int scale = 100;
    std::function<void(double)> systemScaleListener;
    FrameBuffer buffer;
    std::vector<CView*> views;
    CView* modalView = nullptr;
    CView* mouseView = nullptr; // the view a held button belongs to (one reference held)
    CButtonState mouseButton = 0;
    std::vector<CRect> invalidAreas;
    std::unique_ptr<PlatformWindow> window;
};
