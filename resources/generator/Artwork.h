// The editor's bitmaps, one drawing function each (named for the control that shows it).
#pragma once

#include "resources/generator/Canvas.h"
#include "resources/generator/Typeface.h"

#include <memory>

constexpr int kKnobFrames = 61;
constexpr int kKnobSize = 28;
// The pointer sweeps 300 degrees, from lower left through the top to lower right.
constexpr double kKnobSweepDegrees = 300;

std::unique_ptr<Canvas> drawBackground(const Typeface& type);
std::unique_ptr<Canvas> drawTypeKey();
std::unique_ptr<Canvas> drawTypeLabels(const Typeface& type);
std::unique_ptr<Canvas> drawSliderHandle();
std::unique_ptr<Canvas> drawSliderTrack();
std::unique_ptr<Canvas> drawKnob();
std::unique_ptr<Canvas> drawAboutScreen(const Typeface& type);
std::unique_ptr<Canvas> drawStepKey(bool pointsRight);
std::unique_ptr<Canvas> drawPageKey(const Typeface& type);
