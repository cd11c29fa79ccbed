/*
 * Runs measureDifference and withinTolerance over small hand-made sample sequences. One table
 * drives a parameterised test of the verdict, the place and the count of differing samples. A
 * separate test covers what the table leaves out: the peak and the size of the largest difference.
 */
#include "tests/windows/SampleDifference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct DifferenceCase
{
    const char* name;
    std::vector<float> reference;
    std::vector<float> other;
    bool agrees; // at a tolerance of 1e-6
    // Stays 0 when nothing differs and when the lengths differ, since measureDifference then
    // returns before comparing.
    std::size_t where;
    std::size_t differing;
};

// GoogleTest finds this by argument type; without it a failure would show the struct's raw bytes.
void PrintTo(const DifferenceCase& c, std::ostream* os)
{
    *os << c.name;
}

class SampleDifferenceCases : public ::testing::TestWithParam<DifferenceCase>
{
};

TEST_P(SampleDifferenceCases, FindsTheLargestDifference)
{
    const DifferenceCase& c = GetParam();
    const SampleDifference d = measureDifference(c.reference, c.other);
    EXPECT_EQ(withinTolerance(d, 1e-6), c.agrees);
    EXPECT_EQ(d.where, c.where);
    EXPECT_EQ(d.differing, c.differing);
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
// Half minus this is 2^-25, about 3e-8: unequal, so counted, yet far within 1e-6.
const float kOneUlpBelowHalf = std::nextafter(0.5f, 0.0f);

INSTANTIATE_TEST_SUITE_P(
    Renderings, SampleDifferenceCases,
    ::testing::Values(DifferenceCase{"Identical", {0.0f, 0.5f, -0.25f}, {0.0f, 0.5f, -0.25f}, true, 0, 0},
                      DifferenceCase{"LastBit", {0.0f, 0.5f, -0.25f}, {0.0f, kOneUlpBelowHalf, -0.25f}, true, 1, 1},
                      DifferenceCase{"BeyondTolerance", {0.1f, 0.5f, 0.1f}, {0.1f, 0.5f, 0.1f + 1e-5f}, false, 2, 1},
                      DifferenceCase{"NotANumber", {0.5f, 0.25f}, {0.5f, kNaN}, false, 1, 1},
                      DifferenceCase{"Silence", {0.0f, 0.0f}, {0.0f, 0.0f}, false, 0, 0},
                      DifferenceCase{"Shorter", {0.5f, 0.25f}, {0.5f}, false, 0, 0}),
    [](const ::testing::TestParamInfo<DifferenceCase>& info) { return std::string(info.param.name); });

TEST(SampleDifference, MeasuresAgainstTheReferencePeak)
{
    const SampleDifference d = measureDifference({0.25f, -0.75f}, {0.25f, -0.5f});
    EXPECT_DOUBLE_EQ(d.peak, 0.75);
    EXPECT_DOUBLE_EQ(d.largest, 0.25);
    EXPECT_TRUE(std::isinf(measureDifference({0.5f}, {kNaN}).largest));
}

} // namespace
