/*
 * Compares a newly constructed StringModel with reference numbers for its mode table, weight sum,
 * lowest frequency, resonator coefficients and playing state. The models are const and no test
 * rebuilds or tunes them, so the results come from construction alone. Tolerances are mostly
 * relative, because the values range from about 1e-5 to thousands.
 */
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "model/StringModel.h"

namespace {

constexpr double twoPi = 2.0 * std::numbers::pi;

struct ExpectedMode
{
    int modeNumber;
    double frequency; // Hz
    // Negative for a decaying mode, whose amplitude follows exp(sigma * t): at -3.52 it falls to
    // 1/e in about 0.28 s.
    double sigma;
    double weight;
};

// The default string: E 5.4 GPa, I 1.71e-13 m^4, A 5.188e-7 m^2, rho 1140, T 60.97 N,
// d1 0.003, d3 5e-5, l 0.65 m, struck and picked up at 0.33.
constexpr ExpectedMode defaultModes[] = {
    {1, 247.02336177, -3.5236515109, 2.8851402708},
    {2, 494.30894121, -6.4859544997, 1.4678768054},
    {3, 742.11739496, -11.423126148, 0.0350459448},
    {4, 990.70914727, -18.335166455, -0.7056623270},
    {5, 1240.3431855, -27.222075421, -0.5948000153},
    {6, 1491.2766736, -38.083853047, -0.0348632447},
    {7, 1743.7645322, -50.920499331, 0.3927280603},
    {8, 1998.0590279, -65.732014275, 0.3749636899},
    {9, 2254.4093807, -82.518397878, 0.0345642517},
    {10, 2513.0613915, -101.27965014, -0.2665547944},
};

// The absolute value keeps the tolerance positive for negative expectations. An expected 0 would
// demand exact equality.
void expectRelative(double actual, double expected, double relative)
{
    EXPECT_NEAR(actual, expected, std::fabs(expected) * relative);
}

TEST(FreshModel, HoldsTheFirstTenModesOfTheDefaultString)
{
    const StringModel m;
    ASSERT_EQ(m.modeCount, 10);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const ExpectedMode& e = defaultModes[i];
        EXPECT_EQ(m.modes[i].modeNumber, e.modeNumber);
        expectRelative(m.modes[i].omega / twoPi, e.frequency, 1e-9);
        expectRelative(m.modes[i].sigma, e.sigma, 1e-9);
        // The table gives weights to ten decimals, so 0.0350459448 may be off by 5e-11, about
        // 1.4e-9 of itself. A tolerance of 1e-9 would be too tight.
        expectRelative(m.modes[i].weight, e.weight, 1e-8);
    }
}

TEST(FreshModel, ReportsWeightSumAndLowestFrequency)
{
    const StringModel m;
    expectRelative(m.weightSum, 6.7921994042, 1e-10);
    double sum = 0.0;
    // Weights count by size: mode 4 adds 0.7057 although its weight is negative.
    for (int i = 0; i < m.modeCount; ++i)
        sum += std::fabs(m.modes[i].weight);
    expectRelative(m.weightSum, sum, 1e-14);

    expectRelative(m.lowestFrequency, 247.02336205, 1e-10);
    // The analysis reports with the eight-digit 2 pi; the retuning chain relies on it.
    EXPECT_EQ(m.lowestFrequency, m.modes[0].omega / 6.2831853);
    // The two divisors differ by about 1.14e-9 of their value, which the relative check above
    // would notice but not explain; this line pins down which one is in use.
    EXPECT_NE(m.lowestFrequency, m.modes[0].omega / twoPi);
}

TEST(FreshModel, CoefficientsOfModesOneAndThree)
{
    const StringModel m;
    // With r = exp(sigma * T) and theta = omega * T, A1 is 2 r cos(theta) and A2 is -r^2. For mode
    // 1, exp(-2 * 3.52365 / 44100) gives 0.99984.
    expectRelative(m.coefA1[0], 1.9986017519, 1e-10);
    expectRelative(m.coefA2[0], -0.99984020998, 1e-10);
    expectRelative(m.coefB[0], 0.012864249589, 1e-9);
    // Mode 3 lies near a node of both points at 0.33.
    expectRelative(m.coefA1[2], 1.9883156767, 1e-10);
    expectRelative(m.coefA2[2], -0.99948207856, 1e-10);
    // Two small factors meet here: sin(3 * pi * 0.33) is 0.031 at the pickup and the weight is
    // only 0.035, so B is some 750 times smaller than for mode 1.
    expectRelative(m.coefB[2], 1.7100061078e-5, 1e-8);
}

TEST(FreshModel, IsSilentAndAtRest)
{
    const StringModel m;
    EXPECT_FALSE(m.noteOn);
    EXPECT_EQ(m.releaseSamples, 0);
    EXPECT_EQ(m.releaseGain, 1.0f);
    EXPECT_FALSE(m.paramsDirty);
    // The untuned default string, at about 247 Hz, counts as tuned to key 59.
    EXPECT_EQ(m.tunedKey, 59);
    EXPECT_EQ(m.harmonicCount, 10);
    EXPECT_EQ(m.samplePeriod, 1.0 / 44100.0);
    for (int i = 0; i < m.modeCount; ++i) {
        EXPECT_EQ(m.stateCurrent[i], 0.0);
        EXPECT_EQ(m.statePrevious[i], 0.0);
    }
}

} // namespace
