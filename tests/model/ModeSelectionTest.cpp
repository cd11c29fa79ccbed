/*
 * Checks which modes a string takes up and what happens to those it can't use. The count cases
 * call selectModes directly with their own buffer; the others change the default values, apply
 * them, call recompute and then read the model's mode table. Overdamped modes and modes above the
 * band limit are left out, while a mode that is merely silent keeps its place. The mode number
 * limit of 999 ends the search whatever count is asked.
 */
#include <ostream>
#include <algorithm>
#include <cmath>

#include <vector>

#include <gtest/gtest.h>

#include "model/StringModel.h"
#include "tests/model/ModelFixtures.h"

namespace {

struct CountCase
{
    int count;
    double bandLimit;
    int expected;
};

inline void PrintTo(const CountCase& c, std::ostream* os)
{
    *os << c.count << " modes asked, band limit " << c.bandLimit;
}

class SelectionCount : public testing::TestWithParam<CountCase>
{
};

TEST_P(SelectionCount, StopsAtTheRequestedCountOrTheModeNumberLimit)
{
    const CountCase c = GetParam();
    StringModel m;
    m.bandLimit = c.bandLimit;
    // The buffer has full capacity, so even the request for 5000 modes has room for what is found.
    std::vector<ModeRecord> dest(StringModel::kModeCapacity);
    const int found = m.selectModes(c.count, dest.data());
    EXPECT_EQ(found, c.expected);
    // Consecutive numbers from 1 show that no mode was skipped or listed twice.
    for (int i = 0; i < found; ++i)
        EXPECT_EQ(dest[i].modeNumber, i + 1);
}

INSTANTIATE_TEST_SUITE_P(Counts, SelectionCount,
                         testing::Values(CountCase{-3, 20000.0, 0}, CountCase{0, 20000.0, 0},
                                         CountCase{1, 20000.0, 1}, CountCase{10, 20000.0, 10},
                                         // the default string has 55 modes below 20 kHz
                                         CountCase{500, 20000.0, 55}, CountCase{999, 1e9, 999},
                                         CountCase{1000, 1e9, 999}, CountCase{5000, 1e9, 999}));

TEST(ModeSelection, RecomputeCapsTheHarmonicCountAtTheModeNumberLimit)
{
    StringModel m;
    // At the usual 20 kHz limit only 55 modes qualify and the cap would not be reached.
    m.bandLimit = 1e9;
    StringValues values;
    values.harmonicCount = 1200;
    values.applyTo(m);
    ASSERT_EQ(m.recompute(), 0);
    EXPECT_EQ(m.modeCount, 999);
    EXPECT_EQ(m.modes[998].modeNumber, 999);
}

TEST(ModeSelection, SkipsAnOverdampedModeAndTakesHigherOnes)
{
    // With d1 = 3 kg/(m s), D1^2 exceeds mode 1's undamped omega^2 but not mode 2's.
    StringModel m;
    StringValues values;
    // D1 is d1 / (2 rho A) = 3 / (2 * 1140 * 5.188e-7), about 2536 per second. That lies above
    // mode 1's 1552 rad/s and below mode 2's 3106 rad/s.
    values.independentDamping = 3.0;
    values.applyTo(m);
    ASSERT_EQ(m.recompute(), 0);
    // Still ten modes: a skipped one does not use up the count, so mode 11 fills the place.
    EXPECT_EQ(modeNumbers(m), modeRange(2, 11));
    // lowestFrequency follows the modes in use.
    EXPECT_NEAR(m.lowestFrequency, m.modes[0].omega / 6.2831853, 1e-9);
}

TEST(ModeSelection, ExcitationPointOnANodeGivesWeightZeroButKeepsTheMode)
{
    StringModel m;
    StringValues values;
    // sin(mu * pi * 0.25) is zero for modes 4 and 8. Computed with a rounded pi it comes out tiny
    // instead, hence a bound relative to mode 1.
    values.excitationPoint = 0.25;
    values.applyTo(m);
    ASSERT_EQ(m.recompute(), 0);
    ASSERT_EQ(modeNumbers(m), modeRange(1, 10));
    const double largest = std::fabs(m.modes[0].weight);
    for (int i = 0; i < m.modeCount; ++i) {
        SCOPED_TRACE(m.modes[i].modeNumber);
        if (m.modes[i].modeNumber % 4 == 0)
            EXPECT_LT(std::fabs(m.modes[i].weight), 1e-14 * largest);
        else
            EXPECT_GT(std::fabs(m.modes[i].weight), 1e-3 * largest);
    }
}

TEST(ModeSelection, PickupAtTheMiddleSilencesEvenModes)
{
    StringModel m;
    StringValues values;
    values.recordPoint = 0.5;
    values.applyTo(m);
    ASSERT_EQ(m.recompute(), 0);
    ASSERT_EQ(m.modeCount, 10);
    // The pickup point enters coefB, not the weight, so the silence is looked for in the
    // coefficients.
    const double largest = std::fabs(m.coefB[0]);
    for (int i = 0; i < m.modeCount; ++i) {
        SCOPED_TRACE(m.modes[i].modeNumber);
        if (m.modes[i].modeNumber % 2 == 0)
            EXPECT_LT(std::fabs(m.coefB[i]), 1e-14 * largest);
        else
            EXPECT_GT(std::fabs(m.coefB[i]), 1e-4 * largest);
    }
}

TEST(ModeSelection, NoQualifyingModeLeavesNoModesUntilSoundValuesBringThemBack)
{
    // At 1 MN even mode 1 lies above 20 kHz.
    StringModel m;
    StringValues values;
    // Mode 1 is near sqrt(T / (rho A)) / (2 l), which gives about 31.6 kHz for this tension.
    values.tension = 1e6;
    values.applyTo(m);

    ModeRecord dest[3];
    EXPECT_EQ(m.selectModes(3, dest), 0);

    // Finding no mode is not a failure: recompute returns 0 and leaves an empty string.
    ASSERT_EQ(m.recompute(), 0);
    EXPECT_EQ(m.modeCount, 0);
    EXPECT_EQ(m.weightSum, 0.0);
    // Without modes the reported frequency is a huge number, not 0, so code that uses it must look
    // at modeCount first.
    EXPECT_EQ(m.lowestFrequency, 1e30 / 6.2831853);
    EXPECT_EQ(m.modeCapacity, StringModel::kModeCapacity); // the room stays

    // The next rebuild with sound values brings the modes back, at rest.
    StringValues().applyTo(m);
    EXPECT_EQ(m.recompute(), 0);
    EXPECT_EQ(modeNumbers(m), modeRange(1, 10));
    // The string had no modes before this rebuild, so there is no vibration to carry over and the
    // states must be zero.
    for (int i = 0; i < m.modeCount; ++i) {
        EXPECT_EQ(m.stateCurrent[i], 0.0);
        EXPECT_EQ(m.statePrevious[i], 0.0);
    }
}

} // namespace
