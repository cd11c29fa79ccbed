// The frame: what it redraws, where presses go, and who owns what.
#include <gtest/gtest.h>

#include "platform/gui/CAnimKnob.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/CKickButton.h"
#include "platform/gui/CParamDisplay.h"
#include "tests/gui/FakeResources.h"
#include "tests/gui/RecordingListener.h"

namespace {

// Counts its drawings and fills its rectangle with its colour.
class CountingView : public CView
{
public:
    CountingView(const CRect& size, CColor color) : CView(size), color(color) {}
    void draw(CDrawContext* context) override
    {
        ++draws;
        context->setFillColor(color);
        context->fillRect(size);
    }
    // Counts the press even when it is refused, so a test can see that the view was offered it
    // before the one below.
    CMouseEventResult onMouseDown(CPoint&, const CButtonState&) override
    {
        ++presses;
        return takesPresses ? kMouseEventHandled : kMouseEventNotHandled;
    }
    int draws = 0;
    int presses = 0;
    bool takesPresses = true;
    CColor color;
};

class FrameTest : public ::testing::Test
{
protected:
    // Makes every test a leak check: once the frame is gone, no view or bitmap may be left. A test
    // that deletes the frame itself must set the pointer to null, or it would be deleted twice
    // here.
    void TearDown() override
    {
        delete frame;
        EXPECT_EQ(CView::liveCount(), 0);
        EXPECT_EQ(CBitmap::liveCount(), 0);
    }
    // The frame takes over the view's only reference. The returned pointer is borrowed and valid
    // only while the view stays attached, unless it is removed without being forgotten.
    CountingView* add(const CRect& r, CColor c = kRedCColor)
    {
        auto* v = new CountingView(r, c);
        frame->addView(v);
        return v;
    }
    std::uint32_t pixel(int x, int y) const { return frame->getFrameBuffer().row(y)[x]; }

