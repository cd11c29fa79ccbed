// Where things sit in the 400 x 300 editor window: the printed labels with the boxes their
// ink must stay in, and the rectangles of every control of both pages. The background must
// keep all control rectangles white and print nothing into them; the previews place the
// controls here.
#pragma once

#include <array>
#include <string>

struct PixelRect
{
    int left;
    int top;
    int right;
    int bottom;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    double centreX() const { return (left + right) / 2.0; }
    bool overlaps(const PixelRect& o) const
    {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
};

struct PanelLabel
{
    std::string firstLine;
    std::string secondLine; // empty for a one-line label
    PixelRect box;
    double columnCentre; // the centre of the control the label names
};

constexpr int kWindowWidth = 400;
constexpr int kWindowHeight = 300;

inline const std::array<PanelLabel, 15>& panelLabels()
{
    static const std::array<PanelLabel, 15> labels{{
        {"YOUNG\u2019S", "MODULUS", {35, 7, 86, 24}, 61},
        {"MASS", "DENSITY", {108, 7, 151, 24}, 131},
        {"CROSS SECTION", "AREA", {158, 7, 242, 24}, 201},
        {"MOMENT", "OF INERTIA", {241, 7, 299, 24}, 271},
        {"STRING", "TENSION", {318, 7, 363, 24}, 341},
        {"RELEASE", "", {38, 78, 84, 83}, 61},
        {"FREQUENCY", "INDEPENDENT", {22, 137, 98, 154}, 61},
        {"EXCITATION", "POINT", {100, 137, 160, 154}, 131},
        {"INPUT", "TYPE", {185, 137, 216, 154}, 200},
        {"VOICES", "", {252, 143, 290, 148}, 271},
        {"VOLUME", "", {319, 143, 362, 148}, 338},
        {"FREQUENCY", "DEPENDENT", {28, 207, 93, 224}, 61},
        {"RECORD", "POINT", {109, 207, 151, 224}, 131},
        {"INPUT", "LENGTH", {179, 207, 220, 224}, 201},
        {"HARMONICS", "", {240, 212, 301, 219}, 271},
    }};
    return labels;
}

constexpr PixelRect kTitleBox{120, 98, 361, 124};

// Top-left corners of the 28 x 28 knobs and the 50 x 15 value displays (main page).
constexpr std::array<std::array<int, 2>, 13> kKnobCorners{{
    {47, 25}, {117, 25}, {187, 25}, {257, 25}, {327, 25}, {47, 155}, {47, 225},
    {117, 155}, {117, 225}, {187, 225}, {257, 225}, {257, 155}, {47, 85},
}};
constexpr std::array<std::array<int, 2>, 13> kDisplayCorners{{
    {35, 55}, {105, 55}, {175, 55}, {245, 55}, {315, 55}, {35, 185}, {35, 255},
    {105, 185}, {105, 255}, {175, 255}, {245, 255}, {245, 185}, {35, 115},
}};

constexpr PixelRect kTypeButton{185, 160, 215, 175};
constexpr PixelRect kTypeDisplay{180, 180, 220, 200};
constexpr PixelRect kVolumeSlider{325, 160, 355, 260};
constexpr PixelRect kPageButton{380, 0, 400, 80};
constexpr PixelRect kAboutShown{75, 35, 325, 265};

// The borders page: for column c and row r a 50 x 15 display at (35 + 70c, 35 + 20r), a
// 9 x 15 halve key left of it and a double key right of it.
inline PixelRect boundDisplay(int column, int row)
{
    return {35 + 70 * column, 35 + 20 * row, 85 + 70 * column, 50 + 20 * row};
}
inline PixelRect halveKey(int column, int row)
{
    return {26 + 70 * column, 35 + 20 * row, 35 + 70 * column, 50 + 20 * row};
}
inline PixelRect doubleKey(int column, int row)
{
    return {85 + 70 * column, 35 + 20 * row, 94 + 70 * column, 50 + 20 * row};
}
