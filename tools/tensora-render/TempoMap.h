// Ticks to time. With a ticks-per-quarter division the tempo events (from any track) bend the
// time line, 120 beats per minute until the first; with an SMPTE division a tick is a fixed
// fraction of a second and tempo events do not count. Times are kept as exact fractions, so
// a tick lands on the same frame however long the song is.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/tensora-render/MidiFile.h"

class TempoMap
{
public:
    explicit TempoMap(const MidiFile& file);

    double secondsAt(std::uint64_t tick) const;
    // The frame nearest to the tick's time at sampleRate (halves round up).
    std::int64_t frameAt(std::uint64_t tick, int sampleRate) const;

private:
    using Wide = unsigned __int128;

    // The time of a tick is numeratorAt(tick) / denominator_ seconds.
    Wide numeratorAt(std::uint64_t tick) const;

    struct Segment
    {
        std::uint64_t tick;
        Wide numerator; // at the segment's first tick
        std::uint32_t ticksWeight; // numerator per tick: microseconds per quarter, or the SMPTE factor
    };
    std::vector<Segment> segments_;
    Wide denominator_ = 1;
};
