// What open builds and close releases: controls, rectangles, bitmaps, tags, pages.
#include "tests/editor/EditorFixture.h"

#include "platform/gui/CAnimKnob.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CKickButton.h"
#include "platform/gui/CMovieBitmap.h"
#include "platform/gui/CSplashScreen.h"
#include "platform/gui/CVerticalSlider.h"

#include <cstdint>

namespace {

using namespace EditorLayout;

struct Placed
{
    const CControl* control;
    CRect rect;
    int bitmap; // -1: none
    long tag;   // -1: not looked at (displays)
    bool listens;
};

std::vector<Placed> mainPage(const StringSynthEditor& e)
{
    std::vector<Placed> placed;
    const struct
    {
        VstInt32 parameter;
        CRect knob;
        CRect display;
    } knobs[] = {
        {0, {47, 25, 75, 53}, {35, 55, 85, 70}},       {3, {117, 25, 145, 53}, {105, 55, 155, 70}},
        {2, {187, 25, 215, 53}, {175, 55, 225, 70}},   {1, {257, 25, 285, 53}, {245, 55, 295, 70}},
        {4, {327, 25, 355, 53}, {315, 55, 365, 70}},   {5, {47, 155, 75, 183}, {35, 185, 85, 200}},
        {6, {47, 225, 75, 253}, {35, 255, 85, 270}},   {7, {117, 155, 145, 183}, {105, 185, 155, 200}},
        {8, {117, 225, 145, 253}, {105, 255, 155, 270}}, {11, {187, 225, 215, 253}, {175, 255, 225, 270}},
        {12, {257, 225, 285, 253}, {245, 255, 295, 270}}, {13, {257, 155, 285, 183}, {245, 185, 295, 200}},
        {15, {47, 85, 75, 113}, {35, 115, 85, 130}},
    };
    for (const auto& k : knobs) {
        placed.push_back({e.getKnob(k.parameter), k.knob, 1008, k.parameter, true});
        placed.push_back({e.getValueDisplay(k.parameter), k.display, -1, -1, false});
    }
    placed.push_back({e.getTypeButton(), {185, 160, 215, 175}, 1004, 10, true});
    placed.push_back({e.getTypeDisplay(), {180, 180, 220, 200}, 1005, 10, true});
    placed.push_back({e.getVolumeSlider(), {325, 160, 355, 260}, 1007, 14, true});
    placed.push_back({e.getAboutScreen(), {115, 80, 400, 130}, 1009, 300, true});
    placed.push_back({e.getPageButton(), {380, 0, 400, 80}, 1012, 301, true});
    return placed;
}

std::vector<Placed> bordersPage(const StringSynthEditor& e)
{
    std::vector<Placed> placed;
    for (int c = 0; c < 5; ++c) {
        for (int r = 0; r < 2; ++r) {
            const long halve = 302 + 2 * c + 10 * r;
            placed.push_back({e.getStepButton(halve), {26 + 70 * c, 35 + 20 * r, 35 + 70 * c, 50 + 20 * r}, 1011,
                              halve, true});
            placed.push_back({e.getStepButton(halve + 1), {85 + 70 * c, 35 + 20 * r, 94 + 70 * c, 50 + 20 * r}, 1010,
                              halve + 1, true});
            placed.push_back({e.getBoundDisplay(5 * r + c), {35 + 70 * c, 35 + 20 * r, 85 + 70 * c, 50 + 20 * r}, -1,
                              -1, false});
        }
    }
    return placed;
}

void expectPlaced(const std::vector<Placed>& placed, const StringSynthEditor& e)
{
    for (const Placed& p : placed) {
        SCOPED_TRACE("control at (" + std::to_string(p.rect.left) + ", " + std::to_string(p.rect.top) + ")");
        ASSERT_NE(p.control, nullptr);
        EXPECT_EQ(p.control->getViewSize(), p.rect);
        if (p.bitmap < 0) {
            EXPECT_EQ(p.control->getBackground(), nullptr);
        } else {
            ASSERT_NE(p.control->getBackground(), nullptr);
            EXPECT_EQ(p.control->getBackground()->getResourceId(), p.bitmap);
        }
        if (p.tag >= 0) {
            EXPECT_EQ(p.control->getTag(), p.tag);
        }
        EXPECT_EQ(p.control->getListener(), p.listens ? &e : nullptr);
    }
}

int attachedCount(const CFrame* frame, const std::vector<Placed>& placed)
{
    int n = 0;
    for (const Placed& p : placed) {
        n += frame->isChild(p.control) ? 1 : 0;
    }
    return n;
}

TEST_F(EditorTest, OpenAttachesTheMainPageAndHoldsTheBordersPage)
{
    EXPECT_TRUE(editor->isWindowOpen());
    EXPECT_FALSE(editor->isBordersPageShown());
    EXPECT_EQ(frame->getViewSize(), (CRect{0, 0, 400, 300}));
    ASSERT_NE(frame->getBackground(), nullptr);
    EXPECT_EQ(frame->getBackground()->getResourceId(), 1000);
    EXPECT_FALSE(frame->hasWindow());

    const auto main = mainPage(*editor);
    const auto borders = bordersPage(*editor);
    ASSERT_EQ(main.size(), 31u);
    ASSERT_EQ(borders.size(), 30u);
    expectPlaced(main, *editor);
    expectPlaced(borders, *editor);
    EXPECT_EQ(frame->getNbViews(), 31);
    EXPECT_EQ(attachedCount(frame, main), 31);
    EXPECT_EQ(attachedCount(frame, borders), 0);

    for (VstInt32 p : {0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 15}) {
        const CParamDisplay* d = editor->getValueDisplay(p);
        EXPECT_EQ(d->getFont(), kNormalFontSmall);
        EXPECT_EQ(d->getFontColor(), kWhiteCColor);
        EXPECT_EQ(d->getBackColor(), kBlackCColor);
    }
    for (int slot = 0; slot < 10; ++slot) {
        EXPECT_EQ(editor->getBoundDisplay(slot)->getFontColor(), kWhiteCColor);
        EXPECT_EQ(editor->getBoundDisplay(slot)->getBackColor(), kBlackCColor);
    }
    // No control for 9; nothing for tags off the tables.
    EXPECT_EQ(editor->getKnob(9), nullptr);
    EXPECT_EQ(editor->getKnob(10), nullptr);
    EXPECT_EQ(editor->getStepButton(301), nullptr);
    EXPECT_EQ(editor->getStepButton(322), nullptr);
}

TEST_F(EditorTest, TheVolumeHandleTravelsSeventyFivePixels)
{
    CVerticalSlider* slider = editor->getVolumeSlider();
    EXPECT_TRUE(slider->getFreeClick());
    slider->setValue(1.0f);
    EXPECT_EQ(slider->getHandleRect(), (CRect{327, 162, 349, 184}));
    slider->setValue(0.0f);
    EXPECT_EQ(slider->getHandleRect(), (CRect{327, 237, 349, 259}));
}

TEST_F(EditorTest, CloseReleasesEveryControlAndBitmapOnEitherPage)
{
    editor->close();
    EXPECT_EQ(CView::liveCount(), 0);
    EXPECT_EQ(CBitmap::liveCount(), 0);

    for (int cycle = 0; cycle < 3; ++cycle) {
        ASSERT_TRUE(editor->openWithoutWindow());
        frame = editor->getFrame();
        if (cycle % 2 == 1) {
            click(centre(kPageButton)); // close while the borders page shows
            ASSERT_TRUE(editor->isBordersPageShown());
        }
        editor->close();
        EXPECT_FALSE(editor->isWindowOpen());
        EXPECT_FALSE(editor->isBordersPageShown());
        EXPECT_EQ(editor->getFrame(), nullptr);
        EXPECT_EQ(editor->getKnob(0), nullptr);
        EXPECT_EQ(editor->getStepButton(302), nullptr);
        EXPECT_EQ(CView::liveCount(), 0);
        EXPECT_EQ(CBitmap::liveCount(), 0);
    }

    // Reopened after a close on the borders page: the main page, whole.
    ASSERT_TRUE(editor->openWithoutWindow());
    EXPECT_FALSE(editor->isBordersPageShown());
    EXPECT_EQ(attachedCount(editor->getFrame(), mainPage(*editor)), 31);
    EXPECT_EQ(attachedCount(editor->getFrame(), bordersPage(*editor)), 0);
}

TEST_F(EditorTest, OpeningAgainWithoutACloseStartsAfresh)
{
    ASSERT_TRUE(editor->openWithoutWindow());
    frame = editor->getFrame();
    EXPECT_NE(frame, nullptr);
    EXPECT_EQ(editor->getFrame()->getNbViews(), 31);
    EXPECT_EQ(CView::liveCount(), 61 + 1); // the controls and the frame, once
}

TEST(ClosedEditor, CallsOnAClosedWindowDoNothing)
{
    InspectableSynth synth;
    auto* editor = static_cast<StringSynthEditor*>(synth.getEditor());
    ERect* rect = nullptr;
    ASSERT_TRUE(editor->getRect(&rect));
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, 300);
    EXPECT_EQ(rect->right, 400);

