#include <gtest/gtest.h>

#include <cstdint>

#include "control/ParameterMapping.h"

namespace {

struct CountCase
{
    double x;
    std::int32_t count; // the map truncated toward zero
};

// The counts truncate, so the last bit of the map decides the result: at x = 1 the written
// form gives 999.9999999999998, one bit short of 1000.
TEST(LogInterpolate, CountsTruncateToTheWrittenForm)
{
    EXPECT_EQ(logInterpolate(1.0, 1000.0, 1.0), 999.9999999999998);
    const CountCase cases[] = {{0.0, 1}, {0.5, 31}, {1.0, 999}, {1.0 / 3.0, 9}};
    for (const CountCase& c : cases) {
        EXPECT_EQ(static_cast<std::int32_t>(logInterpolate(1.0, 1000.0, c.x)), c.count) << "x = " << c.x;
    }
}

struct MapCase
{
    double lower;
    double upper;
    double x;
    double value;
};

TEST(LogInterpolate, HitsTheEndsAndTheGeometricMiddle)
{
    const MapCase cases[] = {
        {0.001, 10.0, 0.0, 0.001}, {0.001, 10.0, 0.75, 1.0}, {0.001, 10.0, 1.0, 10.0},
        {0.1, 2.0, 0.0, 0.1},      {0.1, 2.0, 1.0, 2.0},     {5.4e8, 5.4e10, 0.5, 5.4e9},
        // Outside 0..1 the map extrapolates beyond the ends.
        {0.001, 10.0, -0.25, 1e-4}, {0.001, 10.0, 1.25, 100.0},
    };
    for (const MapCase& c : cases) {
        EXPECT_NEAR(logInterpolate(c.lower, c.upper, c.x), c.value, c.value * 1e-12)
            << c.lower << " .. " << c.upper << " at " << c.x;
    }
}

TEST(LogPosition, InvertsTheMap)
{
    // Volume 1.0 reads back just below 0.75; release time 1 s as the float 0.7686218.
    EXPECT_EQ(logPosition(0.001, 10.0, 1.0), 0.7499999999999999);
    EXPECT_EQ(static_cast<float>(logPosition(0.1, 2.0, 1.0)), 0.7686218f);
    EXPECT_NEAR(logPosition(1.0, 1000.0, 10.0), 0.3333333, 1e-7);
    EXPECT_NEAR(logPosition(1.0, 1000.0, 30.0), 0.4923738, 1e-7);
    // Not clamped: values beyond the ends lie outside 0..1.
    EXPECT_NEAR(logPosition(0.001, 10.0, 100.0), 1.25, 1e-12);
    EXPECT_NEAR(logPosition(0.001, 10.0, 1e-4), -0.25, 1e-12);

    for (double x : {0.0, 0.1, 0.5, 0.9, 1.0}) {
        EXPECT_NEAR(logPosition(5e-6, 5e-4, logInterpolate(5e-6, 5e-4, x)), x, 1e-12);
    }
}

} // namespace
