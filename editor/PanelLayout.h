// Where everything sits in the 400 x 300 window, in pixels from its top-left corner: every
// control of both pages and the labels printed on the background with the boxes their ink
// must stay in. The one table of the layout: the editor places its controls from it
// (EditorLayout.h) and the bitmap generator prints the labels and keeps the controls' places
// white from it (resources/generator). Plain data, so that the generator needs no toolkit.
#pragma once

#include <cstdint>

#include "control/ParameterTable.h"

struct PixelRect
{
    int left;
    int top;
    int right;
    int bottom;

    constexpr int width() const { return right - left; }
    constexpr int height() const { return bottom - top; }
    constexpr double centreX() const { return (left + right) / 2.0; }
    constexpr bool overlaps(const PixelRect& o) const
    {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
    constexpr bool contains(const PixelRect& o) const
    {
        return left <= o.left && top <= o.top && o.right <= right && o.bottom <= bottom;
    }
};

struct PanelLabel
{
    const char* firstLine;
    const char* secondLine; // "" for a one-line label
    PixelRect box;
    double columnCentre; // the centre of the control the label names
};

namespace PanelLayout {

constexpr int kWidth = 400;
constexpr int kHeight = 300;
constexpr PixelRect kWindow{0, 0, kWidth, kHeight};

// A knob (28 x 28) and the value display under it (50 x 15), both for one parameter.
struct KnobPlace
{
    std::int32_t parameter;
    PixelRect knob;
    PixelRect display;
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

constexpr PixelRect kTypeButton{185, 160, 215, 175};
constexpr PixelRect kTypeDisplay{180, 180, 220, 200};
constexpr PixelRect kVolumeSlider{325, 160, 355, 260};
constexpr int kVolumeHandleOffsetX = 2;   // the handle is drawn this far right of the track's left edge
constexpr int kVolumeHandleBelowTop = 2;  // the handle's top at value 1, below the track's top
constexpr int kVolumeHandleSize = 22;     // the handle's bitmap is square
constexpr PixelRect kAboutClickArea{115, 80, 400, 130};
constexpr PixelRect kAboutShown{75, 35, 325, 265};
constexpr PixelRect kPageButton{380, 0, 400, 80};
constexpr PixelRect kTitleBox{120, 98, 361, 124}; // the title, which the about screen's click area covers

// The borders page: a display per range bound (50 x 15), with a halve key (9 x 15) left of
// it and a double key right of it. Column c is the bound order (Young's modulus, mass
// density, cross-section area, moment of inertia, tension), the top row's order; row 0 the
// lower bounds, row 1 the upper.
constexpr int kNumBoundColumns = kNumBounds;
constexpr int kNumBoundRows = 2;
constexpr PixelRect boundDisplayRect(int column, int row)
{
    return {35 + 70 * column, 35 + 20 * row, 85 + 70 * column, 50 + 20 * row};
}
constexpr PixelRect halveKeyRect(int column, int row)
{
    return {26 + 70 * column, 35 + 20 * row, 35 + 70 * column, 50 + 20 * row};
}
constexpr PixelRect doubleKeyRect(int column, int row)
{
    return {85 + 70 * column, 35 + 20 * row, 94 + 70 * column, 50 + 20 * row};
}

constexpr double knobColumn(int knob)
{
    return kKnobs[knob].knob.centreX();
}
constexpr double kTypeColumn = kTypeButton.centreX();
constexpr double kVolumeColumn = kVolumeSlider.left + kVolumeHandleOffsetX + kVolumeHandleSize / 2.0;

// The labels on the background (black capitals), each centred over the control it names.
constexpr int kNumLabels = 15;
constexpr PanelLabel kLabels[kNumLabels] = {
    {"YOUNG\u2019S", "MODULUS", {35, 7, 86, 24}, knobColumn(0)},
    {"MASS", "DENSITY", {108, 7, 151, 24}, knobColumn(1)},
    {"CROSS SECTION", "AREA", {158, 7, 242, 24}, knobColumn(2)},
    {"MOMENT", "OF INERTIA", {241, 7, 299, 24}, knobColumn(3)},
    {"STRING", "TENSION", {318, 7, 363, 24}, knobColumn(4)},
    {"RELEASE", "", {38, 78, 84, 83}, knobColumn(12)},
    {"FREQUENCY", "INDEPENDENT", {22, 137, 98, 154}, knobColumn(5)},
    {"EXCITATION", "POINT", {100, 137, 160, 154}, knobColumn(7)},
    {"INPUT", "TYPE", {185, 137, 216, 154}, kTypeColumn},
    {"VOICES", "", {252, 143, 290, 148}, knobColumn(11)},
    {"VOLUME", "", {319, 143, 362, 148}, kVolumeColumn},
    {"FREQUENCY", "DEPENDENT", {28, 207, 93, 224}, knobColumn(6)},
    {"RECORD", "POINT", {109, 207, 151, 224}, knobColumn(8)},
    {"INPUT", "LENGTH", {179, 207, 220, 224}, knobColumn(9)},
    {"HARMONICS", "", {240, 212, 301, 219}, knobColumn(10)},
};

} // namespace PanelLayout