    editor->close(); // never opened
    editor->idle();
    editor->setParameter(0, 1.0f);
    editor->setControlValue(0, 1.0f);
    editor->setParameter(322, 1.0f);
    editor->setControlValue(10, 0.7f);
    synth.setParameter(0, 0.7f);
    synth.setProgram(2);
    EXPECT_FALSE(editor->keysRequired());
    EXPECT_FALSE(editor->isWindowOpen());
    EXPECT_EQ(editor->getFrame(), nullptr);
    EXPECT_EQ(CView::liveCount(), 0);

    // A window needs a parent: with none, open fails and the editor stays closed.
    EXPECT_FALSE(editor->open(nullptr));
    EXPECT_FALSE(editor->isWindowOpen());
    EXPECT_EQ(editor->getFrame(), nullptr);
    EXPECT_EQ(CView::liveCount(), 0);
    EXPECT_EQ(CBitmap::liveCount(), 0);
}

TEST(ClosedEditor, DestroyingThePluginWithTheWindowOpenReleasesEverything)
{
    {
        InspectableSynth synth;
        auto* editor = static_cast<StringSynthEditor*>(synth.getEditor());
        ASSERT_TRUE(editor->openWithoutWindow());
        EXPECT_GT(CView::liveCount(), 0);
    }
    EXPECT_EQ(CView::liveCount(), 0);
    EXPECT_EQ(CBitmap::liveCount(), 0);
}

} // namespace

