// The six controls on a frame with no window, drawn with the fake bitmaps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/gui/CAnimKnob.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/CKickButton.h"
#include "platform/gui/CMovieBitmap.h"
#include "platform/gui/CParamDisplay.h"
#include "platform/gui/CSplashScreen.h"
#include "platform/gui/CVerticalSlider.h"
#include "tests/gui/FakeResources.h"
#include "tests/gui/RecordingListener.h"

namespace {

// A 400 x 300 frame over the fake background, as the editor makes it.
class ControlsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new CFrame({0, 0, 400, 300}, nullptr, nullptr);
        auto* background = new CBitmap(fake::kBackground);
        frame->setBackground(background);
        // Gives up the test's own reference; the frame goes on drawing the bitmap. The other
        // fixtures do the same with each bitmap once a control has it.
        background->forget();
    }
    // The frame owns the controls passed to addView, so the tests do not delete them.
    void TearDown() override { delete frame; }

    // Reads the buffer as last drawn. After a change, call frame->drawDirty() first or the old
    // picture is compared.
    std::uint32_t pixel(int x, int y) const { return frame->getFrameBuffer().row(y)[x]; }

    // Mouse input enters through the frame and not the control, so finding the control under the
    // pointer and keeping the drag on it are tested too.
    void press(CPoint p, CButtonState buttons = kLButton) { frame->onMouseDown(p, buttons); }
    void move(CPoint p, CButtonState buttons = kLButton) { frame->onMouseMoved(p, buttons); }
    void release(CPoint p, CButtonState buttons = kLButton) { frame->onMouseUp(p, buttons); }
    void click(CPoint p)
    {
        press(p);
        release(p);
    }

    CFrame* frame = nullptr;
    // Outlives the controls that hold its address: TearDown deletes them with the frame before the
    // fixture's members are destroyed.
    RecordingListener listener;
};

// ---------------------------------------------------------------- knob

class KnobTest : public ControlsTest
{
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        auto* strip = new CBitmap(fake::kKnob);
        // Tag 7, and 61 frames of 28 pixels, the height of the view. Values 0 to 1 thus span 60
        // steps between frames.
        knob = new CAnimKnob({47, 25, 75, 53}, &listener, 7, 61, 28, strip);
        strip->forget();
        frame->addView(knob);
    }
    // The frame the knob shows on screen, from the colour of a pixel away from the mark.
    int shownFrame()
    {
        // setValue alone does not change the buffer this function reads, so the pending redraw is
        // done first.
        frame->drawDirty();
        for (int f = 0; f < 61; ++f) {
            if (pixel(60, 40) == fake::frameColor(fake::kKnob, f)) {
                return f;
            }
        }
        // Equals no frame number, so a picture of some other colour fails the caller's comparison.
        return -1;
    }
    CAnimKnob* knob = nullptr;
};

TEST_F(KnobTest, ShowsFrameFloorOfSixtyTimesTheValue)
{
    // 0.0166 * 60 is 0.996 and stays in frame 0, while 0.01667 * 60 is 1.0002. The floats 0.7f and
    // 0.9f lie slightly below their decimals: in double, 0.7f * 60 is 41.9999993 and a plain floor
    // would show 41, yet 42 is required. Values outside 0..1 take the nearer end, and NaN takes
    // frame 0.
    const struct
    {
        float value;
        int frame;
    } cases[] = {{0.0f, 0},  {0.5f, 30}, {1.0f, 60}, {0.0166f, 0}, {0.01667f, 1}, {0.999f, 59}, {-0.5f, 0},
                 {1.5f, 60}, {NAN, 0},   {0.3f, 18}, {0.1f, 6},    {0.7f, 42},    {0.9f, 54}};
    for (const auto& c : cases) {
        knob->setValue(c.value);
        EXPECT_EQ(knob->frameForValue(c.value), c.frame) << c.value;
        EXPECT_EQ(shownFrame(), c.frame) << c.value;
    }
}

