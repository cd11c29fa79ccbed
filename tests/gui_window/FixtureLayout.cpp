/*
 * Builds the one set of controls that both the plug-in fixture and the test's reference frame use,
 * so that their pictures and values can be compared. Each control is created with its bitmaps,
 * given its starting value and handed to the frame; the returned FixtureControls holds plain
 * pointers, good only while the frame keeps the views. Changes then go through
 * followFixtureChange, which links the controls to each other.
 */
#include "tests/gui_window/FixtureLayout.h"

#include "platform/gui/CBitmap.h"
#include "tests/gui/FakeResources.h"

// Gives null for an index that is no fixture parameter. The display has no index, so it cannot be
// reached this way.
CControl* FixtureControls::byParameter(int index) const
{
    switch (index) {
    case kKnobParameter: return knob;
    case kKickParameter: return kick;
    case kMovieParameter: return movie;
    case kSliderParameter: return slider;
    case kSplashParameter: return splash;
    default: return nullptr;
    }
}

FixtureControls buildFixtureLayout(CFrame& frame, CControlListener* listener)
{
    FixtureControls c;
    auto* background = new CBitmap(fake::kBackground);
    frame.setBackground(background);
    background->forget();

    auto* knobBitmap = new CBitmap(fake::kKnob);
    c.knob = new CAnimKnob(CRect(47, 25, 75, 53), listener, kKnobParameter, 61, 28, knobBitmap);
    knobBitmap->forget();
    c.knob->setValue(0.25f);
    frame.addView(c.knob);

    c.display = new CParamDisplay(CRect(35, 55, 85, 70));
    c.display->setFont(kNormalFontSmall);
    c.display->setFontColor(kWhiteCColor);
    c.display->setBackColor(kBlackCColor);
    // Starts the display at the knob's 0.25; later changes reach it through followFixtureChange.
    c.display->setValue(c.knob->getValue());
    frame.addView(c.display);

    auto* keyBitmap = new CBitmap(fake::kTypeKey);
    c.kick = new CKickButton(CRect(185, 160, 215, 175), listener, kKickParameter, 15, keyBitmap);
    keyBitmap->forget();
    frame.addView(c.kick);

    auto* labels = new CBitmap(fake::kTypeLabels);
    c.movie = new CMovieBitmap(CRect(180, 180, 220, 200), listener, kMovieParameter, 5, 20, labels);
    labels->forget();
    frame.addView(c.movie);

    auto* track = new CBitmap(fake::kSliderTrack);
    auto* handle = new CBitmap(fake::kSliderHandle);
    c.slider = new CVerticalSlider(CRect(325, 160, 355, 260), listener, kSliderParameter, 162, 237, handle, track);
    track->forget();
    handle->forget();
    c.slider->setOffsetHandle(CPoint(2, 0));
    c.slider->setFreeClick(true);
    c.slider->setValue(0.5f);
    frame.addView(c.slider);

    auto* about = new CBitmap(fake::kAbout);
    c.splash = new CSplashScreen(CRect(115, 80, 400, 130), listener, kSplashParameter, about, CRect(75, 35, 325, 265));
    about->forget();
    frame.addView(c.splash);
    return c;
}

CControl* followFixtureChange(const FixtureControls& controls, CControl* changed)
{
    if (changed == controls.kick && changed->getValue() > 0.5f) {
        const float next = controls.movie->getValue() + 0.25f;
        controls.movie->setValue(next > 1.0f ? 0.0f : next);
        return controls.movie;
    }
    if (changed == controls.knob) {
        controls.display->setValue(changed->getValue());
        return nullptr;
    }
    return nullptr;
}