namespace {

// Pixels of the frame's picture in rect that differ from the bitmap read from (x, y).
int differsFromBitmap(const CFrame* frame, const CRect& rect, const CBitmap* bitmap, CCoord x, CCoord y)
{
    int differing = 0;
    for (CCoord row = 0; row < rect.height(); ++row) {
        for (CCoord column = 0; column < rect.width(); ++column) {
            const std::uint32_t shown = frame->getFrameBuffer().row(rect.top + row)[rect.left + column];
            differing += (shown & 0xffffff) != (bitmap->pixel(x + column, y + row) & 0xffffff) ? 1 : 0;
        }
    }
    return differing;
}

TEST_F(EditorTest, EachControlShowsItsFrameOfItsBitmap)
{
    // Frame heights come from the bitmaps: 1708 / 61, 30 / 2, 100 / 5, 160 / 2, 30 / 2.
    editor->setControlValue(0, 1.0f);   // the knob's last frame
    editor->setControlValue(3, 0.5f);   // frame 30
    press(centre(kTypeButton));         // the button's lower frame while held
    editor->setControlValue(10, 0.7f);  // SINC, the fourth label
    editor->idle();
    const CAnimKnob* knob = editor->getKnob(0);
    EXPECT_EQ(differsFromBitmap(frame, kKnobs[0].knob, knob->getBackground(), 0, 60 * 28), 0);
    EXPECT_EQ(differsFromBitmap(frame, kKnobs[1].knob, knob->getBackground(), 0, 30 * 28), 0);
    EXPECT_EQ(differsFromBitmap(frame, kTypeDisplay, editor->getTypeDisplay()->getBackground(), 0, 3 * 20), 0);
    EXPECT_EQ(differsFromBitmap(frame, kTypeButton, editor->getTypeButton()->getBackground(), 0, 15), 0);
    EXPECT_EQ(differsFromBitmap(frame, kPageButton, editor->getPageButton()->getBackground(), 0, 0), 0);
    release(centre(kTypeButton));
    editor->idle();
    EXPECT_EQ(differsFromBitmap(frame, kTypeButton, editor->getTypeButton()->getBackground(), 0, 0), 0);

    click(centre(kPageButton));
    press(centre(stepButtonRect(305)));
    editor->idle();
    EXPECT_EQ(differsFromBitmap(frame, stepButtonRect(304), editor->getStepButton(304)->getBackground(), 0, 0), 0);
    EXPECT_EQ(differsFromBitmap(frame, stepButtonRect(305), editor->getStepButton(305)->getBackground(), 0, 15), 0);
    release(centre(stepButtonRect(305)));
}

} // namespace
