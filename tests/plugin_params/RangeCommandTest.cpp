// The range commands 302..321 and display commands 322..331 through setParameter.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/plugin_params/ParamsTestSupport.h"

namespace {

using RangeCommandTest = PluginTest;

// Bound k of the range editor's columns moves parameter kParameterOfBound[k].
constexpr VstInt32 kParameterOfBound[5] = {0, 3, 2, 1, 4};

struct CommandCase
{
    VstInt32 first; // command for bound k is first + 2k
    VstInt32 undo;
    double lowerFactor; // the bounds afterwards, as multiples of the preset value
    double upperFactor;
};

TEST_F(RangeCommandTest, EachCommandMovesOneBoundOfItsQuantity)
{
    const CommandCase cases[] = {
        {302, 303, 0.05, 10.0}, // lower halved
        {303, 302, 0.2, 10.0},  // lower doubled
        {312, 313, 0.1, 5.0},   // upper halved
        {313, 312, 0.1, 20.0},  // upper doubled
    };
    for (const CommandCase& c : cases) {
        for (VstInt32 k = 0; k < 5; ++k) {
            const std::vector<float> before = allParameters(host);
            host.setParameter(c.first + 2 * k, 1.0f);

            // The physical value stays where it was, so its position on the new range moves.
            const double expected = std::log(1.0 / c.lowerFactor) / std::log(c.upperFactor / c.lowerFactor);
            std::vector<float> after = allParameters(host);
            EXPECT_NEAR(after[kParameterOfBound[k]], expected, 1e-6) << "command " << c.first + 2 * k;
            after[kParameterOfBound[k]] = before[kParameterOfBound[k]];
            EXPECT_EQ(after, before) << "command " << c.first + 2 * k << " moved another parameter";

            host.setParameter(c.undo + 2 * k, 1.0f);
            EXPECT_EQ(allParameters(host), before) << "undo " << c.undo + 2 * k;
        }
    }
}

TEST_F(RangeCommandTest, DoublingUpperBoundLowersTheReadBack)
{
    host.setParameter(313, 0.0f); // the value is not examined
    EXPECT_LT(host.getParameter(0), 0.5f);
    EXPECT_NEAR(host.getParameter(0), std::log(10.0) / std::log(200.0), 1e-6);
}

// Doubling the lower bound into or past the upper one, or halving the upper bound onto or
// below the lower one, is refused: the bounds stay 100 : 1 apart at the start, so the
// seventh step in the same direction is the first refused one.
TEST_F(RangeCommandTest, StepsThatWouldCrossTheOtherBoundAreRefused)
{
    for (VstInt32 first : {303, 312}) {
        for (VstInt32 k = 0; k < 5; ++k) {
            host.setProgram(0);
            float previous = host.getParameter(kParameterOfBound[k]);
            for (int step = 1; step <= 6; ++step) {
                host.setParameter(first + 2 * k, 1.0f);
                const float now = host.getParameter(kParameterOfBound[k]);
                EXPECT_NE(now, previous) << "command " << first + 2 * k << " step " << step;
                previous = now;
            }
            const std::vector<float> before = allParameters(host);
            host.setParameter(first + 2 * k, 1.0f);
            host.setParameter(first + 2 * k, 1.0f);
            EXPECT_EQ(allParameters(host), before) << "command " << first + 2 * k;
        }
    }
}

TEST_F(RangeCommandTest, HalvingLowerAndDoublingUpperAlwaysAct)
{
    for (VstInt32 first : {302, 313}) {
        host.setProgram(0);
        float previous = host.getParameter(0);
        for (int step = 1; step <= 40; ++step) {
            host.setParameter(first, 1.0f);
            const float now = host.getParameter(0);
            EXPECT_NE(now, previous) << "command " << first << " step " << step;
            EXPECT_TRUE(std::isfinite(now));
            previous = now;
        }
        // A thousand more presses would take the bound to 0 or infinity, where the range has
        // no logarithm; it stops short of that and the parameter keeps working.
        for (int step = 0; step < 1100; ++step) {
            host.setParameter(first, 1.0f);
        }
        EXPECT_TRUE(std::isfinite(host.getParameter(0))) << "command " << first;
        host.setParameter(0, 0.5f);
        EXPECT_NEAR(host.getParameter(0), 0.5f, 1e-6f) << "command " << first;
    }
}

TEST_F(RangeCommandTest, ProgramSwitchDropsMovedRanges)
{
    host.setParameter(313, 1.0f);
    host.setParameter(308, 1.0f); // lower bound of the moment of inertia halved
    host.setProgram(1);
    host.setProgram(0);
    EXPECT_NEAR(host.getParameter(0), 0.5f, 1e-7f);
    EXPECT_NEAR(host.getParameter(1), 0.5f, 1e-7f);

    // Re-selecting the current program resets them too.
    host.setParameter(313, 1.0f);
    host.setProgram(0);
    EXPECT_NEAR(host.getParameter(0), 0.5f, 1e-7f);
}

TEST_F(RangeCommandTest, DisplayCommandsChangeNothing)
{
    const std::vector<float> before = allParameters(host);
    for (VstInt32 command = 322; command <= 331; ++command) {
        for (float x : {0.0f, 1.0f, 5e9f}) {
            host.setParameter(command, x);
        }
    }
    EXPECT_EQ(allParameters(host), before);
}

} // namespace
