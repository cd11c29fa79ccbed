// Small helpers shared by the model tests.
#pragma once

#include <vector>

#include "model/StringModel.h"

// The default string's values with a few changed.
struct StringValues : StringPhysics
{
    int harmonicCount = 10;

    void applyTo(StringModel& m) const { m.setParameters(*this, harmonicCount); }
};

inline std::vector<int> modeNumbers(const StringModel& m)
{
    std::vector<int> numbers;
    for (int i = 0; i < m.modeCount; ++i)
        numbers.push_back(m.modes[i].modeNumber);
    return numbers;
}

inline std::vector<int> modeRange(int first, int last)
{
    std::vector<int> numbers;
    for (int mu = first; mu <= last; ++mu)
        numbers.push_back(mu);
    return numbers;
}
