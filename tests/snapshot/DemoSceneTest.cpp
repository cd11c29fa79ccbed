// The snapshot's demo scene and its actions, on the fake bitmaps.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/gui/CBitmap.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/CView.h"
#include "tests/gui/FakeResources.h"
#include "tools/tensora-snapshot/SnapshotScene.h"

namespace {

// Each test gets a fresh scene from makeDemoScene, sends it actions through run, and then checks
// either the text that list prints or single pixels of the frame buffer. The error string is
// shared: building the scene and running actions both fill it, and failed assertions print it.
class DemoScene : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene = makeDemoScene(error);
        ASSERT_NE(scene, nullptr) << error;
    }
    void TearDown() override
    {
        // The scene is a member and would outlive this method, so it is released first; the live
        // counts then show any view or bitmap left behind.
        scene.reset();
        EXPECT_EQ(CView::liveCount(), 0);
        EXPECT_EQ(CBitmap::liveCount(), 0);
    }
    bool run(std::vector<SnapshotAction> actions) { return runActions(*scene, actions, error); }
    static SnapshotAction click(CPoint p)
    {
        SnapshotAction a;
        a.kind = SnapshotAction::Kind::click;
        a.at = p;
        return a;
    }
    std::uint32_t pixel(int x, int y) { return scene->frame().getFrameBuffer().row(y)[x]; }
    std::string listing()
    {
        char text[1024] = {};
        // One byte less than the array is handed out, so the last zero stays and ends the text.
        // fclose flushes the stream, so it must come before text is read.
        std::FILE* f = fmemopen(text, sizeof text - 1, "w");
        scene->list(f);
        std::fclose(f);
        return text;
    }

    std::string error;
    std::unique_ptr<SnapshotScene> scene;
};

TEST_F(DemoScene, ListsOneControlOfEachKind)
{
    EXPECT_EQ(listing(), "0 CAnimKnob (47, 25)-(75, 53) 0.5\n"
                         "1 CKickButton (185, 160)-(215, 175) 0\n"
                         "2 CMovieBitmap (180, 180)-(220, 200) 0\n"
                         "3 CVerticalSlider (325, 160)-(355, 260) 0.8\n"
                         "4 CSplashScreen (115, 80)-(400, 130) 0\n"
                         "5 CParamDisplay (35, 55)-(85, 70) 0.5\n");
}

TEST_F(DemoScene, ADragTurnsTheKnobAndItsDisplayFollows)
{
    SnapshotAction drag;
    drag.kind = SnapshotAction::Kind::drag;
    drag.at = {61, 40};
    drag.to = {61, 20};
    ASSERT_TRUE(run({drag})) << error;
    EXPECT_NE(listing().find("0 CAnimKnob (47, 25)-(75, 53) 0.6\n"), std::string::npos);
    EXPECT_NE(listing().find("5 CParamDisplay (35, 55)-(85, 70) 0.6\n"), std::string::npos);
    // Dragging up 20 pixels adds 0.1 to 0.5. With 61 frames the last is 60, and 0.6 * 60 = 36.
    EXPECT_EQ(pixel(61, 40), fake::frameColor(fake::kKnob, 36));
}

TEST_F(DemoScene, TheKeyStepsTheLabelsAndTheTitleOpensTheAboutScreen)
{
    ASSERT_TRUE(run({click({200, 167}), click({200, 167})})) << error;
    // Each click moves the labels one frame on, so two clicks lead from frame 0 to frame 2.
    EXPECT_EQ(pixel(200, 190), fake::frameColor(fake::kTypeLabels, 2));
    ASSERT_TRUE(run({click({200, 110})})) << error;
    EXPECT_EQ(pixel(200, 150), fake::frameColor(fake::kAbout, 0));
}

TEST_F(DemoScene, SetPushesToTheControlOrFails)
{
    SnapshotAction set;
    set.kind = SnapshotAction::Kind::set;
    set.index = 3;
    set.value = 0.0f;
    ASSERT_TRUE(run({set})) << error;
    EXPECT_EQ(pixel(340, 240), fake::frameColor(fake::kSliderHandle, 0));
    // The demo's indexes run from 0 to 5, so 6 is the first one past the end.
    set.index = 6;
    EXPECT_FALSE(run({set}));
    EXPECT_EQ(error, "the demo has no control with index 6 (--list shows them)");
}

} // namespace
