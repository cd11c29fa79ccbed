// The window fixture's editor: one control of each kind on a 400 x 300 frame, drawn from
// the test bitmaps (tests/gui/FakeResources.h). Built by the fixture module in a host's
// window, and by the Linux test in a frame of its own (no window) that receives the same
// events directly, as the reference the module's frame must equal.
#pragma once

#include "platform/gui/CAnimKnob.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/CKickButton.h"
#include "platform/gui/CMovieBitmap.h"
#include "platform/gui/CParamDisplay.h"
#include "platform/gui/CSplashScreen.h"
#include "platform/gui/CVerticalSlider.h"

// Parameter indices of the fixture module, equal to the tags of the controls.
enum FixtureParameter
{
    kKnobParameter = 0,
    kKickParameter = 1,
    kMovieParameter = 2, // steps on every kick
    kSliderParameter = 3,
    kSplashParameter = 4,
    kFixtureParameters = 5,
};

struct FixtureControls
{
    CAnimKnob* knob = nullptr;
    CKickButton* kick = nullptr;
    CMovieBitmap* movie = nullptr;
    CVerticalSlider* slider = nullptr;
    CParamDisplay* display = nullptr; // the knob's value
    CSplashScreen* splash = nullptr;

    CControl* byParameter(int index) const;
};

// Attaches the controls to frame, every one reporting to listener; they belong to the frame.
FixtureControls buildFixtureLayout(CFrame& frame, CControlListener* listener);

// What the listener does with a change: the movie steps on a kick, the display follows the
// knob. Answers the controls whose value changed as a result (null when none).
CControl* followFixtureChange(const FixtureControls& controls, CControl* changed);