TEST_F(KnobTest, VerticalDragTurnsItFinerWithShift)
{
    // The full range is 200 pixels of vertical travel, or 2000 with Shift. Shift applies from the
    // move that carries it, without a jump in the value reached so far.
    knob->setValue(0.5f);
    press({60, 40});
    move({60, 30}); // 10 pixels up: a twentieth of the range
    EXPECT_FLOAT_EQ(knob->getValue(), 0.55f);
    move({80, 30}); // sideways: nothing
    move({80, 40}, kLButton | kShift); // 10 pixels down, fine: a two-hundredth
    EXPECT_FLOAT_EQ(knob->getValue(), 0.545f);
    release({80, 40});
    // In kinds(), b opens a gesture, v is a reported value and e closes it. Two v for three moves:
    // the sideways one reported nothing.
    EXPECT_EQ(listener.kinds(), "bvve");
    EXPECT_FLOAT_EQ(listener.events[1].value, 0.55f);
}

TEST_F(KnobTest, DragStopsAtTheEndsAndTurnsBackAtOnce)
{
    knob->setValue(0.9f);
    press({60, 40});
    move({60, -500}); // far beyond the top of the window
    EXPECT_EQ(knob->getValue(), 1.0f);
    move({60, -501});
    move({60, -490});
    // Each move counts from the previous pointer position and travel beyond an end is dropped:
    // from -501 to -490 is 11 pixels down, and 1 - 11 / 200 is 0.945. If the excess were kept, the
    // knob would still stand at 1.
    EXPECT_FLOAT_EQ(knob->getValue(), 0.945f);
    move({60, 2000});
    EXPECT_EQ(knob->getValue(), 0.0f);
    release({60, 2000});
    // Values from the mouse stay within 0..1, and an unchanged value is not reported.
    for (float v : listener.values()) {
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
    }
    // 1, 0.945 and 0. The move to -501 left the value at 1 and so reported nothing.
    EXPECT_EQ(listener.values().size(), 3u);
}

TEST_F(KnobTest, APushedValueOutsideTheRangeTurnsFromTheEndItShows)
{
    // The drag starts from the value brought into range, not from 5: 10 pixels down from 1 gives
    // 0.95. NaN below counts as 0, and so does -2 for the wheel, which reaches frame 1 with a
    // single notch.
    knob->setValue(5.0f);
    press({60, 40});
    move({60, 50});
    release({60, 50});
    EXPECT_FLOAT_EQ(knob->getValue(), 0.95f);
    knob->setValue(NAN);
    press({60, 40});
    move({60, 30});
    release({60, 30});
    EXPECT_FLOAT_EQ(knob->getValue(), 0.05f);
    knob->setValue(-2.0f);
    frame->onWheel({60, 40}, 1.0f, 0);
    EXPECT_EQ(knob->frameForValue(knob->getValue()), 1);
}

TEST_F(KnobTest, TheDragBelongsToTheKnobWhereverThePointerGoes)
{
    auto* strip = new CBitmap(fake::kKnob);
    // Has the same listener but tag 3, so an event sent by the wrong knob would show in the tags
    // checked below.
    auto* other = new CAnimKnob({117, 25, 145, 53}, &listener, 3, 61, 28, strip);
    strip->forget();
    frame->addView(other);
    press({60, 40});
    move({130, 30}); // over the other knob
    release({130, 30});
    EXPECT_FLOAT_EQ(knob->getValue(), 0.05f);
    EXPECT_EQ(other->getValue(), 0.0f);
    for (const auto& e : listener.events) {
        EXPECT_EQ(e.tag, 7);
    }
}

