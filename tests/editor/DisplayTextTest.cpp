// Where a pushed number goes and the texts the displays write, as plain functions.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "editor/DisplayText.h"
#include "platform/gui/CParamDisplay.h"

namespace {

// Checks, with no editor or synth involved, the two steps from a pushed number to a display's
// text. A table of rows runs displayTargetFor over indices with and without a display and compares
// kind, place and unit scale. The text tests chain shownNumber, which applies the scale, with a
// converter that writes the characters, called through textOf. The tests share no state, so their
// order does not matter.
struct TargetCase
{
    VstInt32 index;
    DisplayTarget::Kind kind;
    VstInt32 parameter;
    // Column for a lower bound, column plus 5 for an upper one, -1 where the row is no bound. Tag
    // 317 gives (317 - 312) / 2 = 2, so slot 7.
    int slot;
    double scale;
};

TEST(DisplayTarget, EveryIndexReachesItsDisplayInItsUnit)
{
    // Shown bounds interleave the two rows, step tags do not: 329 is 7 past 322, so column 3 and,
    // being odd, the upper row, slot 8.
    const TargetCase cases[] = {
        {0, DisplayTarget::value, 0, -1, 1e-9},   // Pa -> GPa
        {1, DisplayTarget::value, 1, -1, 1e12},   // m^4 -> mm^4
        {2, DisplayTarget::value, 2, -1, 1e6},    // m^2 -> mm^2
        {3, DisplayTarget::value, 3, -1, 1.0},
        {4, DisplayTarget::value, 4, -1, 1.0},
        {5, DisplayTarget::value, 5, -1, 1.0},
        {6, DisplayTarget::value, 6, -1, 1.0},
        {7, DisplayTarget::value, 7, -1, 100.0},  // fraction -> percent
        {8, DisplayTarget::value, 8, -1, 100.0},
        {11, DisplayTarget::value, 11, -1, 1.0},
        {12, DisplayTarget::value, 12, -1, 1.0},
        {13, DisplayTarget::value, 13, -1, 1.0},
        {15, DisplayTarget::value, 15, -1, 1.0},
        // step results: lower bounds 302..311, upper 312..321, two tags per column
        {302, DisplayTarget::bound, -1, 0, 1e-9},
        {303, DisplayTarget::bound, -1, 0, 1e-9},
        {305, DisplayTarget::bound, -1, 1, 1.0},
        {306, DisplayTarget::bound, -1, 2, 1e6},
        {309, DisplayTarget::bound, -1, 3, 1e12},
        {310, DisplayTarget::bound, -1, 4, 1.0},
        {312, DisplayTarget::bound, -1, 5, 1e-9},
        {317, DisplayTarget::bound, -1, 7, 1e6},
        {321, DisplayTarget::bound, -1, 9, 1.0},
        // shown bounds: lower and upper of a column alternate
        {322, DisplayTarget::bound, -1, 0, 1e-9},
        {323, DisplayTarget::bound, -1, 5, 1e-9},
        {324, DisplayTarget::bound, -1, 1, 1.0},
        {328, DisplayTarget::bound, -1, 3, 1e12},
        {329, DisplayTarget::bound, -1, 8, 1e12},
        {331, DisplayTarget::bound, -1, 9, 1.0},
        // no display
        {9, DisplayTarget::none, -1, -1, 1.0},
        {10, DisplayTarget::none, -1, -1, 1.0},
        {14, DisplayTarget::none, -1, -1, 1.0},
        {16, DisplayTarget::none, -1, -1, 1.0},
        {300, DisplayTarget::none, -1, -1, 1.0},
        {301, DisplayTarget::none, -1, -1, 1.0},
        {332, DisplayTarget::none, -1, -1, 1.0},
        {-1, DisplayTarget::none, -1, -1, 1.0},
    };
    for (const TargetCase& c : cases) {
        SCOPED_TRACE("index " + std::to_string(c.index));
        const DisplayTarget target = displayTargetFor(c.index);
        EXPECT_EQ(target.kind, c.kind);
        // Only fields that the kind gives a meaning are compared, so the -1 and 1.0 fillers
        // promise nothing about what displayTargetFor leaves there.
        if (c.kind == DisplayTarget::value) {
            EXPECT_EQ(target.parameter, c.parameter);
        }
        if (c.kind == DisplayTarget::bound) {
            EXPECT_EQ(target.slot, c.slot);
        }
        if (c.kind != DisplayTarget::none) {
            EXPECT_EQ(target.scale, c.scale);
        }
    }
}

std::string textOf(void (*convert)(float, char*), float value)
{
    // Left uninitialised, so the converter must write its own terminating zero.
    char text[kParamDisplayTextSize];
    convert(value, text);
    return text;
}

TEST(DisplayText, ProgramZeroValuesInTheirUnits)
{
    struct Case
    {
        void (*convert)(float, char*);
        float pushed;
        double scale;
        const char* text;
    };
    const Case cases[] = {
        {sixDecimalsText, 0.003f, 1.0, "0.003000"},
        {sixDecimalsText, 0.00005f, 1.0, "0.000050"},
        // 0.33 as float times 100 is 33.0000013, which rounds to exactly 33 in float
        {percentText, 0.33f, 100.0, "33%"},
        {percentText, 0.05f, 100.0, "5%"},
        {percentText, 0.95f, 100.0, "95%"},
        {integerText, 10.0f, 1.0, "10"},
        {integerText, 30.0f, 1.0, "30"},
        {integerText, 4.0f, 1.0, "4"},
        {integerText, 999.0f, 1.0, "999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Rounding to float before truncating matters: 0.95f times 100 is about 94.999999, which
        // would truncate to 94. The nearest float is 95, so the text is 95%.
        EXPECT_EQ(textOf(c.convert, shownNumber(c.pushed, c.scale)), c.text);
    }
}

TEST(DisplayText, CountsAndPercentsTruncateTowardZero)
{
    EXPECT_EQ(textOf(integerText, 9.999f), "9");
    EXPECT_EQ(textOf(percentText, 32.99f), "32%");
    EXPECT_EQ(textOf(integerText, -0.5f), "0");
    // Never pushed, but no undefined conversion either.
    EXPECT_EQ(textOf(integerText, 1e20f), "2147483647");
    // Converting NaN or 1e20 straight to int is undefined in C++, so both need a defined result:
    // NaN reads 0, too large a number stops at the int maximum.
    EXPECT_EQ(textOf(percentText, std::numeric_limits<float>::quiet_NaN()), "0%");
}

TEST(DisplayText, ShownNumberIsRoundedToSinglePrecision)
{
    // 5.4e9 Pa in GPa: the float nearest the double product, not the product itself.
    const float pushed = 5.4e9f;
    // The product is formed in double and narrowed once; a float product would round 1e-9 first
    // and could land on a neighbouring number.
    EXPECT_EQ(shownNumber(pushed, 1e-9), static_cast<float>(static_cast<double>(pushed) * 1e-9));
    EXPECT_EQ(shownNumber(0.33f, 100.0), 33.0f);
}

} // namespace
