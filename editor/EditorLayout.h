// Where every control of the window lies, which bitmap it draws and which tag it carries.
// Coordinates are pixels from the window's top-left corner.
#pragma once

#include <cstdint>

#include "control/ParameterTable.h"
#include "platform/gui/GuiTypes.h"

namespace EditorLayout {

constexpr CCoord kWidth = 400;
constexpr CCoord kHeight = 300;

// Bitmap resources of the module.
constexpr int kBackgroundBitmap = 1000;
constexpr int kTypeButtonBitmap = 1004;
constexpr int kTypeDisplayBitmap = 1005;
constexpr int kSliderHandleBitmap = 1006;
constexpr int kSliderTrackBitmap = 1007;
constexpr int kKnobBitmap = 1008;
constexpr int kAboutBitmap = 1009;
constexpr int kDoubleButtonBitmap = 1010;
constexpr int kHalveButtonBitmap = 1011;
constexpr int kPageButtonBitmap = 1012;

constexpr int kKnobFrames = 61;
constexpr int kTypeDisplayFrames = 5;
constexpr int kButtonFrames = 2;

// Tags that are no parameter.
constexpr long kAboutTag = 300;
constexpr long kPageTag = 301;
// The controls that drive a parameter or a command carry its index as their tag.
constexpr long kFirstStepTag = kRangeCommandFirst; // 302 + 2c + 10r halves, 303 + 2c + 10r doubles
constexpr long kLastStepTag = kRangeCommandLast;
constexpr long kTypeTag = kParamExcitationFunction;
constexpr long kVolumeTag = kParamVolume;

// A knob and the value display under it, both for one parameter; the display writes the
// parameter's number in the format of the parameter table.
struct KnobPlace
{
    std::int32_t parameter;
    CRect knob;
    CRect display;
};

// In the order the knobs are made and attached; the first five form the top row, which the
// borders page covers.
constexpr int kNumKnobs = 13;
constexpr int kNumTopRowKnobs = 5;
constexpr KnobPlace kKnobs[kNumKnobs] = {
    {kParamYoungsModulus, {47, 25, 75, 53}, {35, 55, 85, 70}},
    {kParamMassDensity, {117, 25, 145, 53}, {105, 55, 155, 70}},
    {kParamCrossSectionArea, {187, 25, 215, 53}, {175, 55, 225, 70}},
    {kParamMomentOfInertia, {257, 25, 285, 53}, {245, 55, 295, 70}},
    {kParamTension, {327, 25, 355, 53}, {315, 55, 365, 70}},
    {kParamIndependentDamping, {47, 155, 75, 183}, {35, 185, 85, 200}},
    {kParamDependentDamping, {47, 225, 75, 253}, {35, 255, 85, 270}},
    {kParamExcitationPoint, {117, 155, 145, 183}, {105, 185, 155, 200}},
    {kParamRecordPoint, {117, 225, 145, 253}, {105, 255, 155, 270}},
    {kParamExcitationLength, {187, 225, 215, 253}, {175, 255, 225, 270}},
    {kParamHarmonicCount, {257, 225, 285, 253}, {245, 255, 295, 270}},
    {kParamVoices, {257, 155, 285, 183}, {245, 185, 295, 200}},
    {kParamT60, {47, 85, 75, 113}, {35, 115, 85, 130}},
};

// The parameters with a knob, in the order the refresh after opening sets them.
constexpr std::int32_t kKnobParameters[kNumKnobs] = {
    kParamYoungsModulus,      kParamMomentOfInertia, kParamCrossSectionArea, kParamMassDensity, kParamTension,
    kParamIndependentDamping, kParamDependentDamping, kParamExcitationPoint, kParamRecordPoint,
    kParamExcitationLength,   kParamHarmonicCount,   kParamVoices,           kParamT60,
};

constexpr CRect kTypeButton{185, 160, 215, 175};
constexpr CRect kTypeDisplay{180, 180, 220, 200};
constexpr CRect kVolumeSlider{325, 160, 355, 260};
constexpr CPoint kVolumeHandleOffset{2, 0};
constexpr CCoord kVolumeHandleBelowTop = 2; // the handle's top at value 1, below the track's top
constexpr CRect kAboutClickArea{115, 80, 400, 130};
constexpr CRect kAboutShown{75, 35, 325, 265};
constexpr CRect kPageButton{380, 0, 400, 80};

// The borders page: a display per range bound, with a halve button left of it and a double
// button right of it. Column c is the bound order (Young's modulus, mass density,
// cross-section area, moment of inertia, tension); row 0 the lower bounds, row 1 the upper.
constexpr int kNumBoundColumns = kNumBounds;
constexpr int kNumBoundDisplays = 2 * kNumBoundColumns;
constexpr int kNumStepButtons = 2 * kNumBoundDisplays;

constexpr CRect boundDisplayRect(int column, int row)
{
    return {35 + 70 * column, 35 + 20 * row, 85 + 70 * column, 50 + 20 * row};
}

// The step button of a tag from 302 to 321: even tags halve, odd tags double.
constexpr CRect stepButtonRect(long tag)
{
    const int offset = static_cast<int>(tag - kFirstStepTag);
    const int row = offset / 10;
    const int column = (offset % 10) / 2;
    const bool doubles = offset % 2 == 1;
    return doubles ? CRect{85 + 70 * column, 35 + 20 * row, 94 + 70 * column, 50 + 20 * row}
                   : CRect{26 + 70 * column, 35 + 20 * row, 35 + 70 * column, 50 + 20 * row};
}

} // namespace EditorLayout
