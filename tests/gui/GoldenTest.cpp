// Pixel-exact pictures of controls drawn with the fake bitmaps and font, against the PNG
// files in tests/gui/golden/. A mismatch writes the picture drawn into the build folder
// (its path is in the failure); TENSORA_UPDATE_GOLDEN=1 (scripts/update-gui-golden.sh)
// writes the pictures drawn as the new golden files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "platform/gui/CAnimKnob.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/CKickButton.h"
#include "platform/gui/CMovieBitmap.h"
#include "platform/gui/CParamDisplay.h"
#include "platform/gui/CSplashScreen.h"
#include "platform/gui/CVerticalSlider.h"
#include "tests/gui/FakeResources.h"
#include "tools/tensora-snapshot/PngFile.h"

namespace {

// Only the exact value 1 switches to writing; unset, empty or any other text means comparing.
bool updating()
{
    const char* v = std::getenv("TENSORA_UPDATE_GOLDEN");
    return v != nullptr && std::string(v) == "1";
}

// Either writes the picture as the new golden file or compares it pixel by pixel. The ASSERT
// macros leave only this function, so a caller continues after a failure, and they require it to
// return void.
void expectGolden(const FrameBuffer& picture, const std::string& name)
{
    const std::string golden = std::string(GUI_GOLDEN_DIR) + "/" + name + ".png";
    std::string error;
    if (updating()) {
        ASSERT_TRUE(writePng(golden, picture, error)) << error;
        std::printf("wrote %s\n", golden.c_str());
        // When updating, nothing is compared, so the test passes whatever was drawn.
        return;
    }
    FrameBuffer expected(0, 0);
    ASSERT_TRUE(readPng(golden, expected, error)) << error << " (TENSORA_UPDATE_GOLDEN=1 makes it)";
    int differing = 0;
    CPoint first{-1, -1};
    // Pixels are compared only when the sizes agree, because the loops run over the drawn picture
    // and would otherwise read outside a smaller golden one.
    if (expected.width() == picture.width() && expected.height() == picture.height()) {
        for (CCoord y = 0; y < picture.height(); ++y) {
            for (CCoord x = 0; x < picture.width(); ++x) {
                if (picture.row(y)[x] != expected.row(y)[x]) {
                    // The count is tested before it is raised, so only the first difference, in
                    // row order, is remembered for the message.
                    if (differing++ == 0) {
                        first = {x, y};
                    }
                }
            }
        }
    }
    const bool sameSize = expected.width() == picture.width() && expected.height() == picture.height();
    if (!sameSize || differing != 0) {
        // The folder may not exist yet; one that is already there is no error.
        std::filesystem::create_directories(GUI_ACTUAL_DIR);
        const std::string actual = std::string(GUI_ACTUAL_DIR) + "/" + name + ".png";
        writePng(actual, picture, error);
        std::ostringstream what;
        if (!sameSize) {
            what << picture.width() << " x " << picture.height() << " drawn, " << expected.width() << " x "
                 << expected.height() << " golden";
        } else {
            what << differing << " pixels differ, the first at " << first.x << "," << first.y;
        }
        ADD_FAILURE() << name << ": " << what.str() << "; drawn: " << actual << "; golden: " << golden;
    }
}

// The caller owns the one reference of the new bitmap and has to drop it, here mostly through
// place().
CBitmap* bitmap(int id)
{
    return new CBitmap(id);
}

// Adds the control and drops our reference to its bitmap(s).
template <class T>
T* place(CFrame& frame, T* control, std::initializer_list<CBitmap*> bitmaps)
{
    for (CBitmap* b : bitmaps) {
        b->forget();
    }
    frame.addView(control);
    return control;
}

void twoDecimalsAndUnit(float value, char* text)
{
    // The size limit includes the closing zero and cuts longer text short. 1140 becomes "1140.00
    // kg".
    std::snprintf(text, kParamDisplayTextSize, "%.2f kg", static_cast<double>(value));
}

TEST(Golden, ControlsOverTheBackground)
{
    // The frame is a local, so it and the controls it owns are released when the test returns.
    CFrame frame({0, 0, 160, 120}, nullptr, nullptr);
    CBitmap* bg = bitmap(fake::kBackground);
    frame.setBackground(bg);
    bg->forget();

    CBitmap* knobStrip = bitmap(fake::kKnob);
    // The three knobs share one strip. The empty list keeps the test's reference alive for the
    // next knob, and only the last call passes the strip to have it dropped.
    place(frame, new CAnimKnob({4, 4, 32, 32}, nullptr, 0, 61, 28, knobStrip), {})->setValue(0.0f);
    place(frame, new CAnimKnob({36, 4, 64, 32}, nullptr, 1, 61, 28, knobStrip), {})->setValue(0.5f);
    place(frame, new CAnimKnob({68, 4, 96, 32}, nullptr, 2, 61, 28, knobStrip), {knobStrip})->setValue(1.0f);

    CBitmap* key = bitmap(fake::kTypeKey);
    // The two keys share a bitmap in the same way; one is left at its starting value and the other
    // set to 1, so both states are in the picture.
    place(frame, new CKickButton({100, 4, 130, 19}, nullptr, 3, 15, key), {});
    place(frame, new CKickButton({100, 22, 130, 37}, nullptr, 4, 15, key), {key})->setValue(1.0f);

    CBitmap* labels = bitmap(fake::kTypeLabels);
    place(frame, new CMovieBitmap({4, 40, 44, 60}, nullptr, 5, 5, 20, labels), {labels})->setValue(0.7f);

    CBitmap* track = bitmap(fake::kSliderTrack);
    CBitmap* handle = bitmap(fake::kSliderHandle);
    auto* slider = new CVerticalSlider({128, 18, 158, 118}, nullptr, 6, 20, 95, handle, track, {}, kBottom);
    slider->setOffsetHandle({2, 0});
    place(frame, slider, {track, handle})->setValue(0.3f);

    // The displays use no bitmaps and are added directly. This one keeps the default colours,
    // alignment and number format, while the next replaces all of them.
    auto* display = new CParamDisplay({4, 64, 54, 79});
    display->setValue(5.4f);
    frame.addView(display);
    auto* unitDisplay = new CParamDisplay({4, 84, 84, 99});
    unitDisplay->setFontColor({255, 220, 0, 255});
    unitDisplay->setBackColor({20, 40, 90, 255});
    unitDisplay->setHoriAlign(kRightText);
    unitDisplay->setStringConvert(twoDecimalsAndUnit);
    unitDisplay->setValue(1140.0f);
    frame.addView(unitDisplay);
    auto* leftDisplay = new CParamDisplay({4, 102, 124, 117});
    leftDisplay->setHoriAlign(kLeftText);
    // A negative fraction puts the minus sign and the left alignment into the picture.
    leftDisplay->setValue(-0.25f);
    frame.addView(leftDisplay);

    // Setting values paints nothing by itself; the buffer holds the picture only after this round.
    frame.drawDirty();
    expectGolden(frame.getFrameBuffer(), "controls");
}

TEST(Golden, SplashScreenOverTheFrame)
{
    CFrame frame({0, 0, 400, 300}, nullptr, nullptr);
    CBitmap* bg = bitmap(fake::kBackground);
    frame.setBackground(bg);
    bg->forget();
    CBitmap* about = bitmap(fake::kAbout);
    // The first rectangle is the area to press. The second is where the picture appears: 250 x
    // 230, the size of the about bitmap, centred in the 400 x 300 frame.
    auto* splash = place(frame, new CSplashScreen({115, 80, 400, 130}, nullptr, 300, about, {75, 35, 325, 265}),
                         {about});
    CBitmap* knobStrip = bitmap(fake::kKnob);
    place(frame, new CAnimKnob({47, 25, 75, 53}, nullptr, 0, 61, 28, knobStrip), {knobStrip})->setValue(0.25f);
    // Draws the plain frame first, so that the later round has to paint the splash over a finished
    // picture.
    frame.drawDirty();
    // (200, 100) lies inside the splash screen's own rectangle, 115 to 400 by 80 to 130, so the
    // press opens it.
    CPoint p{200, 100};
    frame.onMouseDown(p, kLButton);
    frame.onMouseUp(p, kLButton);
    // Stops here if the press did not open the splash, as the comparison would then only report a
    // confusing difference, or store a wrong golden file when updating.
    ASSERT_TRUE(splash->isShowing());
    frame.drawDirty();
    expectGolden(frame.getFrameBuffer(), "splash-shown");
}

} // namespace