    CFrame* frame = new CFrame({0, 0, 100, 80}, nullptr, nullptr);
};

TEST_F(FrameTest, TheFirstRoundDrawsEverythingThenNothingUntilMarked)
{
    CountingView* a = add({10, 10, 20, 20});
    CountingView* b = add({50, 10, 60, 20});
    EXPECT_EQ(frame->drawDirty(), CRect(0, 0, 100, 80));
    EXPECT_EQ(a->draws, 1);
    EXPECT_EQ(b->draws, 1);
    EXPECT_EQ(pixel(0, 0), 0xFFFFFFFFu); // no background: white
    // An empty rectangle means that nothing was marked and nothing was drawn.
    EXPECT_EQ(frame->drawDirty(), CRect());
    EXPECT_EQ(a->draws, 1);
}

TEST_F(FrameTest, OnlyMarkedViewsAndWhatTheyOverlapAreRedrawn)
{
    CountingView* a = add({10, 10, 20, 20});
    CountingView* b = add({50, 10, 60, 20});
    CountingView* c = add({55, 15, 70, 30}, kGreyCColor); // over b
    CountingView* d = add({80, 60, 90, 70});
    frame->drawDirty();

    a->setDirty();
    EXPECT_EQ(frame->drawDirty(), CRect(10, 10, 20, 20));
    EXPECT_EQ(a->draws, 2);
    // The three others still stand at their one drawing from the first round.
    EXPECT_EQ(b->draws + c->draws + d->draws, 3);

    // b is redrawn, and c, which lies over part of it, is drawn again on top.
    b->setDirty();
    EXPECT_EQ(frame->drawDirty(), CRect(50, 10, 60, 20));
    EXPECT_EQ(b->draws, 2);
    EXPECT_EQ(c->draws, 2);
    // (57, 17) lies in the overlap of b and c and must show c's grey, while (52, 12) belongs to b
    // alone and is red.
    EXPECT_EQ(pixel(57, 17), 0xFF7F7F7Fu);
    EXPECT_EQ(pixel(52, 12), 0xFFFF0000u);
    EXPECT_EQ(a->draws, 2);
    EXPECT_EQ(d->draws, 1);

    // Two marks far apart: two areas, not the rectangle around both.
    a->setDirty();
    d->setDirty();
    // The returned rectangle is the union of the areas, and b lies inside it. The unchanged counts
    // of b and c prove that drawing went by the separate areas.
    EXPECT_EQ(frame->drawDirty(), CRect(10, 10, 90, 70));
    EXPECT_EQ(b->draws, 2);
    EXPECT_EQ(c->draws, 2);
}

TEST_F(FrameTest, MarkingTheFrameRedrawsEverything)
{
    CountingView* a = add({10, 10, 20, 20});
    frame->drawDirty();
    frame->setDirty();
    EXPECT_EQ(frame->drawDirty(), CRect(0, 0, 100, 80));
    EXPECT_EQ(a->draws, 2);
}

TEST_F(FrameTest, AMovedOrRemovedViewLeavesTheBackgroundBehind)
{
    CountingView* a = add({10, 10, 20, 20});
    frame->drawDirty();
    a->setViewSize({30, 10, 40, 20});
    // The union covers the old place, 10 to 20, and the new one, 30 to 40; without the old one the
    // view's former picture would stay behind.
    EXPECT_EQ(frame->drawDirty(), CRect(10, 10, 40, 20));
    EXPECT_EQ(pixel(15, 15), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(35, 15), 0xFFFF0000u);
    // No forget() follows, so this form also gives up the reference, and a must not be used after
    // it.
    frame->removeView(a);
    EXPECT_EQ(frame->drawDirty(), CRect(30, 10, 40, 20));
    EXPECT_EQ(pixel(35, 15), 0xFFFFFFFFu);
}

TEST_F(FrameTest, APressGoesToTheTopmostViewThatTakesIt)
{
    CountingView* below = add({10, 10, 30, 30});
    CountingView* above = add({20, 20, 40, 40});
    // The mouse methods take the point by non-const reference, so it has to be a named variable.
    CPoint p{25, 25};
    frame->onMouseDown(p, kLButton);
    frame->onMouseUp(p, kLButton);
    EXPECT_EQ(above->presses, 1);
    EXPECT_EQ(below->presses, 0);
    // The view on top is still asked first, hence its second press, and the refusal passes the
    // press on to the one below.
    above->takesPresses = false;
    frame->onMouseDown(p, kLButton);
    EXPECT_EQ(above->presses, 2);
    EXPECT_EQ(below->presses, 1);
    frame->onMouseUp(p, kLButton);
    CPoint outside{5, 5};
    EXPECT_EQ(frame->onMouseDown(outside, kLButton), kMouseEventNotHandled);
}

TEST_F(FrameTest, ADragEndsOnlyWithTheButtonThatStartedIt)
{
    RecordingListener listener;
    auto* strip = new CBitmap(fake::kKnob);
    auto* knob = new CAnimKnob({0, 0, 28, 28}, &listener, 1, 61, 28, strip);
    // The knob holds its own reference by now, so the test can drop the one it got from new.
    strip->forget();
    frame->addView(knob);
    CPoint p{10, 10};
    frame->onMouseDown(p, kLButton);
    CPoint q{10, 10};
    frame->onMouseDown(q, kRButton);   // a second button during the drag
    frame->onMouseUp(q, kRButton);
    // The release of the right button must not close the gesture that the left one opened.
    EXPECT_TRUE(knob->isEditing());
    CPoint r{10, 0};
    frame->onMouseMoved(r, kLButton);
    frame->onMouseUp(r, kLButton);
    EXPECT_FALSE(knob->isEditing());
    // One gesture in all: the second button has added neither another beginning nor another end.
    EXPECT_EQ(listener.kinds(), "bve");
}

TEST_F(FrameTest, AViewRemovedDuringItsDragEndsTheGestureOnce)
{
    RecordingListener listener;
    auto* keys = new CBitmap(fake::kTypeKey);
    auto* button = new CKickButton({0, 0, 30, 15}, &listener, 10, 15, keys);
    keys->forget();
    frame->addView(button);
    CPoint p{5, 5};
    frame->onMouseDown(p, kLButton);
    // Passing false leaves the reference with the test, which still reads the button and has to
    // forget it at the end.
    frame->removeView(button, false);
    EXPECT_EQ(listener.kinds(), "bve");
    EXPECT_EQ(button->getValue(), 0.0f); // up again, should it come back
    // The release reaches nobody.
    frame->onMouseMoved(p, kLButton);
    // The frame must have let go of its drag target on removal; otherwise this release would reach
    // the detached button and record more.
    frame->onMouseUp(p, kLButton);
    EXPECT_EQ(listener.kinds(), "bve");
    button->forget();
}

TEST_F(FrameTest, ClosingDuringADragEndsTheGesture)
{
    RecordingListener listener;
    auto* strip = new CBitmap(fake::kKnob);
    auto* knob = new CAnimKnob({0, 0, 28, 28}, &listener, 1, 61, 28, strip);
    strip->forget();
    frame->addView(knob);
    CPoint p{10, 10};
    frame->onMouseDown(p, kLButton);
    // Deleted here rather than in TearDown because the knob reports the end of the gesture to the
    // listener, a local that is gone once the test body returns.
    delete frame;
    frame = nullptr;
    EXPECT_EQ(listener.kinds(), "be");
}

TEST_F(FrameTest, AddViewRefusesNullAndViewsAlreadyAttached)
{
    CountingView* a = add({0, 0, 5, 5});
    EXPECT_FALSE(frame->addView(nullptr));
    EXPECT_FALSE(frame->addView(a));
    // The frame is a view itself, so adding it to itself has to be refused explicitly.
    EXPECT_FALSE(frame->addView(frame));
    EXPECT_EQ(frame->getNbViews(), 1);
    EXPECT_EQ(frame->getView(0), a);
    // Indexes past the end and below zero give null instead of reading outside the list.
    EXPECT_EQ(frame->getView(1), nullptr);
    EXPECT_EQ(frame->getView(-1), nullptr);
    EXPECT_FALSE(frame->removeView(nullptr));
}

TEST_F(FrameTest, ModalViewAloneIsDrawnAndTheRestCatchesUpAfter)
{
    CountingView* a = add({10, 10, 20, 20});
    CountingView* modal = add({40, 40, 60, 60}, kGreyCColor);
    frame->drawDirty();
    frame->setModalView(modal);
    a->setDirty();
    // The mark on a is held back while the modal view is set: only the modal view's area is
    // redrawn.
    EXPECT_EQ(frame->drawDirty(), CRect(40, 40, 60, 60));
    EXPECT_EQ(a->draws, 1);
    EXPECT_EQ(modal->draws, 2);
    CPoint p{15, 15};
    // The point lies on a, yet with a modal view elsewhere the press reaches nobody.
    EXPECT_EQ(frame->onMouseDown(p, kLButton), kMouseEventNotHandled);
    EXPECT_EQ(a->presses, 0);
    frame->setModalView(nullptr);
    // Ending the modal state redraws the whole frame, which also brings a up to date.
    EXPECT_EQ(frame->drawDirty(), CRect(0, 0, 100, 80));
    EXPECT_EQ(a->draws, 2);
}

// ---------------------------------------------------------------- ownership

TEST_F(FrameTest, ViewsAndBitmapsGoWithTheFrame)
{
    auto* strip = new CBitmap(fake::kKnob);
    for (int i = 0; i < 3; ++i) {
        frame->addView(new CAnimKnob({i * 30, 0, i * 30 + 28, 28}, nullptr, i, 61, 28, strip));
    }
    // Three knobs and the test hold one reference each.
    EXPECT_EQ(strip->getNbReference(), 4);
    strip->forget();
    auto* background = new CBitmap(fake::kBackground);
    frame->setBackground(background);
    background->forget();
    // Three knobs and the frame, which counts as a view too.
    EXPECT_EQ(CView::liveCount(), 4);
    EXPECT_EQ(CBitmap::liveCount(), 2);
    delete frame;
    frame = nullptr;
    EXPECT_EQ(CView::liveCount(), 0);
    EXPECT_EQ(CBitmap::liveCount(), 0);
}

TEST_F(FrameTest, ADetachedViewSurvivesTheFrameUntilForgotten)
{
    auto* display = new CParamDisplay({0, 0, 50, 15});
    frame->addView(display);
    EXPECT_TRUE(frame->removeView(display, false));
    EXPECT_EQ(display->getFrame(), nullptr);
    delete frame;
    frame = nullptr;
    EXPECT_EQ(CView::liveCount(), 1);
    // Setting a value must work without a frame to pass the redraw on to.
    display->setValue(3.0f); // still usable
    display->forget();
}

TEST_F(FrameTest, RemoveAllWithoutForgetKeepsTheViews)
{
    CountingView* a = add({0, 0, 5, 5});
    CountingView* b = add({5, 0, 10, 5});
    frame->removeAll(false);
    EXPECT_EQ(frame->getNbViews(), 0);
    // The frame, a and b: removal has handed both references back to the test.
    EXPECT_EQ(CView::liveCount(), 3);
    EXPECT_TRUE(frame->addView(a)); // the frame owns a again; b is ours alone
    // Without this b would outlive the test, and the count in TearDown would fail.
    b->forget();
}

TEST_F(FrameTest, AMissingOrDamagedBitmapIsEmptyAndDrawsNothing)
{
    for (int id : {fake::kMissing, fake::kTruncated}) {
        auto* bitmap = new CBitmap(id);
        EXPECT_FALSE(bitmap->isLoaded()) << id;
        EXPECT_EQ(bitmap->getWidth(), 0);
        // The id is kept even though loading failed.
        EXPECT_EQ(bitmap->getResourceId(), id);
        // A control must also cope with an empty strip: drawing it below leaves the white
        // background untouched.
        frame->addView(new CAnimKnob({0, 0, 28, 28}, nullptr, 0, 61, 28, bitmap));
        bitmap->forget();
    }
    frame->drawDirty();
    EXPECT_EQ(pixel(5, 5), 0xFFFFFFFFu);
    // The packed-DIB form loads as the file form does.
    auto* keys = new CBitmap(fake::kTypeKey);
    EXPECT_EQ(keys->getWidth(), 30);
    EXPECT_EQ(keys->getHeight(), 30);
    // Row 20 is in the lower frame, since each is 15 rows high. Reading the rows upside down would
    // give frame 0 here, and x = 5 keeps clear of the black mark.
    EXPECT_EQ(keys->pixel(5, 20), fake::frameColor(fake::kTypeKey, 1));
    keys->forget();
}

} // namespace