TEST_F(KnobTest, WheelStepsOneFramePerNotch)
{
    knob->setValue(0.5f);
    EXPECT_TRUE(frame->onWheel({60, 40}, 1.0f, 0));
    EXPECT_EQ(knob->frameForValue(knob->getValue()), 31);
    EXPECT_TRUE(frame->onWheel({60, 40}, -3.0f, 0));
    EXPECT_EQ(knob->frameForValue(knob->getValue()), 28);
    // From inside a frame, a notch lands on the next frame's first value.
    knob->setValue(0.51f);
    // 0.51 * 60 is 30.6, in the middle of frame 30. Adding a sixtieth would give 31.6, inside
    // frame 31 and not at its start.
    frame->onWheel({60, 40}, 1.0f, 0);
    EXPECT_EQ(knob->frameForValue(knob->getValue()), 31);
    // The next smaller float must still belong to the frame before, which proves that the knob
    // stopped on the first value of frame 31.
    EXPECT_LT(knob->frameForValue(std::nextafter(knob->getValue(), 0.0f)), 31);
    // With Shift a notch moves a tenth of a frame.
    knob->setValue(0.5f);
    frame->onWheel({60, 40}, 1.0f, kShift);
    // A frame is 1/60 of the range, so a tenth of one is 1/600.
    EXPECT_FLOAT_EQ(knob->getValue(), 0.5f + 1.0f / 600.0f);
    // The ends hold.
    knob->setValue(0.99f);
    frame->onWheel({60, 40}, 100.0f, 0);
    EXPECT_EQ(knob->getValue(), 1.0f);
    // Far more notches than an int can hold: the step has to be limited before any conversion to a
    // whole number.
    frame->onWheel({60, 40}, -1e30f, 0);
    EXPECT_EQ(knob->getValue(), 0.0f);
    // Each notch is a gesture of its own.
    EXPECT_EQ(listener.kinds(), "bvebvebvebvebvebve");
    // A wheel turn away from any control does nothing.
    EXPECT_FALSE(frame->onWheel({5, 5}, 1.0f, 0));
}

TEST_F(KnobTest, OnlyTheLeftButtonTurnsIt)
{
    press({60, 40}, kRButton);
    move({60, 20}, kRButton);
    release({60, 20}, kRButton);
    EXPECT_EQ(knob->getValue(), 0.0f);
    EXPECT_TRUE(listener.events.empty());
}

// ---------------------------------------------------------------- kick button

class KickTest : public ControlsTest
{
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        auto* keys = new CBitmap(fake::kTypeKey);
        // Tag 10, with frames 15 pixels high like the view: frame 0 is the button at rest, frame 1
        // pressed.
        button = new CKickButton({185, 160, 215, 175}, &listener, 10, 15, keys);
        keys->forget();
        frame->addView(button);
    }
    int shownFrame()
    {
        frame->drawDirty();
        for (int f = 0; f < 2; ++f) {
            if (pixel(200, 168) == fake::frameColor(fake::kTypeKey, f)) {
                return f;
            }
        }
        return -1;
    }
    CKickButton* button = nullptr;
};

TEST_F(KickTest, PressAndReleaseReportOneThenZero)
{
    EXPECT_EQ(shownFrame(), 0);
    press({200, 168});
    EXPECT_EQ(button->getValue(), 1.0f);
    EXPECT_EQ(shownFrame(), 1);
    move({201, 169}); // moving inside changes nothing
    // The release is what brings the value back to 0, so the button holds 1 for as long as it is
    // pressed with the pointer inside.
    release({201, 169});
    EXPECT_EQ(button->getValue(), 0.0f);
    EXPECT_EQ(shownFrame(), 0);
    EXPECT_EQ(listener.kinds(), "bvve");
    EXPECT_EQ(listener.values(), (std::vector<float>{1.0f, 0.0f}));
}

