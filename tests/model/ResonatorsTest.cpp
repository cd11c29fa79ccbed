/*
 * Holds stepResonators to the scalar bank by running both from the same coefficients, states and
 * input. The scalar bank is itself checked first against the closed-form decaying sine, so
 * agreement bit for bit carries that result over. Drive builds the string and its input.
 * stepResonators moves the model's state arrays on in place, so a reference bank has to be made
 * before the model's first step.
 */
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "model/ExcitationWindow.h"
#include "model/Resonators.h"
#include "model/StringModel.h"
#include "tests/model/ModelFixtures.h"
#include "tests/model/ReferenceResonator.h"

namespace {

// Unlike ==, this tells 0.0 from -0.0 and takes two NaNs of the same pattern as equal.
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(ReferenceResonator, ImpulseResponseIsTheSampledDecayingSinusoid)
{
    // One unit input; k samples later mode i holds G exp(sigma k T) sin(omega k T) with
    // G = sin(mu pi p) weight / weightSum.
    const StringModel m;
    ReferenceResonator bank(m);
    // This step outputs the old states and leaves b * 1.0 in each mode, which is already the value
    // for k = 1. The loop therefore checks before it steps.
    bank.step(1.0);
    const double T = m.samplePeriod;
    for (int k = 1; k <= 2000; ++k) {
        for (int i = 0; i < m.modeCount; ++i) {
            const ModeRecord& r = m.modes[i];
            const double gain = std::sin(r.modeNumber * std::numbers::pi * m.recordPoint) * r.weight / m.weightSum;
            // The tolerance follows the envelope, not the expected value, which passes near zero
            // twice in every period.
            const double envelope = std::fabs(gain) * std::exp(r.sigma * k * T);
            const double expected = gain * std::exp(r.sigma * k * T) * std::sin(r.omega * k * T);
            ASSERT_NEAR(bank.latest(i), expected, 1e-10 * envelope) << "mode " << r.modeNumber << ", k " << k;
        }
        bank.step(0.0);
    }
}

class StepResonators : public testing::TestWithParam<int>
{
};

// A string of the given number of modes, and the rendering loop's input: a window, then only
// the small guard value every eleventh sample, and a second strike on the ringing string.
struct Drive
{
    explicit Drive(int modeCount)
    {
        m.bandLimit = 1e9; // lets the default string have up to 999 modes
        StringValues values;
        values.harmonicCount = modeCount;
        values.applyTo(m);
        // Comes last so that it works from the raised band limit and the new harmonic count.
        m.recompute();
        window.excitationLength = 37;
        window.buildExcitationWindow(SINC);
        for (int n = 0; n < 6000; ++n) {
            double x = 0.0;
            // The counter reaches 11 at n = 10, then starts again, so the guard value falls on n =
            // 10, 21, 32 and so on.
            if (++guard > 10) {
                x = 1e-30;
                guard = 0;
            }
            if (n < window.excitationLength)
                x = x + window.excitationWindow[n];
            // The second strike covers n = 3000 to 3036 at half height, added to whatever guard
            // value falls there.
            if (n >= 3000 && n < 3000 + window.excitationLength)
                x = x + 0.5 * window.excitationWindow[n - 3000];
            inputs.push_back(x);
        }
    }

    StringModel m;
    ExcitationWindow window;
    int guard = 0;
    std::vector<double> inputs;
};

::testing::AssertionResult sameStates(const StringModel& m, const ReferenceResonator& reference)
{
    // Equal sums could hide differences between single modes, so both states of each mode are
    // compared.
    for (int i = 0; i < m.modeCount; ++i) {
        if (!sameBits(m.stateCurrent[i], reference.latest(i)) || !sameBits(m.statePrevious[i], reference.before(i)))
            return ::testing::AssertionFailure() << "mode " << i;
    }
    return ::testing::AssertionSuccess();
}

TEST_P(StepResonators, MatchesTheReferenceBitForBit)
{
    Drive drive(GetParam());
    StringModel& m = drive.m;
    // Fewer modes than asked for would quietly test another size.
    ASSERT_EQ(m.modeCount, GetParam());
    ReferenceResonator reference(m);
    for (std::size_t n = 0; n < drive.inputs.size(); ++n) {
        const double x = drive.inputs[n];
        const double expected = reference.step(x);
        const double actual = stepResonators(m.modeCount, m.stateCurrent.get(), m.statePrevious.get(),
                                             m.coefA1.get(), m.coefA2.get(), m.coefB.get(), x);
        // Stops at the first difference, because the states feed back and later samples would
        // differ as a consequence.
        ASSERT_TRUE(sameBits(actual, expected)) << "sample " << n << ": " << actual << " vs " << expected;
    }
    EXPECT_TRUE(sameStates(m, reference));
}

INSTANTIATE_TEST_SUITE_P(ModeCounts, StepResonators, testing::Values(1, 2, 3, 10, 30, 31, 999));

TEST(StepResonators, OutputLagsTheInputByOneSample)
{
    StringModel m;
    const double first = stepResonators(m.modeCount, m.stateCurrent.get(), m.statePrevious.get(),
                                        m.coefA1.get(), m.coefA2.get(), m.coefB.get(), 1.0);
    EXPECT_EQ(first, 0.0);
    const double second = stepResonators(m.modeCount, m.stateCurrent.get(), m.statePrevious.get(),
                                         m.coefA1.get(), m.coefA2.get(), m.coefB.get(), 0.0);
    double sumOfB = 0.0;
    for (int i = 0; i < m.modeCount; ++i)
        sumOfB = sumOfB + m.coefB[i];
    // Exact equality holds because the states started at zero and sumOfB adds in the same order,
    // lowest mode first.
    EXPECT_EQ(second, sumOfB);
}

// With a count of 0 the null arrays must not be touched.
TEST(StepResonators, NoModesGiveSilence)
{
    EXPECT_EQ(stepResonators(0, nullptr, nullptr, nullptr, nullptr, nullptr, 1.0), 0.0);
}

} // namespace
