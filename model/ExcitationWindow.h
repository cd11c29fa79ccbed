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
// The window's length is counted in samples at the rate the instrument was first made for;
// at any other rate it lasts as long in time.
constexpr double kExcitationReferenceRate = 44100.0;
constexpr double kHighestSampleRate = 384000.0;
// The samples of the longest window at the highest rate: 999 x 384000 / 44100, rounded.
constexpr std::int32_t kMaxExcitationFrames = 8699;

struct ExcitationWindow
{
    std::unique_ptr<double[]> excitationWindow; // room for kMaxExcitationFrames samples
    std::int32_t excitationLength = 10;         // samples the window holds
    std::int32_t excitationFunction = IMPULSE;

    // Makes the room for the longest window at the highest rate, once; false when it cannot
    // be had.
    bool reserve();
    // Rebuilds the samples for the present excitationLength (1 to kMaxExcitationLength; a
    // longer one is shortened to it) and the given type, in the room reserve made (reserving
    // it first if needed); any type outside 0..3 builds the impulse. excitationFunction
    // becomes the type actually built. A length below 1 builds no samples; without room the
    // window is left with excitationLength 0, so that it never promises samples it does not
    // hold.
    void buildExcitationWindow(std::int32_t type);
    // The window of `length` samples at 44.1 kHz played at sampleRate: it lasts as long, has
    // the same shape, and is scaled so that its samples add up to what those of the 44.1 kHz
    // window do, which keeps the strike's spectrum (a resonator's response to one sample does
    // not depend on the rate). excitationLength becomes length x sampleRate / 44100, rounded
    // (at least 1, at most kMaxExcitationFrames); at 44.1 kHz this is buildExcitationWindow.
    void buildExcitationWindow(std::int32_t type, std::int32_t length, double sampleRate);
    // The samples a window of `length` samples at 44.1 kHz takes at sampleRate.
    static std::int32_t framesAt(std::int32_t length, double sampleRate);

private:
    void fill(std::int32_t type, std::int32_t longest);
};