TEST_F(KickTest, LeavingReportsZeroAndComingBackReportsOneAgain)
{
    press({200, 168});
    move({250, 168});
    EXPECT_EQ(shownFrame(), 0);
    move({260, 100});
    // Right and bottom edges are exclusive: in {185, 160, 215, 175} the last pixel is (214, 174).
    move({214, 174}); // back, at the last pixel inside
    EXPECT_EQ(shownFrame(), 1);
    move({215, 174}); // the right edge is outside
    move({190, 161});
    release({190, 161});
    // Press, leave, return, edge, return, release. The move from (250, 168) to (260, 100) stays
    // outside and adds nothing, and a single gesture spans all six values.
    EXPECT_EQ(listener.values(), (std::vector<float>{1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(listener.events.front().kind, 'b');
    EXPECT_EQ(listener.events.back().kind, 'e');
}

TEST_F(KickTest, ReleasedOutsideReportsNoSecondZero)
{
    press({200, 168});
    move({300, 168});
    release({300, 168});
    // The zero was reported on leaving, so the release just closes the gesture.
    EXPECT_EQ(listener.kinds(), "bvve");
    EXPECT_EQ(listener.values(), (std::vector<float>{1.0f, 0.0f}));
}

TEST_F(KickTest, AnyValueButZeroShowsTheLowerFrame)
{
    // The test is against zero itself: rounding or a cast to int would lose 0.5 and 1e-30, and a
    // check for greater than zero would lose -1.
    for (float v : {0.5f, 1.0f, -1.0f, 1e-30f}) {
        button->setValue(v);
        EXPECT_EQ(shownFrame(), 1) << v;
    }
    button->setValue(0.0f);
    EXPECT_EQ(shownFrame(), 0);
}

// ---------------------------------------------------------------- movie bitmap

TEST_F(ControlsTest, MovieBitmapFramesRoundToTheNearestOfTheStrip)
{
    auto* labels = new CBitmap(fake::kTypeLabels);
    auto* movie = new CMovieBitmap({180, 180, 220, 200}, &listener, 10, 5, 20, labels);
    labels->forget();
    frame->addView(movie);
    // Five frames make four steps, and the value times 4 is rounded: 0.3 gives 1.2 and frame 1,
    // 0.7 gives 2.8 and frame 3. 0.875 gives exactly 3.5 and goes up to 4, while the float just
    // below it stays at 3. This differs from the knob, which rounds down.
    const struct
    {
        float value;
        int frame;
    } cases[] = {{0.0f, 0},    {-1.0f, 0}, {NAN, 0},         {0.3f, 1}, {0.5f, 2}, {0.7f, 3},
                 {0.875f, 4}, {std::nextafter(0.875f, 0.0f), 3}, {1.0f, 4}, {7.0f, 4}, {0.1f, 0}, {0.13f, 1}};
    for (const auto& c : cases) {
        movie->setValue(c.value);
        frame->drawDirty();
        EXPECT_EQ(movie->frameForValue(c.value), c.frame) << c.value;
        EXPECT_EQ(pixel(200, 190), fake::frameColor(fake::kTypeLabels, c.frame)) << c.value;
    }
    // It takes no mouse input.
    click({200, 190});
    EXPECT_TRUE(listener.events.empty());
}

// ---------------------------------------------------------------- slider

class SliderTest : public ControlsTest
{
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        auto* track = new CBitmap(fake::kSliderTrack);
        auto* handle = new CBitmap(fake::kSliderHandle);
        // 162 and 237 are the handle's top at value 1 and value 0, in frame coordinates. With
        // kBottom the zero is at the lower end.
        slider = new CVerticalSlider({325, 160, 355, 260}, &listener, 14, 162, 237, handle, track, {}, kBottom);
        track->forget();
        handle->forget();
        // Shifts the handle 2 pixels right of the view's left edge, hence the 327 in the
        // rectangles below.
        slider->setOffsetHandle({2, 0});
        frame->addView(slider);
    }
    CVerticalSlider* slider = nullptr;
};

TEST_F(SliderTest, HandleTravelsSeventyFivePixelsFromBottomToTop)
{
    // The top is 237 - 75 * value, cut to a whole pixel: 0.5 gives 199.5 and row 199. Values
    // outside 0..1 stop at the ends.
    const struct
    {
        float value;
        int top;
    } cases[] = {{0.0f, 237}, {1.0f, 162}, {0.5f, 199}, {1.0f / 75.0f, 236}, {-3.0f, 237}, {3.0f, 162}};
    for (const auto& c : cases) {
        slider->setValue(c.value);
        EXPECT_EQ(slider->getHandleRect(), CRect(327, c.top, 349, c.top + 22)) << c.value;
    }
    // Drawn: the handle over the track, two pixels in from its left edge.
    slider->setValue(0.0f);
    frame->drawDirty();
    const std::uint32_t handle = fake::frameColor(fake::kSliderHandle, 0);
    const std::uint32_t track = fake::frameColor(fake::kSliderTrack, 0);
    // At value 0 the handle covers columns 327 to 348 and rows 237 to 258. The first two points
    // are inside it; the other four lie one pixel beyond its left, right, top and bottom edges.
    EXPECT_EQ(pixel(327, 240), handle);
    EXPECT_EQ(pixel(348, 258), handle);
    EXPECT_EQ(pixel(326, 240), track);
    EXPECT_EQ(pixel(349, 240), track);
    EXPECT_EQ(pixel(340, 236), track);
    EXPECT_EQ(pixel(340, 259), track);
}

TEST_F(SliderTest, DragMovesTheHandleWithThePointer)
{
    slider->setValue(0.0f);
    press({340, 245}); // on the handle, 8 pixels below its top
    EXPECT_EQ(slider->getValue(), 0.0f);
    move({340, 215}); // 30 pixels up
    // The handle keeps its 8-pixel distance from the pointer: 215 - 8 is row 207, which is 30 of
    // the 75 pixels of travel.
    EXPECT_FLOAT_EQ(slider->getValue(), 30.0f / 75.0f);
    EXPECT_EQ(slider->getHandleRect().top, 207);
    move({400, 100}); // past the top
    EXPECT_EQ(slider->getValue(), 1.0f);
    release({400, 100});
    EXPECT_EQ(listener.kinds(), "bvve");
}

TEST_F(SliderTest, WithoutFreeClickAPressOnTheTrackDoesNotJump)
{
    slider->setValue(0.0f);
    // Far above the handle, which rests at 237. The press just sets the starting point, and the 5
    // pixels moved afterwards count.
    press({340, 170});
    EXPECT_EQ(slider->getValue(), 0.0f);
    move({340, 165});
    EXPECT_FLOAT_EQ(slider->getValue(), 5.0f / 75.0f);
    release({340, 165});
}

TEST_F(SliderTest, FreeClickCentresTheHandleOnThePressThenDrags)
{
    slider->setFreeClick(true);
    slider->setValue(0.0f);
    press({340, 210}); // the handle's centre goes to row 210: its top to 199
    // The handle is 22 pixels high, so its top is 210 - 11 = 199, and (237 - 199) / 75 gives the
    // value. Unlike a press without free click, this one reports a value at once, the first v
    // below.
    EXPECT_EQ(slider->getHandleRect().top, 199);
    EXPECT_FLOAT_EQ(slider->getValue(), 38.0f / 75.0f);
    move({340, 200});
    EXPECT_EQ(slider->getHandleRect().top, 189);
    release({340, 200});
    EXPECT_EQ(listener.kinds(), "bvve");

    // Near the ends the handle stops at them.
    click({340, 161});
    // 161 - 11 is 150, above the travel, so the handle stops at 162. The click at 259 asks for 248
    // and stops at 237.
    EXPECT_EQ(slider->getValue(), 1.0f);
    click({340, 259});
    EXPECT_EQ(slider->getValue(), 0.0f);
}

TEST_F(SliderTest, WheelStepsFivePixelsOrOneWithShift)
{
    slider->setValue(0.0f);
    frame->onWheel({340, 200}, 1.0f, 0);
    EXPECT_EQ(slider->getHandleRect().top, 232);
    frame->onWheel({340, 200}, 1.0f, kShift);
    EXPECT_EQ(slider->getHandleRect().top, 231);
    // From 231, two notches down would be 241, past the lower end at 237.
    frame->onWheel({340, 200}, -2.0f, 0);
    EXPECT_EQ(slider->getValue(), 0.0f);
    // Sixteen steps of 5 are 80 pixels for 75 of travel, so the last one has to stop at the end.
    for (int i = 0; i < 16; ++i) {
        frame->onWheel({340, 200}, 1.0f, 0);
    }
    EXPECT_EQ(slider->getHandleRect().top, 162);
    EXPECT_EQ(slider->getValue(), 1.0f);
}

// ---------------------------------------------------------------- splash screen

class SplashTest : public ControlsTest
{
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        auto* about = new CBitmap(fake::kAbout);
        // The first rectangle is the area that opens the splash, the last one where the bitmap
        // appears. They differ, so the view has to change its size on showing and restore it on
        // hiding.
        splash = new CSplashScreen({115, 80, 400, 130}, &listener, 300, about, {75, 35, 325, 265});
        about->forget();
        auto* keys = new CBitmap(fake::kPageKey);
        // Touches neither rectangle of the splash, so a press on it can reach the splash only
        // through the modal rule.
        pageButton = new CKickButton({380, 0, 400, 80}, &listener, 301, 80, keys);
        keys->forget();
        frame->addView(splash);
        frame->addView(pageButton);
        // Uses up the first full redraw, so the areas that drawDirty returns in the tests come
        // from the clicks alone.
        frame->drawDirty();
    }
    CSplashScreen* splash = nullptr;
    CKickButton* pageButton = nullptr;
};

TEST_F(SplashTest, APressShowsItAsTheModalViewAndTheNextHidesIt)
{
    const std::uint32_t about = fake::frameColor(fake::kAbout, 0);
    EXPECT_EQ(pixel(200, 100), fake::backgroundPixel(200, 100));
    click({200, 100});
    EXPECT_TRUE(splash->isShowing());
    EXPECT_EQ(frame->getModalView(), splash);
    EXPECT_EQ(splash->getViewSize(), CRect(75, 35, 325, 265));
    EXPECT_EQ(splash->getValue(), 1.0f);
    // drawDirty returns the area it redrew: just the bitmap's rectangle on showing, but the whole
    // frame on hiding, which brings back what the bitmap covered.
    EXPECT_EQ(frame->drawDirty(), CRect(75, 35, 325, 265));
    EXPECT_EQ(pixel(76, 36), about);
    EXPECT_EQ(pixel(324, 264), about);
    EXPECT_EQ(pixel(74, 36), fake::backgroundPixel(74, 36));

    // Inside the bitmap but outside the area that opened it, so this also shows that the enlarged
    // view is the one hit.
    click({80, 250}); // anywhere on the bitmap
    EXPECT_FALSE(splash->isShowing());
    EXPECT_EQ(frame->getModalView(), nullptr);
    EXPECT_EQ(splash->getViewSize(), CRect(115, 80, 400, 130));
    EXPECT_EQ(frame->drawDirty(), CRect(0, 0, 400, 300));
    EXPECT_EQ(pixel(76, 36), fake::backgroundPixel(76, 36));
    EXPECT_EQ(listener.values(), (std::vector<float>{1.0f, 0.0f}));
    EXPECT_EQ(listener.kinds(), "bvebve");
}

TEST_F(SplashTest, WhileItShowsOnlyItTakesPresses)
{
    click({200, 100});
    // Drops the events of the opening click, so the list must stay empty through the presses that
    // follow.
    listener.events.clear();
    click({390, 40});   // the page button, outside the bitmap
    click({20, 280});   // the background
    frame->onWheel({390, 40}, 1.0f, 0);
    EXPECT_TRUE(listener.events.empty());
    EXPECT_EQ(pageButton->getValue(), 0.0f);
    EXPECT_TRUE(splash->isShowing());
    // The page button, pushed to from elsewhere meanwhile, is not drawn until the splash goes.
    pageButton->setValue(1.0f);
    // Draws while the splash is modal: the button already holds 1 but its pixels still show frame
    // 0. Hiding redraws the whole frame, and that is when the pushed value appears.
    frame->drawDirty();
    EXPECT_EQ(pixel(390, 40), fake::frameColor(fake::kPageKey, 0));
    click({200, 200});
    frame->drawDirty();
    EXPECT_EQ(pixel(390, 40), fake::frameColor(fake::kPageKey, 1));
    // The button takes presses again: this click sends 1 and then 0 under its own tag.
    click({390, 40});
    EXPECT_EQ(listener.values().back(), 0.0f);
    EXPECT_EQ(listener.events.back().tag, 301);
}

TEST_F(SplashTest, RemovedWhileShowingItIsHiddenAndNotModal)
{
    click({200, 100});
    // An extra reference keeps the splash alive for the checks after removeView, which gives up
    // the frame's. The forget() at the end releases it.
    splash->remember();
    frame->removeView(splash);
    EXPECT_EQ(frame->getModalView(), nullptr);
    EXPECT_FALSE(splash->isShowing());
    EXPECT_EQ(splash->getViewSize(), CRect(115, 80, 400, 130));
    splash->forget();
}

// ---------------------------------------------------------------- parameter display

void percent(float value, char* text)
{
    // Writes up to kParamDisplayTextSize characters, so the caller's buffer must be that long. The
    // cast drops any fraction.
    std::snprintf(text, kParamDisplayTextSize, "%d%%", static_cast<int>(value));
}

TEST_F(ControlsTest, DisplayTextIsTwoDecimalsOrItsTextFunction)
{
    auto* display = new CParamDisplay({35, 55, 85, 70});
    frame->addView(display);
    char text[kParamDisplayTextSize];
    // 0.125 lies exactly halfway and goes to the even digit, 0.12. 1e12f is not exact: the nearest
    // float is 999999995904, and its digits are printed in full.
    const struct
    {
        float value;
        const char* text;
    } cases[] = {{5.4f, "5.40"}, {1140.0f, "1140.00"}, {60.97f, "60.97"}, {0.0f, "0.00"},
                 {0.125f, "0.12"}, {-0.25f, "-0.25"}, {0.17f, "0.17"},
                 // Not 0.00, which hides the value; too long for the box with its decimals
                 // (in the fake font), whole.
                 {0.005f, "5.00e-3"}, {1e12f, "999999995904"}};
    for (const auto& c : cases) {
        display->setValue(c.value);
        display->getDisplayText(text);
        EXPECT_STREQ(text, c.text) << c.value;
    }
    // From here the function supplies the whole text in place of the two decimals.
    display->setStringConvert(percent);
    display->setValue(33.0f);
    display->getDisplayText(text);
    EXPECT_STREQ(text, "33%");
}

TEST_F(ControlsTest, DisplayDrawsCentredTextInItsColoursOnItsBox)
{
    auto* display = new CParamDisplay({35, 55, 85, 70});
    display->setFont(kNormalFontSmall);
    display->setFontColor(kWhiteCColor);
    display->setBackColor(kBlackCColor);
    display->setValue(5.4f);
    frame->addView(display);
    frame->drawDirty();
    // The box is black but for the text; the first glyph's stem starts where centring puts it.
    int white = 0;
    // The frame's width, larger than any column scanned, so the first white pixel always replaces
    // it.
    int firstWhite = 400;
    for (int y = 55; y < 70; ++y) {
        for (int x = 35; x < 85; ++x) {
            const std::uint32_t p = pixel(x, y);
            EXPECT_EQ(p & 0xFF, (p >> 8) & 0xFF) << "text is grey on black only";
            // Counts full white alone; the grey pixels around a stem are left out and do not
            // disturb the position or the total.
            if (p == 0xFFFFFFFFu) {
                ++white;
                firstWhite = std::min(firstWhite, x);
            }
        }
    }
    const int width =
        fake::glyphAdvance('5') + fake::glyphAdvance('.') + fake::glyphAdvance('4') + fake::glyphAdvance('0');
    // The text is "5.40" in a box 50 pixels wide, so half of the space left over comes before the
    // first glyph.
    EXPECT_EQ(firstWhite, 35 + (50 - width) / 2);
    // Four glyphs with a stem of 7 pixels each. A smaller count would mean a glyph cut off or
    // missing.
    EXPECT_EQ(white, 4 * 7); // one full stem per glyph
    // One pixel left of the box the background must be intact, while the box's own corner is
    // filled.
    EXPECT_EQ(pixel(34, 60), fake::backgroundPixel(34, 60));
    EXPECT_EQ(pixel(35, 55), 0xFF000000u);
}

} // namespace
