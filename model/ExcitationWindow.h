// The signal with which a note strikes its string: a short window of unit energy that the
// rendering loop feeds into every resonator of the string, one sample per output frame.
#pragma once

#include <cstdint>
#include <memory>

enum ExcitationType : std::int32_t
{
    IMPULSE = 0,
    RECT = 1,
    SIN2 = 2,
    SINC = 3,
};

constexpr std::int32_t kMaxExcitationLength = 999;

struct ExcitationWindow
{
    std::unique_ptr<double[]> excitationWindow; // room for kMaxExcitationLength samples
    std::int32_t excitationLength = 10;
    std::int32_t excitationFunction = IMPULSE;

    // Makes the room for the longest window, once; false when it cannot be had.
    bool reserve();
    // Rebuilds the samples for the present excitationLength (1 to kMaxExcitationLength; a
    // longer one is shortened to it) and the given type, in the room reserve made (reserving
    // it first if needed); any type outside 0..3 builds the impulse. excitationFunction
    // becomes the type actually built. A length below 1 builds no samples; without room the
    // window is left with excitationLength 0, so that it never promises samples it does not
    // hold.
    void buildExcitationWindow(std::int32_t type);
};
