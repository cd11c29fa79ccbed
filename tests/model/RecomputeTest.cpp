/*
 * Checks that rebuilding a ringing string carries the vibration of each continuing mode into the
 * new one. A string is struck with a unit impulse, rings for 300 samples, gets new values and is
 * rebuilt. Its states are then compared with a closed formula, with copies taken beforehand, or
 * with a bit-exact calculation from the old arrays. What describes the old string must be saved
 * before the new values are applied and recompute runs, since these overwrite it.
 */
#include <ostream>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/Resonators.h"
#include "model/StringModel.h"
#include "tests/model/ModelFixtures.h"

namespace {

constexpr double pi = std::numbers::pi;

// Only the first sample gets the input; the rest run on zero, so the modes decay freely. A
// firstInput of 0 lets a ringing string continue undisturbed.
void ring(StringModel& m, int samples, double firstInput)
{
    double x = firstInput;
    for (int n = 0; n < samples; ++n) {
        stepResonators(m.modeCount, m.stateCurrent.get(), m.statePrevious.get(), m.coefA1.get(),
                       m.coefA2.get(), m.coefB.get(), x);
        x = 0.0;
    }
}

// A string struck with a unit impulse rings freely: mode i then holds
// G r^k sin(k theta) at sample k, with G = sin(mu pi p) weight / weightSum.
struct StruckString
{
    static constexpr int ringSamples = 300;
    // The impulse enters on the first step, so after ringSamples steps the current state is at k =
    // 300 and the previous one at k = 299.
    static constexpr int K = ringSamples; // samples since the impulse entered

    StringModel m;
    std::vector<ModeRecord> oldModes;
    double oldWeightSum = 0.0;
    double oldRecordPoint = 0.0;

    StruckString()
    {
        ring(m, ringSamples, 1.0);
        // The states need no copy, because the closed formula gives them from these records, the
        // weight sum and the record point.
        oldModes.assign(m.modes.get(), m.modes.get() + m.modeCount);
        oldWeightSum = m.weightSum;
        oldRecordPoint = m.recordPoint;
    }

    // Searches by mode number, not index, because the tables shift when a mode drops out. Null
    // means the mode did not exist before the rebuild. The pointer refers into oldModes and holds
    // as long as that vector is unchanged.
    const ModeRecord* oldMode(int modeNumber) const
    {
        for (const ModeRecord& r : oldModes)
            if (r.modeNumber == modeNumber)
                return &r;
        return nullptr;
    }

    // The carried-over vibration M samples after the rebuild: same amplitude, same phase at
    // the older state sample, new frequency and decay. M = -1 gives the previous state.
    static double continued(const ModeRecord& o, const ModeRecord& n, double gain, int M, double T,
                            double* envelope)
    {
        const double thO = o.omega * T;
        const double thN = n.omega * T;
        // The amplitude decays at the old rate for K samples and at the new rate for M more. For M
        // = -1 the second factor undoes one step of the new decay.
        const double a = gain * std::exp(o.sigma * K * T) * std::exp(n.sigma * M * T);
        *envelope = std::fabs(a);
        // At M = -1 the phase is (K - 1) * thO, exactly that of the old previous sample. At M = 0
        // it is one new step thN further on, so the new frequency already applies between the two
        // stored samples.
        return a * std::sin(M * thN + K * thO + thN - thO);
    }

