// One vibration mode of a string.
#pragma once

#include <cstdint>

struct ModeRecord
{
    std::int32_t modeNumber = 0; // number of half-waves along the string, 1 or more
    double omega = 0.0;          // angular frequency, rad/s
    double sigma = 0.0;          // decay rate, 1/s (negative when damped)
    double weight = 0.0;         // amplitude for a unit force impulse at the excitation point
};
