// Where the window's scale comes from and how its coordinates map, and the toolkit drawing
// through a scale (on the fake bitmaps, which have no pictures of their own at other scales
// and are enlarged pixel by pixel).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/CView.h"
#include "platform/gui/UiScale.h"
#include "platform/gui/XftDpi.h"
#include "tests/gui/FakeResources.h"

namespace {

TEST(UiScale, AFactorGoesToTheNearestDrawnScaleAndNonsenseToOneTimes)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        double factor;
        int scale;
    } cases[] = {{1.0, 100}, {1.5, 150}, {2.0, 200}, {1.2, 100}, {1.25, 100}, {1.3, 150}, {1.75, 150},
                 {1.8, 200}, {3.0, 200}, {0.5, 100}, {0.0, 100}, {-2.0, 100}, {nan, 100}, {inf, 100}};
    for (const auto& c : cases) {
        EXPECT_EQ(uiScaleForFactor(c.factor), c.scale) << c.factor;
    }
}

TEST(UiScale, TheFirstSourceThatSaysAScaleIsUsed)
{
    const struct
    {
        UiScaleSources sources;
        int scale;
    } cases[] = {
        {{0.0, 0.0, nullptr}, 100},
        {{2.0, 1.0, "1.5"}, 200},  // the host before the system and the user
        {{1.0, 2.0, "2"}, 100},    // a host saying 100 % is a host saying something
        {{0.0, 2.0, "1.5"}, 200},  // the system before the user
        {{0.0, 1.5, nullptr}, 150},
        {{0.0, 0.0, "1.5"}, 150},  // the user's, where nothing else says
        {{0.0, 0.0, "2.0"}, 200},
        {{0.0, 0.0, "2x"}, 100},   // no number
        {{0.0, 0.0, ""}, 100},
        {{0.0, 0.0, "1,5"}, 100},  // a comma is no decimal mark here, whatever the locale
        {{std::numeric_limits<double>::quiet_NaN(), 2.0, nullptr}, 100},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(chooseUiScale(c.sources), c.scale)
            << c.sources.host << " " << c.sources.system << " " << (c.sources.user ? c.sources.user : "(none)");
    }
}

TEST(UiScale, XftDpiIsReadFromTheServersResources)
{
    EXPECT_DOUBLE_EQ(xftDpiScale("Xft.dpi:\t192\n"), 2.0);
    EXPECT_DOUBLE_EQ(xftDpiScale("Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n"), 1.5);
    EXPECT_DOUBLE_EQ(xftDpiScale("Xft.dpi: 96"), 1.0);
    EXPECT_DOUBLE_EQ(xftDpiScale("Xft.dpi:\t96\nXft.dpi:\t192\n"), 2.0); // the last one counts
    EXPECT_DOUBLE_EQ(xftDpiScale("*dpi:\t192\nXft.dpix:\t192\n"), 0.0);
    EXPECT_DOUBLE_EQ(xftDpiScale("Xft.dpi:\tlarge\n"), 0.0);
    EXPECT_DOUBLE_EQ(xftDpiScale("Xft.dpi:\t-96\n"), 0.0);
    EXPECT_DOUBLE_EQ(xftDpiScale(""), 0.0);
    EXPECT_DOUBLE_EQ(xftDpiScale(nullptr), 0.0);
}

// Neighbouring rectangles meet at every scale, and a pixel maps back into the rectangle it
// was drawn for, pointer positions left of or above the window included.
TEST(UiScale, LogicalAndWindowCoordinatesMapBothWays)
{
    for (const int scale : kUiScales) {
        SCOPED_TRACE(scale);
        for (CCoord c = -20; c <= 420; ++c) {
            EXPECT_LE(toPixels(c, scale), toPixels(c + 1, scale) - 1);
            EXPECT_EQ(toLogical(toPixels(c, scale), scale), c);
        }
        for (CCoord p = -30; p <= 630; ++p) {
            const CCoord c = toLogical(p, scale);
            EXPECT_LE(toPixels(c, scale), p);
            EXPECT_GT(toPixels(c + 1, scale), p);
        }
    }
    EXPECT_EQ(toPixels(CRect(26, 35, 35, 50), 150), CRect(39, 52, 52, 75));
    EXPECT_EQ(toLogical(CPoint(-1, -3), 200), CPoint(-1, -2));
}