    void expectCarriedOver(int M) const
    {
        for (int i = 0; i < m.modeCount; ++i) {
            const ModeRecord& n = m.modes[i];
            SCOPED_TRACE("mode " + std::to_string(n.modeNumber) + ", " + std::to_string(M) +
                         " samples after the rebuild");
            const ModeRecord* o = oldMode(n.modeNumber);
            if (o == nullptr) {
                // A mode without a predecessor starts at rest and gets zero input afterwards, so
                // this holds 500 samples later too.
                EXPECT_EQ(m.stateCurrent[i], 0.0);
                EXPECT_EQ(m.statePrevious[i], 0.0);
                continue;
            }
            // Uses the old string's values, because the impulse passed through the old coefB. For
            // mode 1 that is sin(0.33 * pi) * 2.885 / 6.792, about 0.366. A new pickup point
            // therefore leaves the states' amplitude as it was.
            const double gain = std::sin(o->modeNumber * pi * oldRecordPoint) * o->weight / oldWeightSum;
            double envelope = 0.0;
            const double current = continued(*o, n, gain, M, m.samplePeriod, &envelope);
            EXPECT_NEAR(m.stateCurrent[i], current, 1e-9 * envelope);
            const double previous = continued(*o, n, gain, M - 1, m.samplePeriod, &envelope);
            EXPECT_NEAR(m.statePrevious[i], previous, 1e-9 * envelope);
        }
    }
};

struct RebuildCase
{
    // Also becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    // Receives the default values and changes some of them; the others stay as they were.
    std::function<void(StringValues&)> change;
    std::vector<int> expectedModes;
};

inline void PrintTo(const RebuildCase& c, std::ostream* os)
{
    *os << c.name;
}

class RecomputeCarriesVibration : public testing::TestWithParam<RebuildCase>
{
};

TEST_P(RecomputeCarriesVibration, ContinuingModesKeepAmplitudeAndPhase)
{
    const RebuildCase& c = GetParam();
    StruckString s;
    StringValues values;
    c.change(values);
    values.applyTo(s.m);
    ASSERT_EQ(s.m.recompute(), 0);
    ASSERT_EQ(modeNumbers(s.m), c.expectedModes);

    s.expectCarriedOver(0);
    // The check above sees only the states at the moment of the rebuild. After 500 free samples a
    // wrong A1 or A2 would have moved phase or amplitude away from the formula.
    ring(s.m, 500, 0.0);
    s.expectCarriedOver(500);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, RecomputeCarriesVibration,
    testing::Values(
        RebuildCase{"TensionUp", [](StringValues& v) { v.tension = 64.0; }, modeRange(1, 10)},
        RebuildCase{"ShorterAndStiffer",
                    [](StringValues& v) {
                        v.length = 0.5;
                        v.youngsModulus = 7e9;
                    },
                    modeRange(1, 10)},
        // mode 1 becomes overdamped: it is dropped, 2..10 continue, 11 starts at rest
        RebuildCase{"Overdamped", [](StringValues& v) { v.independentDamping = 3.0; }, modeRange(2, 11)},
        RebuildCase{"MoreModes", [](StringValues& v) { v.harmonicCount = 14; }, modeRange(1, 14)},
        RebuildCase{"FewerModes", [](StringValues& v) { v.harmonicCount = 4; }, modeRange(1, 4)},
        RebuildCase{"NewPickup", [](StringValues& v) { v.recordPoint = 0.7; }, modeRange(1, 10)}),
    [](const testing::TestParamInfo<RebuildCase>& info) { return std::string(info.param.name); });

TEST(Recompute, UnchangedParametersChangeNothing)
{
    StruckString s;
    StringModel& m = s.m;
    // These three differ from a fresh model's playing state, so the checks at the end show that a
    // rebuild leaves a sounding note alone.
    m.noteOn = true;
    m.excitationPos = 7;
    m.releaseGain = 0.5f;
    const std::vector<double> current(m.stateCurrent.get(), m.stateCurrent.get() + m.modeCount);
    const std::vector<double> previous(m.statePrevious.get(), m.statePrevious.get() + m.modeCount);
    const std::vector<double> a1(m.coefA1.get(), m.coefA1.get() + m.modeCount);
    const std::vector<double> a2(m.coefA2.get(), m.coefA2.get() + m.modeCount);
    const std::vector<double> b(m.coefB.get(), m.coefB.get() + m.modeCount);
    const double weightSum = m.weightSum;
    const double lowest = m.lowestFrequency;

    // Exact equality is possible because equal old and new values make the sine ratio and the
    // decay ratio 1 and the correction term 0, so the states pass through without rounding.
    ASSERT_EQ(m.recompute(), 0);
    ASSERT_EQ(m.modeCount, 10);
    for (int i = 0; i < m.modeCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m.modes[i].modeNumber, s.oldModes[i].modeNumber);
        EXPECT_EQ(m.modes[i].omega, s.oldModes[i].omega);
        EXPECT_EQ(m.modes[i].sigma, s.oldModes[i].sigma);
        EXPECT_EQ(m.modes[i].weight, s.oldModes[i].weight);
        EXPECT_EQ(m.stateCurrent[i], current[i]);
        EXPECT_EQ(m.statePrevious[i], previous[i]);
        EXPECT_EQ(m.coefA1[i], a1[i]);
        EXPECT_EQ(m.coefA2[i], a2[i]);
        EXPECT_EQ(m.coefB[i], b[i]);
    }
    EXPECT_EQ(m.weightSum, weightSum);
    EXPECT_EQ(m.lowestFrequency, lowest);
    EXPECT_TRUE(m.noteOn);
    EXPECT_EQ(m.excitationPos, 7);
    EXPECT_EQ(m.releaseGain, 0.5f);
}

