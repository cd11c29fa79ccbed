// A string and its excitation window sampled at another rate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "model/ExcitationWindow.h"
#include "model/Resonators.h"
#include "model/StringModel.h"
#include "tests/model/ModelFixtures.h"

namespace {

// Copies only the excitationLength samples in use, not the whole room of the array.
std::vector<double> samplesOf(const ExcitationWindow& w)
{
    return std::vector<double>(w.excitationWindow.get(), w.excitationWindow.get() + w.excitationLength);
}

double sumOf(const std::vector<double>& v)
{
    double s = 0.0;
    for (double x : v) {
        s += x;
    }
    return s;
}

// The one-argument build takes its length from excitationLength, while the other form is given a
// length counted in 44.1 kHz samples and converts it to the rate.
TEST(SampleRateWindow, LastsAsLongAndAddsUpToWhatThe441kHzWindowDoes)
{
    for (int type : {IMPULSE, RECT, SIN2, SINC}) {
        for (int length : {1, 2, 3, 10, 57, 999}) {
            ExcitationWindow base;
            base.excitationLength = length;
            base.buildExcitationWindow(type);
            const std::vector<double> reference = samplesOf(base);
            for (double rate : {8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0}) {
                SCOPED_TRACE(::testing::Message() << "type " << type << ", " << length << " samples, " << rate << " Hz");
                ExcitationWindow w;
                w.buildExcitationWindow(type, length, rate);
                EXPECT_EQ(w.excitationFunction, type);
                // 10 samples at 48 kHz give 10.88, rounded to 11; 1 sample at 8 kHz gives 0.18,
                // which rounds to 0 and is raised to 1 so that no window is empty.
                const long frames = std::max(1L, std::lround(length * rate / 44100.0));
                EXPECT_EQ(w.excitationLength, frames);
                const std::vector<double> samples = samplesOf(w);
                if (rate == 44100.0) {
                    // At the base rate the two forms must agree to the last bit, so the looser sum
                    // check below is skipped.
                    EXPECT_EQ(std::memcmp(samples.data(), reference.data(), sizeof(double) * reference.size()), 0);
                    continue;
                }
                // The tolerance grows with the sum but does not shrink below 1e-12 for sums under
                // 1.
                EXPECT_NEAR(sumOf(samples), sumOf(reference), 1e-12 * std::max(1.0, sumOf(reference)));
                if (type == IMPULSE) {
                    // An impulse stays one full-height sample at each rate instead of being spread
                    // out or scaled.
                    EXPECT_EQ(samples[0], 1.0);
                }
            }
        }
    }
}

TEST(SampleRateWindow, ShapeIsTheSameOverTheSameTime)
{
    // SIN2 of 20 samples at 44.1 kHz peaks 10 samples (227 us) in; at 88.2 kHz, 20 samples in,
    // at half the height (twice the samples share the same sum).
    ExcitationWindow base;
    // Must be set before the build, which reads it.
    base.excitationLength = 20;
    base.buildExcitationWindow(SIN2);
    ExcitationWindow twice;
    twice.buildExcitationWindow(SIN2, 20, 88200.0);
    ASSERT_EQ(twice.excitationLength, 40);
    for (int i = 0; i < 20; ++i) {
        // Sample 2 * i at 88.2 kHz falls at the same time as sample i at 44.1 kHz, so index 20 is
        // compared with index 10 at the peak.
        EXPECT_NEAR(twice.excitationWindow[2 * i], base.excitationWindow[i] / 2.0, 1e-15) << i;
    }
    // The longest window at the highest rate fills the room made for it.
    ExcitationWindow longest;
    longest.buildExcitationWindow(RECT, kMaxExcitationLength, kHighestSampleRate);
    EXPECT_EQ(longest.excitationLength, kMaxExcitationFrames);
}

TEST(SampleRateModel, ModesStayBelowTheBandLimitOfEveryRate)
{
    // Above 44.1 kHz the limit stays at 20000 Hz; below, it falls with the rate, so half the rate
    // gives 10000 Hz.
    EXPECT_EQ(StringModel::bandLimitAt(44100.0), 20000.0);
    EXPECT_EQ(StringModel::bandLimitAt(96000.0), 20000.0);
    EXPECT_EQ(StringModel::bandLimitAt(22050.0), 10000.0);
    for (double rate : {8000.0, 22050.0, 32000.0, 44100.0, 48000.0}) {
        StringModel m;
        StringValues v;
        // Asks for many modes so that the band limit decides how many remain.
        v.harmonicCount = 999;
        v.applyTo(m);
        m.changeSampleRate(rate);
        // The last mode is read below, so an empty string has to stop the test here.
        ASSERT_GT(m.modeCount, 0);
        const double nyquist = rate / 2.0;
        const double highest = m.modes[m.modeCount - 1].omega / (2.0 * std::numbers::pi);
        // At 22050 Hz the limit of 10000 Hz is 0.907 of the 11025 Hz Nyquist frequency, just
        // inside this bound.
        EXPECT_LT(highest, 0.91 * nyquist) << rate;
        EXPECT_LT(highest, 20000.0) << rate;
        EXPECT_EQ(m.samplePeriod, 1.0 / rate);
    }
    // 44.1 kHz and 48 kHz sound the same modes.
    StringModel a;
    StringModel b;
    StringValues v;
    v.harmonicCount = 999;
    v.applyTo(a);
    v.applyTo(b);
    a.changeSampleRate(44100.0);
    b.changeSampleRate(48000.0);
    EXPECT_EQ(modeNumbers(a), modeNumbers(b));
}

// The peak of a string's output over the next `seconds`, ringing freely.
double peakOver(StringModel& m, double seconds)
{
    // Counts frames by the string's own rate, so 0.02 s is 882 steps at 44.1 kHz and 1920 at 96
    // kHz. Those steps move the string on: a caller that needs the earlier states must copy them
    // first.
    const int frames = static_cast<int>(std::lround(seconds / m.samplePeriod));
    double peak = 0.0;
    for (int f = 0; f < frames; ++f) {
        peak = std::max(peak, std::fabs(stepResonators(m.modeCount, m.stateCurrent.get(), m.statePrevious.get(),
                                                       m.coefA1.get(), m.coefA2.get(), m.coefB.get(), 0.0)));
    }
    return peak;
}

TEST(SampleRateModel, ARingingStringKeepsItsVibrationAcrossARateChange)
{
    // Struck at 44.1 kHz, then sampled at 96 kHz: every mode keeps its amplitude and phase, so
    // the string rings on as loud; back at 44.1 kHz its states are what they were.
    StringModel ringing;
    // Both strings get the same treatment until one changes its rate, which makes the other the
    // measure of how loud it should ring.
    StringModel kept;
    for (StringModel* m : {&ringing, &kept}) {
        m->tuneToKey(59);
        stepResonators(m->modeCount, m->stateCurrent.get(), m->statePrevious.get(), m->coefA1.get(),
                       m->coefA2.get(), m->coefB.get(), 1.0);
        // Called only to let the string ring for 0.01 s; the peak is not used.
        peakOver(*m, 0.01);
    }
    ringing.changeSampleRate(96000.0);
    const double at96 = peakOver(ringing, 0.02);
    const double at44 = peakOver(kept, 0.02);
    // The two rates sample the wave at different instants, so the peaks agree only to about one
    // per cent.
    EXPECT_NEAR(at96 / at44, 1.0, 0.01);

    // Taken after the last peakOver call on this string, as that call changes the states. Nothing
    // steps the string between here and the comparison.
    const std::vector<double> current(kept.stateCurrent.get(), kept.stateCurrent.get() + kept.modeCount);
    const std::vector<double> previous(kept.statePrevious.get(), kept.statePrevious.get() + kept.modeCount);

    kept.changeSampleRate(96000.0);
    kept.changeSampleRate(44100.0);
    EXPECT_EQ(kept.samplePeriod, 1.0 / 44100.0);
    for (int j = 0; j < kept.modeCount; ++j) {
        // The relative part allows for rounding in the two conversions; the tiny absolute part
        // leaves a little room for states at or next to zero.
        EXPECT_NEAR(kept.stateCurrent[j], current[j], 1e-9 * std::fabs(current[j]) + 1e-300) << j;
        EXPECT_NEAR(kept.statePrevious[j], previous[j], 1e-9 * std::fabs(previous[j]) + 1e-300) << j;
    }
}

} // namespace
