// Values pushed from the host's automation thread while the user-interface thread draws
// and handles the mouse (the sanitizer build runs this under ThreadSanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/gui/CAnimKnob.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/CKickButton.h"
#include "platform/gui/CMovieBitmap.h"
#include "platform/gui/CParamDisplay.h"
#include "platform/gui/CVerticalSlider.h"
#include "tests/gui/FakeResources.h"
#include "tests/gui/RecordingListener.h"

namespace {

// Stands for a push that lands while the control is being drawn.
class KnobPushedDuringDraw : public CAnimKnob
{
public:
    using CAnimKnob::CAnimKnob;
    // The base class paints first and the push follows, so the new value arrives when this round's
    // picture is done but draw has not yet returned. Resetting pending makes the push happen once.
    void draw(CDrawContext* context) override
    {
        CAnimKnob::draw(context);
        if (pending >= 0.0f) {
            setValue(pending);
            pending = -1.0f;
        }
    }
    float pending = -1.0f;
};

// Works back from one pixel to a frame number by trying the colour of each of the 61 knob frames;
// -1 means that none matches. The point must lie inside the knob and off the top-left pixel of its
// picture, which carries a frame mark.
int shownKnobFrame(const CFrame& frame, CPoint inside)
{
    const std::uint32_t p = frame.getFrameBuffer().row(inside.y)[inside.x];
    for (int f = 0; f < 61; ++f) {
        if (p == fake::frameColor(fake::kKnob, f)) {
            return f;
        }
    }
    return -1;
}

// With 61 frames, 0.25 is frame 0.25 * 60 = 15 and 0.9 is frame 54. The second round must show 15
// and still leave the knob dirty: were the dirty mark cleared after draw, the 0.9 would stay
// unseen until something else touched the knob. The third round then redraws the knob's rectangle
// alone.
TEST(ControlThreads, APushDuringADrawIsDrawnAtTheNextRound)
{
    CFrame frame({0, 0, 100, 100}, nullptr, nullptr);
    auto* strip = new CBitmap(fake::kKnob);
    auto* knob = new KnobPushedDuringDraw({10, 10, 38, 38}, nullptr, 0, 61, 28, strip);
    strip->forget();
    frame.addView(knob);
    frame.drawDirty();
    knob->setValue(0.25f);
    knob->pending = 0.9f;
    frame.drawDirty();
    EXPECT_EQ(shownKnobFrame(frame, {20, 20}), 15);
    EXPECT_TRUE(knob->isDirty());
    EXPECT_EQ(frame.drawDirty(), CRect(10, 10, 38, 38));
    EXPECT_EQ(shownKnobFrame(frame, {20, 20}), 54);
}

TEST(ControlThreads, PushesFromAnotherThreadRaceWithNeitherDrawingNorTheMouse)
{
    // The listener appends to a plain vector without a lock, so the test also relies on setValue
    // in the automation thread not calling it. Declared before the frame, it outlives the controls
    // that point to it.
    RecordingListener listener;
    CFrame frame({0, 0, 400, 300}, nullptr, nullptr);
    auto* strip = new CBitmap(fake::kKnob);
    auto* knob = new CAnimKnob({47, 25, 75, 53}, &listener, 0, 61, 28, strip);
    auto* pushedKnob = new CAnimKnob({117, 25, 145, 53}, &listener, 3, 61, 28, strip);
    strip->forget();
    auto* track = new CBitmap(fake::kSliderTrack);
    auto* handle = new CBitmap(fake::kSliderHandle);
    auto* slider = new CVerticalSlider({325, 160, 355, 260}, &listener, 14, 162, 237, handle, track);
    track->forget();
    handle->forget();
    slider->setFreeClick(true);
    auto* labels = new CBitmap(fake::kTypeLabels);
    auto* movie = new CMovieBitmap({180, 180, 220, 200}, nullptr, 10, 5, 20, labels);
    labels->forget();
    auto* display = new CParamDisplay({35, 55, 85, 70});
    auto* keys = new CBitmap(fake::kTypeKey);
    auto* button = new CKickButton({185, 160, 215, 175}, &listener, 10, 15, keys);
    keys->forget();
    for (CView* v : std::initializer_list<CView*>{knob, pushedKnob, slider, movie, display, button}) {
        frame.addView(v);
    }

    // The pushes go on until the user-interface thread has run a good many rounds beside them.
    constexpr int kPushes = 20000;
    constexpr int kRoundsBeside = 300;
    std::atomic<bool> done{false};
    std::atomic<int> uiRounds{0};
    std::thread automation([&] {
        for (int i = 0; i < kPushes || uiRounds.load(std::memory_order_relaxed) < kRoundsBeside; ++i) {
            const float v = static_cast<float>(i % 101) / 100.0f;
            knob->setValue(v); // fights the mouse: the last one wins, both whole
            pushedKnob->setValue(v);
            slider->setValue(1.0f - v);
            movie->setValue(v);
            display->setValue(v * 1000.0f);
            if (i % 1000 == 0) {
                frame.setDirty();
            }
        }
        // Fixed last values for the three controls the mouse never touches; the knob and the
        // slider are left out because a mouse round may still change them.
        pushedKnob->setValue(0.5f);
        movie->setValue(0.7f);
        display->setValue(12.5f);
        done.store(true, std::memory_order_release);
    });

    int rounds = 0;
    while (!done.load(std::memory_order_acquire) || rounds < 10) {
        CPoint p{60, 40};
        frame.onMouseDown(p, kLButton);
        // A drag up of 10 to 16 pixels; the longest ends at y 24, one pixel above the knob, so
        // that release falls outside it.
        CPoint q{60, 30 - rounds % 7};
        frame.onMouseMoved(q, kLButton);
        frame.onMouseUp(q, kLButton);
        CPoint s{340, 170 + rounds % 80};
        frame.onMouseDown(s, kLButton);
        frame.onMouseUp(s, kLButton);
        frame.onWheel({60, 40}, 1.0f, 0);
        CPoint b{200, 168};
        frame.onMouseDown(b, kLButton);
        frame.onMouseUp(b, kLButton);
        frame.drawDirty();
        ++rounds;
        uiRounds.store(rounds, std::memory_order_relaxed);
    }
    // After the join no push can come in, so one more round is enough to draw the last values.
    automation.join();
    frame.drawDirty();

    // The pictures show the last values pushed.
    EXPECT_EQ(shownKnobFrame(frame, {130, 40}), 30);
    EXPECT_EQ(frame.getFrameBuffer().row(190)[200], fake::frameColor(fake::kTypeLabels, 3));
    char text[kParamDisplayTextSize];
    display->getDisplayText(text);
    EXPECT_STREQ(text, "12.50");
    for (float v : listener.values()) {
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
    }
}

} // namespace
