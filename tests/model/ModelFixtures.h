// Small helpers shared by the model tests.
#pragma once

#include <vector>

#include "model/StringModel.h"

// The default string's values with a few changed.
struct StringValues
{
    double youngsModulus = 5.4e9;
    double momentOfInertia = 1.71e-13;
    double crossSectionArea = 5.188e-7;
    double massDensity = 1140.0;
    double tension = 60.97;
    double independentDamping = 0.003;
    double dependentDamping = 5e-5;
    double length = 0.65;
    double excitationPoint = 0.33;
    double recordPoint = 0.33;
    int harmonicCount = 10;

    void applyTo(StringModel& m) const
    {
        m.setParameters(youngsModulus, momentOfInertia, crossSectionArea, massDensity, tension,
                        independentDamping, dependentDamping, length, excitationPoint, recordPoint,
                        harmonicCount);
    }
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
