#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "model/StringModel.h"
#include "tests/model/ModelFixtures.h"

namespace {

const std::string failedFitLine =
    "ERROR: invalid set of parameters, desired frequency cannot be achieved !!!\n";

// The default string's own fundamental, as the analysis reports it, is the reference on key 59.
constexpr double referencePitch = 247.02336204937342;

void expectRelative(double actual, double expected, double relative)
{
    EXPECT_NEAR(actual, expected, std::fabs(expected) * relative);
}

// The plug-in's start-up pass: model k, fresh, tuned to key k, keys ascending.
class TuningPass : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        models.reset(new StringModel[128]);
        testing::internal::CaptureStderr();
        for (int k = 0; k < 128; ++k)
            models[k].tuneToKey(k);
        stderrText = testing::internal::GetCapturedStderr();
    }
    static void TearDownTestSuite() { models.reset(); }

    static std::unique_ptr<StringModel[]> models;
    static std::string stderrText;
};

std::unique_ptr<StringModel[]> TuningPass::models;
std::string TuningPass::stderrText;

struct TunedKey
{
    int key;
    double pitch; // Hz
    double area;  // m^2
    double length; // m
    int modeCount;
};

constexpr TunedKey tunedKeys[] = {
    {0, 8.1785042448, 1.5669823772e-5, 3.5716729661, 10},
    {59, 247.02336233, 5.188e-7, 0.65, 10},
    {60, 261.71213584, 4.8968199286e-7, 0.63150234442, 10},
    {69, 440.14559370, 2.9116665500e-7, 0.48701646292, 10},
    // every higher mode lies above 20 kHz
    {127, 12548.004647, 1.0213234999e-8, 0.091935537435, 1},
};

TEST_F(TuningPass, PutsEveryKeyOnItsPitch)
{
    EXPECT_EQ(stderrText, "");
    for (const TunedKey& t : tunedKeys) {
        SCOPED_TRACE(t.key);
        const StringModel& m = models[t.key];
        EXPECT_EQ(m.tunedKey, t.key);
        expectRelative(m.lowestFrequency, t.pitch, 1e-9);
        expectRelative(m.crossSectionArea, t.area, 1e-8);
        expectRelative(m.length, t.length, 1e-8);
        EXPECT_EQ(m.modeCount, t.modeCount);
        EXPECT_EQ(m.modes[0].modeNumber, 1);
    }
}

TEST_F(TuningPass, EveryModelLandsOnTheEqualTemperedTarget)
{
    for (int k = 0; k < 128; ++k) {
        SCOPED_TRACE(k);
        const double target = referencePitch * std::exp2((k - 59) / 12.0);
        // The analysis reports with 6.2831853, the fit aims with the full 2 pi: 1.14e-9 apart.
        expectRelative(models[k].lowestFrequency, target, 3e-9);
        EXPECT_EQ(models[k].tunedKey, k);
    }
}

TEST(PitchFit, RetuningToTheSameKeyKeepsAreaLengthAndPitch)
{
    StringModel m;
    m.tuneToKey(64);
    const double area = m.crossSectionArea;
    const double length = m.length;
    const double pitch = m.lowestFrequency;
    m.tuneToKey(64);
    expectRelative(m.crossSectionArea, area, 1e-8);
    expectRelative(m.length, length, 1e-8);
    expectRelative(m.lowestFrequency, pitch, 1e-8);
}

TEST(PitchFit, RefitAfterSetParametersStartsFromTheReferenceString)
{
    // What a note-on does after a parameter change: the area is rescaled from the plug-in's
    // value anew, never cumulatively.
    StringModel m;
    m.tuneToKey(72);
    const double area = m.crossSectionArea;
    const double length = m.length;
    for (int i = 0; i < 3; ++i) {
        StringValues().applyTo(m);
        m.tuneToKey(72);
    }
    expectRelative(m.crossSectionArea, area, 1e-8);
    expectRelative(m.length, length, 1e-8);
}

// With d3 = 0.01 the stiffness term a of the fit is negative, and no length reaches 1 kHz.
class FailedFit : public testing::Test
{
protected:
    void SetUp() override
    {
        StringValues values;
        values.dependentDamping = 0.01;
        values.applyTo(m);
        ASSERT_EQ(m.recompute(), 0);
    }
    StringModel m;
};

TEST_F(FailedFit, PrintsOneLinePerCallKeepsLengthAndRescalesArea)
{
    const double pitch = m.lowestFrequency;
    double area = m.crossSectionArea;
    for (int call = 1; call <= 3; ++call) {
        SCOPED_TRACE(call);
        testing::internal::CaptureStderr();
        EXPECT_EQ(m.fitPitch(1046.5), -1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), failedFitLine);
        EXPECT_EQ(m.length, 0.65);
        if (call == 1)
            expectRelative(m.crossSectionArea, pitch * area / 1046.5, 1e-8);
        EXPECT_LT(m.crossSectionArea, area);
        area = m.crossSectionArea;
    }
}

TEST_F(FailedFit, TuneToKeyStillTakesTheKeyAndRebuildsTheMixedString)
{
    testing::internal::CaptureStderr();
    m.tuneToKey(84);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), failedFitLine);
    EXPECT_EQ(m.tunedKey, 84);
    EXPECT_EQ(m.length, 0.65);
    expectRelative(m.crossSectionArea, 1.2242049822e-7, 1e-8);
    // The thinner string at the old length sounds off its key...
    expectRelative(m.lowestFrequency, 490.3024674, 1e-9);
    EXPECT_EQ(m.modeCount, 3);

    // ...and that pitch means nothing for key 84: the next tuning aims at the key's own pitch
    // again, which these values still cannot reach...
    testing::internal::CaptureStderr();
    m.tuneToKey(84);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), failedFitLine);

    // ...while sound values put the string back on its key.
    StringValues().applyTo(m);
    testing::internal::CaptureStderr();
    m.tuneToKey(84);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    expectRelative(m.lowestFrequency, 247.02336205 * std::pow(2.0, 25.0 / 12.0), 1e-8);
    EXPECT_EQ(m.modeCount, 10);
}

TEST(PitchFit, AStringThatLostEveryModeIsRebuiltOnItsKeyBySoundValues)
{
    // A frequency-dependent damping ten thousand times the default's overdamps every mode
    // of key 60: the string loses them all, and its reported pitch with them.
    StringModel m;
    m.tuneToKey(60);
    const double onKey = m.lowestFrequency;
    StringValues damped;
    damped.dependentDamping = 0.5;
    damped.applyTo(m);
    testing::internal::CaptureStderr();
    m.tuneToKey(60);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(m.modeCount, 0);

    StringValues().applyTo(m);
    testing::internal::CaptureStderr();
    m.tuneToKey(60);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(m.modeCount, 10);
    expectRelative(m.lowestFrequency, onKey, 1e-8);
    for (int i = 0; i < m.modeCount; ++i) {
        EXPECT_EQ(m.stateCurrent[i], 0.0) << i; // back at rest
        EXPECT_EQ(m.statePrevious[i], 0.0) << i;
    }
}

TEST(PitchFit, ZeroLeadingCoefficientFails)
{
    // No stiffness, no frequency-dependent damping: a = 0 and the root is no number.
    StringModel m;
    StringValues values;
    values.youngsModulus = 0.0;
    values.dependentDamping = 0.0;
    values.applyTo(m);
    m.recompute();
    testing::internal::CaptureStderr();
    EXPECT_EQ(m.fitPitch(300.0), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), failedFitLine);
    EXPECT_EQ(m.length, 0.65);
}

} // namespace