// The rebuild moves the states in place; it must give, to the bit, what a rebuild into fresh
// arrays gives, whichever way the continuing modes shift.
TEST(Recompute, InPlaceCarryOverEqualsTheOneIntoFreshArrays)
{
    // Each case moves the continuing modes differently. When mode 1 drops out, mode 2 goes from
    // index 1 to 0; when it returns, mode 2 goes from 0 to 1, and a carry-over in ascending order
    // would overwrite an old state before reading it.
    struct Shift
    {
        const char* name;
        double dampingBefore;
        int harmonicsBefore;
        double dampingAfter;
        int harmonicsAfter;
    };
    const Shift shifts[] = {
        {"modes 1..10 become 2..11", 0.003, 10, 3.0, 10},
        {"modes 2..11 become 1..10", 3.0, 10, 0.003, 10},
        {"modes 2..11 become 1..14", 3.0, 10, 0.003, 14},
        {"modes 1..30 become 1..5", 0.003, 30, 0.003, 5},
    };
    for (const Shift& shift : shifts) {
        SCOPED_TRACE(shift.name);
        StringModel m;
        StringValues before;
        before.independentDamping = shift.dampingBefore;
        before.harmonicCount = shift.harmonicsBefore;
        before.applyTo(m);
        // This rebuild only sets up the starting modes; the string is still at rest and is struck
        // afterwards.
        ASSERT_EQ(m.recompute(), 0);
        ring(m, 300, 1.0);
        // The old records and states are copied now because the next recompute reuses the same
        // arrays.
        const std::vector<ModeRecord> oldModes(m.modes.get(), m.modes.get() + m.modeCount);
        const std::vector<double> oldCurrent(m.stateCurrent.get(), m.stateCurrent.get() + m.modeCount);
        const std::vector<double> oldPrevious(m.statePrevious.get(), m.statePrevious.get() + m.modeCount);

        StringValues after;
        after.independentDamping = shift.dampingAfter;
        after.harmonicCount = shift.harmonicsAfter;
        after.applyTo(m);
        ASSERT_EQ(m.recompute(), 0);

        const double T = m.samplePeriod;
        for (int i = 0; i < m.modeCount; ++i) {
            const ModeRecord& n = m.modes[i];
            // The zeros stand for a mode that has no match among the old ones, such as mode 1 when
            // it returns.
            double current = 0.0;
            double previous = 0.0;
            for (std::size_t k = 0; k < oldModes.size(); ++k) {
                if (oldModes[k].modeNumber != n.modeNumber)
                    continue;
                const ModeRecord& o = oldModes[k];
                const double thN = n.omega * T;
                const double thO = o.omega * T;
                const double rN = std::exp(n.sigma * T);
                const double rO = std::exp(o.sigma * T);
                // sin(thO) must not be 0. Modes in use lie below 20 kHz, so at 44100 Hz the angle
                // is positive and under about 2.85, short of pi.
                const double q = std::sin(thN) / std::sin(thO);
                // Advances the old previous sample's phase by thN. With phase p at the old current
                // sample, sin(p - thO + thN) expands to q * sin(p) + (cos(thN) - cos(thO) * q) *
                // sin(p - thO); rO brings the older sample to the current amplitude. The order of
                // operations matters, as regrouping could change the last bit and the comparison
                // is exact.
                current = oldCurrent[k] * q + (std::cos(thN) - std::cos(thO) * q) * rO * oldPrevious[k];
                // Rescales the older sample so that one step of the new decay rN leads to the same
                // amplitude that the old decay rO had reached.
                previous = rO / rN * oldPrevious[k];
            }
            EXPECT_EQ(m.stateCurrent[i], current) << "mode " << n.modeNumber;
            EXPECT_EQ(m.statePrevious[i], previous) << "mode " << n.modeNumber;
        }
    }
}

} // namespace
