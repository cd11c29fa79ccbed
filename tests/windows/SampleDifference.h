// How far one rendering lies from another: the largest difference between two sample
// sequences, where it is, and the peak of the reference it is measured against.
#pragma once

#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

struct SampleDifference
{
    bool sameLength = false;
    std::size_t differing = 0; // samples whose values are not equal
    double largest = 0.0;      // infinite where one side is not a number
    std::size_t where = 0;     // index of the first sample with the largest difference
    double peak = 0.0;         // largest magnitude in the reference
};

inline SampleDifference measureDifference(const std::vector<float>& reference, const std::vector<float>& other)
{
    SampleDifference d;
    d.sameLength = reference.size() == other.size();
    for (float r : reference) {
        d.peak = std::fmax(d.peak, std::fabs(static_cast<double>(r)));
    }
    if (!d.sameLength) {
        return d;
    }
    for (std::size_t i = 0; i < reference.size(); ++i) {
        double difference = std::fabs(static_cast<double>(reference[i]) - static_cast<double>(other[i]));
        if (std::isnan(difference)) {
            difference = std::numeric_limits<double>::infinity();
        }
        if (difference > 0.0) {
            d.differing = d.differing + 1;
        }
        if (difference > d.largest) {
            d.largest = difference;
            d.where = i;
        }
    }
    return d;
}

// The two renderings agree: same length, something to hear, and no sample further apart
// than tolerance (in units of full scale, 1.0).
inline bool withinTolerance(const SampleDifference& d, double tolerance)
{
    return d.sameLength && d.peak > 0.0 && d.largest <= tolerance;
}
