// Bit-for-bit comparison of rendered blocks, reporting the first frame that differs.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

// Compares representations, not values: 0.0 and -0.0 differ, while a NaN equals one with the same
// bits.
inline std::uint32_t floatBits(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The lengths are checked first, so the loop can index both vectors. Two values that differ in
// their last bits may print alike in the message.
inline ::testing::AssertionResult sameSamples(const std::vector<float>& actual, const std::vector<float>& expected)
{
    if (actual.size() != expected.size()) {
        return ::testing::AssertionFailure() << "lengths differ: " << actual.size() << " vs " << expected.size();
    }
    for (std::size_t i = 0; i < actual.size(); ++i) {
        if (floatBits(actual[i]) != floatBits(expected[i])) {
            return ::testing::AssertionFailure() << "first difference at frame " << i << ": " << actual[i]
                                                 << " vs " << expected[i];
        }
    }
    return ::testing::AssertionSuccess();
}
