/*
 * Checks the excitation windows built for the four types, from exact samples at lengths 1 and 2 to
 * the energy at lengths up to 999. Many tests go through build, which fills a fresh object and
 * copies the samples out; the later ones keep one object and build again, to see what a rebuild
 * replaces and what memory it keeps. The length is a field that must be set before each build, and
 * the build may change it, so the tests read it back afterwards.
 */
#include <ostream>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "model/ExcitationWindow.h"

namespace {

// The samples are copied out because the window dies with the local object. The vector's size is
// the length after the build, so a shortened window shows up as a size mismatch. The length must
// not be negative: the build leaves it as it is, and the copied range would end before its start.
std::vector<double> build(std::int32_t type, std::int32_t length, std::int32_t* builtType = nullptr)
{
    ExcitationWindow w;
    w.excitationLength = length;
    w.buildExcitationWindow(type);
    if (builtType != nullptr)
        *builtType = w.excitationFunction;
    return std::vector<double>(w.excitationWindow.get(), w.excitationWindow.get() + w.excitationLength);
}

// Sums the squared samples. Four samples of 0.5 give 4 * 0.25 = 1, the unit energy the shapes are
// scaled to.
double energy(const std::vector<double>& w)
{
    double e = 0.0;
    for (double v : w)
        e += v * v;
    return e;
}

struct ShortCase
{
    std::int32_t type;
    std::int32_t length;
    std::vector<double> samples;
};

// GoogleTest finds this by argument-dependent lookup and uses it to name the parameter in its
// messages.
inline void PrintTo(const ShortCase& c, std::ostream* os)
{
    *os << "type " << c.type << ", length " << c.length;
}

class ShortWindow : public testing::TestWithParam<ShortCase>
{
};

TEST_P(ShortWindow, HasTheExpectedSamples)
{
    const ShortCase& c = GetParam();
    const std::vector<double> w = build(c.type, c.length);
    // A fatal check, because the loop below indexes both vectors by the size of one.
    ASSERT_EQ(w.size(), c.samples.size());
    for (std::size_t i = 0; i < w.size(); ++i)
        EXPECT_NEAR(w[i], c.samples[i], 1e-15) << "sample " << i;
}

INSTANTIATE_TEST_SUITE_P(
    OneAndTwoSamples, ShortWindow,
    testing::Values(ShortCase{IMPULSE, 1, {1.0}}, ShortCase{RECT, 1, {1.0}},
                    // a single sine-squared sample is sin(0)^2: a silent strike
                    ShortCase{SIN2, 1, {0.0}},
                    // sin(-pi) / -pi is tiny but positive; the scaling makes it 1
                    ShortCase{SINC, 1, {1.0}}, ShortCase{IMPULSE, 2, {1.0, 0.0}},
                    ShortCase{RECT, 2, {std::sqrt(0.5), std::sqrt(0.5)}},
                    ShortCase{SIN2, 2, {0.0, std::sqrt(4.0 / 3.0)}}, ShortCase{SINC, 2, {0.0, 1.0}}));

TEST(ExcitationWindow, UnitEnergyForEveryShapeAndLength)
{
    for (std::int32_t type : {IMPULSE, RECT, SIN2, SINC}) {
        for (std::int32_t length : {1, 2, 3, 4, 10, 11, 64, 999}) {
            SCOPED_TRACE(testing::Message() << "type " << type << ", length " << length);
            const std::vector<double> w = build(type, length);
            ASSERT_EQ(w.size(), static_cast<std::size_t>(length));
            // The sine-squared scale takes the mean of sin^4 as 3/8, which evenly spaced samples
            // give exactly from length 3 on. At length 2 the fourth powers are 0 and 1; their sum
            // 1 is 4/3 of the assumed 0.75. At length 1 the one sample is 0.
            double expected = 1.0;
            if (type == SIN2 && length == 1)
                expected = 0.0;
            if (type == SIN2 && length == 2)
                expected = 4.0 / 3.0;
            EXPECT_NEAR(energy(w), expected, 1e-12);
        }
    }
}

TEST(ExcitationWindow, TenSampleShapes)
{
    const std::vector<double> rect = build(RECT, 10);
    for (double v : rect)
        EXPECT_NEAR(v, 0.31622776601683794, 1e-16);

    const std::vector<double> sin2 = build(SIN2, 10);
    EXPECT_EQ(sin2[0], 0.0);
    // The unscaled peak is sin(pi / 2)^2 = 1, so the middle sample equals the scale itself, sqrt(8
    // / (3 * 10)).
    EXPECT_NEAR(sin2[5], std::sqrt(8.0 / 30.0), 1e-16);
    EXPECT_NEAR(sin2[5], 0.516398, 1e-6);
    // Samples 5 - j and 5 + j mirror each other. Sample 0 has no partner, since index 10 is
    // outside the window, so j stops at 4.
    for (int j = 1; j < 5; ++j) {
        EXPECT_NEAR(sin2[5 - j], sin2[5 + j], 1e-15) << j;
        EXPECT_LT(sin2[5 + j], sin2[5 + j - 1]) << j;
    }

    // The raw peak is exactly 1 at i = 5 (x = 0) and the raw value at i = 0 is sin(-pi) / -pi.
    const std::vector<double> sinc = build(SINC, 10);
    EXPECT_NEAR(sinc[0], 0.0, 1e-16);
    for (int i = 1; i < 10; ++i) {
        const double x = i / 10.0 * 2.0 * 3.141592653589793 - 3.141592653589793;
        // x is 0 at i = 5, where sin(x) / x would be 0 / 0. Dividing by the peak sample cancels
        // the energy scaling, so the shape is compared alone.
        const double raw = i == 5 ? 1.0 : std::sin(x) / x;
        EXPECT_NEAR(sinc[i] / sinc[5], raw, 1e-15) << i;
    }
    for (int j = 1; j < 5; ++j)
        EXPECT_NEAR(sinc[5 - j], sinc[5 + j], 1e-15) << j;
}

TEST(ExcitationWindow, StoresTheTypeItBuilt)
{
    struct Case
    {
        std::int32_t asked;
        std::int32_t built;
    };
    // The last three types lie outside the four known ones; they must build an impulse and also
    // store IMPULSE instead of the number asked for.
    for (const Case c : {Case{IMPULSE, IMPULSE}, Case{RECT, RECT}, Case{SIN2, SIN2}, Case{SINC, SINC},
                         Case{4, IMPULSE}, Case{-1, IMPULSE}, Case{1000, IMPULSE}}) {
        SCOPED_TRACE(c.asked);
        // Starts at a value no case expects, so a result that was not written back fails the
        // check.
        std::int32_t built = -5;
        const std::vector<double> w = build(c.asked, 10, &built);
        EXPECT_EQ(built, c.built);
        if (c.built == IMPULSE) {
            EXPECT_EQ(w, std::vector<double>({1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
        }
    }
}

TEST(ExcitationWindow, RebuildReplacesTheWholeWindow)
{
    ExcitationWindow w;
    w.excitationLength = 10;
    w.buildExcitationWindow(RECT);
    // Samples 1 and 2 still hold the rectangle's 0.316 here, so the zeros below prove that the
    // impulse overwrites them.
    w.excitationLength = 3;
    w.buildExcitationWindow(IMPULSE);
    EXPECT_EQ(w.excitationFunction, IMPULSE);
    EXPECT_EQ(w.excitationWindow[0], 1.0);
    EXPECT_EQ(w.excitationWindow[1], 0.0);
    EXPECT_EQ(w.excitationWindow[2], 0.0);
}

TEST(ExcitationWindow, LengthBelowOneBuildsNoSamples)
{
    for (std::int32_t length : {0, -4}) {
        ExcitationWindow w;
        // A valid window is built first, so the bad length meets an object that already holds
        // samples.
        w.excitationLength = 5;
        w.buildExcitationWindow(SIN2);
        w.excitationLength = length;
        w.buildExcitationWindow(SIN2);
        EXPECT_EQ(w.excitationLength, length); // no sample is promised
        EXPECT_EQ(w.excitationFunction, SIN2);
    }
}

TEST(ExcitationWindow, RebuildsInTheRoomOfTheLongestWindow)
{
    ExcitationWindow w;
    w.excitationLength = 3;
    w.buildExcitationWindow(RECT);
    // The address is taken after a window of only 3 samples. That it still holds at 999 shows the
    // first build already made room for the longest window.
    const double* room = w.excitationWindow.get();
    for (std::int32_t length : {999, 1, 500}) {
        w.excitationLength = length;
        w.buildExcitationWindow(SINC);
        EXPECT_EQ(w.excitationWindow.get(), room);
        EXPECT_EQ(w.excitationLength, length);
    }
    // Longer than the room: the longest window.
    w.excitationLength = 5000;
    w.buildExcitationWindow(RECT);
    EXPECT_EQ(w.excitationLength, kMaxExcitationLength);
    // Index 998 is the last sample. Its value shows that the scaling uses the shortened length
    // 999, not the 5000 asked for.
    EXPECT_EQ(w.excitationWindow[998], std::sqrt(1.0 / 999));
}

} // namespace
