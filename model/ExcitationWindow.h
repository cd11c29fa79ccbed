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
    std::unique_ptr<double[]> excitationWindow;
    std::int32_t excitationLength = 10;
    std::int32_t excitationFunction = IMPULSE;

    // Rebuilds the samples for the present excitationLength (at least 1) and the given
    // type; any type outside 0..3 builds the impulse. excitationFunction becomes the type
    // actually built. The new samples are complete before they replace the old ones. A length
    // below 1 builds no samples; if the samples cannot be allocated, the window is left empty
    // with excitationLength 0, so that it never promises samples it does not hold.
    void buildExcitationWindow(std::int32_t type);
};
