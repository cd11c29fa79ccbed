/*
 * Follows a string through note start, release and fade by calling StringModel's methods and
 * reading its fields back. startNote and releaseNote set the flags, the countdown and the gain;
 * countDownRelease then stands in for the rendering loop, calling stepRelease once per remaining
 * sample. The vibration lives apart from all this in the state arrays, which move here only
 * through stepResonators. New parameters are likewise just stored, with modes and coefficients
 * left as they were.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "model/Resonators.h"
#include "model/StringModel.h"
#include "tests/model/ModelFixtures.h"

namespace {

// The rendering loop's release countdown, without the audio.
void countDownRelease(StringModel& m, float releaseTime)
{
    // Takes exactly releaseSamples steps and ends with the count at 0; a count of 0 takes none.
    while (m.releaseSamples > 0) {
        m.releaseSamples = m.releaseSamples - 1;
        m.stepRelease(releaseTime);
    }
}

struct ReleaseCase
{
    float releaseTime;
    // The release time counted at 44.1 kHz, so 0.1 s is 4410.
    int samples;
    float expectedGain;
};

// Sixty decibels down is a factor of 0.001 in amplitude.
TEST(Release, FallsSixtyDecibelsOverTheReleaseTime)
{
    for (const ReleaseCase c : {
             // eight float steps below 0.001f: the float rounding of every step adds up
             ReleaseCase{1.0f, 44100, 0.00099999912f},
             ReleaseCase{0.1f, 4410, 0.001f},
             ReleaseCase{2.0f, 88200, 0.001f},
         }) {
        SCOPED_TRACE(c.releaseTime);
        StringModel m;
        // releaseNote acts only on a held string, so the note has to start first.
        m.startNote(100);
        m.releaseNote(c.samples);
        EXPECT_EQ(m.releaseSamples, c.samples);
        EXPECT_EQ(m.releaseGain, 1.0f);
        countDownRelease(m, c.releaseTime);
        // The one-second case pins the accumulated float rounding exactly; the others only need to
        // land within 1e-8.
        if (c.releaseTime == 1.0f)
            EXPECT_EQ(m.releaseGain, c.expectedGain);
        else
            EXPECT_NEAR(m.releaseGain, c.expectedGain, 1e-8);
        EXPECT_FALSE(m.noteOn);
        EXPECT_EQ(m.releaseSamples, 0);
    }
}

TEST(Release, FollowsAReleaseTimeThatChangesMidway)
{
    // The host may move the release time while strings fade: each step uses the time it is given.
    StringModel m;
    m.startNote(100);
    m.releaseNote(1000);
    float expected = 1.0f;
    // Five times of 200 steps each. stepRelease is called directly, so the countdown plays no
    // part.
    for (const float releaseTime : {1.0f, 0.25f, 1.0f, 2.0f, 0.1f}) {
        for (int i = 0; i < 200; ++i) {
            m.stepRelease(releaseTime);
            // The constant is ln(0.001), so 1 s gives a rate of -6.9078 per second and 200 steps
            // bring the gain to about 0.969. The narrowing to float here and in the next line is
            // needed for the exact comparison.
            const float rate = static_cast<float>(-6.907755278982137 / releaseTime);
            expected = static_cast<float>(expected * std::exp(rate * (1.0 / 44100.0)));
        }
        ASSERT_EQ(m.releaseGain, expected) << releaseTime;
    }
}

TEST(VoiceState, NoteLifeCycle)
{
    StringModel m;
    // Values a fresh note would not have, to show that startNote leaves both alone.
    m.excitationPos = 42;
    m.releaseGain = 0.25f;

    m.startNote(90);
    EXPECT_EQ(m.velocity, 90);
    EXPECT_TRUE(m.noteOn);
    EXPECT_TRUE(m.restart);
    EXPECT_EQ(m.releaseSamples, 0);
    EXPECT_EQ(m.excitationPos, 42); // the rendering loop restarts it
    EXPECT_EQ(m.releaseGain, 0.25f);

    m.releaseNote(1000);
    EXPECT_FALSE(m.noteOn);
    EXPECT_EQ(m.releaseSamples, 1000);
    EXPECT_EQ(m.releaseGain, 1.0f);

    // A release of a string that is not held leaves the running release alone.
    m.releaseSamples = 600;
    // Set by hand as a release already under way. noteOn is false by now, so the call must not
    // replace 600 with 44100 or put the gain back to 1.
    m.releaseGain = 0.5f;
    m.releaseNote(44100);
    EXPECT_FALSE(m.noteOn);
    EXPECT_EQ(m.releaseSamples, 600);
    EXPECT_EQ(m.releaseGain, 0.5f);

    // Struck again while releasing: the release ends at once.
    m.startNote(30);
    EXPECT_TRUE(m.noteOn);
    EXPECT_EQ(m.releaseSamples, 0);
    EXPECT_EQ(m.velocity, 30);
}

TEST(VoiceState, NoteStartAndReleaseNeverClearTheVibration)
{
    StringModel m;
    m.startNote(100);
    // Two steps are needed to fill both arrays: after the first, statePrevious still holds the
    // zeros from before the strike.
    stepResonators(m.modeCount, m.stateCurrent.get(), m.statePrevious.get(), m.coefA1.get(),
                   m.coefA2.get(), m.coefB.get(), 1.0);
    stepResonators(m.modeCount, m.stateCurrent.get(), m.statePrevious.get(), m.coefA1.get(),
                   m.coefA2.get(), m.coefB.get(), 0.0);
    const std::vector<double> current(m.stateCurrent.get(), m.stateCurrent.get() + m.modeCount);
    const std::vector<double> previous(m.statePrevious.get(), m.statePrevious.get() + m.modeCount);

    m.releaseNote(10);
    countDownRelease(m, 1.0f);
    m.startNote(100);
    // The second start strikes a string that is already held.
    m.startNote(100);
    for (int i = 0; i < m.modeCount; ++i) {
        EXPECT_EQ(m.stateCurrent[i], current[i]);
        EXPECT_EQ(m.statePrevious[i], previous[i]);
    }
}

TEST(VoiceState, SetParametersCopiesValuesAndRecomputesNothing)
{
    StringModel m;
    const std::vector<double> b(m.coefB.get(), m.coefB.get() + m.modeCount);
    const double lowest = m.lowestFrequency;
    // Raised by hand, so that finding it false shows that setParameters lowered it.
    m.paramsDirty = true;

    // Each value is different, so two swapped fields would show up.
    m.setParameters(StringPhysics{1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 0.4, 0.6}, 25);
    EXPECT_FALSE(m.paramsDirty);
    EXPECT_EQ(m.youngsModulus, 1.0);
    EXPECT_EQ(m.momentOfInertia, 2.0);
    EXPECT_EQ(m.crossSectionArea, 3.0);
    EXPECT_EQ(m.massDensity, 4.0);
    EXPECT_EQ(m.tension, 5.0);
    EXPECT_EQ(m.independentDamping, 6.0);
    EXPECT_EQ(m.dependentDamping, 7.0);
    EXPECT_EQ(m.length, 8.0);
    EXPECT_EQ(m.excitationPoint, 0.4);
    EXPECT_EQ(m.recordPoint, 0.6);
    EXPECT_EQ(m.harmonicCount, 25);

    // Still 10 although 25 harmonics are now asked for, because the modes are rebuilt only by a
    // recompute.
    EXPECT_EQ(m.modeCount, 10);
    EXPECT_EQ(m.lowestFrequency, lowest);
    for (int i = 0; i < m.modeCount; ++i)
        EXPECT_EQ(m.coefB[i], b[i]);
}

} // namespace
