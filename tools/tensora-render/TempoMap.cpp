#include "tools/tensora-render/TempoMap.h"

namespace {

constexpr std::uint32_t kDefaultMicrosPerQuarter = 500000; // 120 beats per minute

} // namespace

TempoMap::TempoMap(const MidiFile& file)
{
    const MidiDivision& division = file.division;
    if (division.ticksPerQuarter <= 0) {
        // 29 stands for 29.97 frames per second: 30000 / 1001.
        if (division.smpteFramesPerSecond == 29) {
            denominator_ = Wide{30000} * static_cast<unsigned>(division.ticksPerFrame);
            segments_.push_back({0, 0, 1001});
        } else {
            denominator_ = Wide{static_cast<unsigned>(division.smpteFramesPerSecond)} *
                           static_cast<unsigned>(division.ticksPerFrame);
            segments_.push_back({0, 0, 1});
        }
        return;
    }
    denominator_ = Wide{static_cast<unsigned>(division.ticksPerQuarter)} * 1000000u;
    segments_.push_back({0, 0, kDefaultMicrosPerQuarter});
    for (const MidiFileEvent& event : file.events) {
        if (event.kind != MidiFileEvent::TEMPO) {
            continue;
        }
        if (event.tick == segments_.back().tick) {
            segments_.back().ticksWeight = event.microsPerQuarter; // the last of one tick wins
        } else {
            segments_.push_back({event.tick, numeratorAt(event.tick), event.microsPerQuarter});
        }
    }
}

TempoMap::Wide TempoMap::numeratorAt(std::uint64_t tick) const
{
    // The last segment that starts at or before the tick.
    std::size_t low = 0;
    std::size_t high = segments_.size();
    while (high - low > 1) {
        const std::size_t middle = (low + high) / 2;
        if (segments_[middle].tick <= tick) {
            low = middle;
        } else {
            high = middle;
        }
    }
    const Segment& segment = segments_[low];
    return segment.numerator + Wide{tick - segment.tick} * segment.ticksWeight;
}

double TempoMap::secondsAt(std::uint64_t tick) const
{
    return static_cast<double>(numeratorAt(tick)) / static_cast<double>(denominator_);
}

std::int64_t TempoMap::frameAt(std::uint64_t tick, int sampleRate) const
{
    const Wide scaled = numeratorAt(tick) * static_cast<unsigned>(sampleRate);
    return static_cast<std::int64_t>((scaled * 2 + denominator_) / (denominator_ * 2));
}