class ScaledFrame : public ::testing::TestWithParam<int>
{
protected:
    void TearDown() override
    {
        EXPECT_EQ(CView::liveCount(), 0);
        EXPECT_EQ(CBitmap::liveCount(), 0);
    }
};

// The frame's buffer has the scaled size; a bitmap's frame n lands where frame n of its
// picture at that scale starts; a filled rectangle covers the pixels its corners fall on.
TEST_P(ScaledFrame, DrawsTheLogicalLayoutAtItsScale)
{
    const int scale = GetParam();
    CFrame frame({0, 0, 400, 300}, nullptr, nullptr, scale);
    EXPECT_EQ(frame.getScale(), scale);
    const FrameBuffer& buffer = frame.getFrameBuffer();
    EXPECT_EQ(buffer.width(), toPixels(400, scale));
    EXPECT_EQ(buffer.height(), toPixels(300, scale));

    auto* knob = new CBitmap(fake::kKnob);
    ASSERT_TRUE(knob->isLoaded());
    FrameBuffer& target = frame.getFrameBuffer();
    CDrawContext context(target, scale);
    context.drawBitmap(*knob, {47, 25, 75, 53}, {0, 28 * 30});
    const CRect place = toPixels(CRect{47, 25, 75, 53}, scale);
    // Away from the frame mark in the top-left pixel of the picture's frame.
    EXPECT_EQ(target.row(place.top + place.height() / 2)[place.left + place.width() / 2],
              fake::frameColor(fake::kKnob, 30));
    EXPECT_EQ(target.row(place.bottom - 1)[place.right - 1], fake::frameColor(fake::kKnob, 30));
    EXPECT_EQ(target.row(place.bottom)[place.right], 0xFF000000u); // untouched
    knob->forget();

    context.setFillColor({10, 20, 30, 255});
    context.fillRect({26, 35, 35, 50});
    const CRect filled = toPixels(CRect{26, 35, 35, 50}, scale);
    EXPECT_EQ(target.row(filled.top)[filled.left], 0xFF0A141Eu);
    EXPECT_EQ(target.row(filled.bottom - 1)[filled.right - 1], 0xFF0A141Eu);
    EXPECT_NE(target.row(filled.bottom)[filled.right - 1], 0xFF0A141Eu);
    EXPECT_NE(target.row(filled.top)[filled.right], 0xFF0A141Eu);
}

// A frame that changes scale draws everything again, and back at 100 % what it drew before.
TEST_P(ScaledFrame, ChangingTheScaleGivesANewBufferAndRedrawsEverything)
{
    const int scale = GetParam();
    CFrame frame({0, 0, 400, 300}, nullptr, nullptr);
    auto* background = new CBitmap(fake::kBackground);
    frame.setBackground(background);
    background->forget();
    frame.drawDirty();
    const std::vector<std::uint32_t> before(frame.getFrameBuffer().data(),
                                            frame.getFrameBuffer().data() + 400 * 300);
    frame.setScale(scale);
    EXPECT_EQ(frame.getFrameBuffer().width(), toPixels(400, scale));
    EXPECT_EQ(frame.drawDirty(), scale == 100 ? CRect{} : CRect(0, 0, 400, 300)); // the same scale changes nothing
    const CCoord x = toPixels(123, scale);
    const CCoord y = toPixels(45, scale);
    EXPECT_EQ(frame.getFrameBuffer().row(y)[x], fake::backgroundPixel(123, 45));
    frame.setScale(100);
    frame.drawDirty();
    EXPECT_TRUE(std::equal(before.begin(), before.end(), frame.getFrameBuffer().data()));
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledFrame, ::testing::Values(100, 150, 200));

} // namespace
