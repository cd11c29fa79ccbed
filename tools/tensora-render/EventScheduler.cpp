#include "tools/tensora-render/EventScheduler.h"

#include <algorithm>
#include <cstring>
#include <new>

EventScheduler::EventScheduler(const std::vector<TimelineEvent>& events, int blockSize)
    : timeline_(events), blockSize_(blockSize)
{
    // The busiest block decides the size of the event list, so that no block allocates.
    std::size_t inBlock = 0;
    std::int64_t block = -1;
    for (const TimelineEvent& event : timeline_) {
        if (event.kind != TimelineEvent::MIDI) {
            continue;
        }
        const std::int64_t eventBlock = event.frame / blockSize_;
        inBlock = eventBlock == block ? inBlock + 1 : 1;
        block = eventBlock;
        capacity_ = std::max(capacity_, inBlock);
    }
    midi_ = std::make_unique<VstMidiEvent[]>(std::max<std::size_t>(capacity_, 1));
    // VstEvents ends in an array of numEvents pointers, however many the declaration shows.
    const std::size_t bytes = offsetof(VstEvents, events) + std::max<std::size_t>(capacity_, 2) * sizeof(VstEvent*);
    listStorage_ = std::make_unique<std::byte[]>(bytes);
    list_ = new (listStorage_.get()) VstEvents{};
}

void EventScheduler::nextBlock(std::vector<TimelineEvent>& actions)
{
    actions.clear();
    blockStart_ = nextBlockStart_;
    nextBlockStart_ += blockSize_;
    VstEvent** slots = reinterpret_cast<VstEvent**>(listStorage_.get() + offsetof(VstEvents, events));
    std::int32_t count = 0;
    for (; next_ < timeline_.size() && timeline_[next_].frame < nextBlockStart_; ++next_) {
        const TimelineEvent& event = timeline_[next_];
        if (event.kind != TimelineEvent::MIDI) {
            actions.push_back(event);
            continue;
        }
        VstMidiEvent& midi = midi_[static_cast<std::size_t>(count)];
        std::memset(&midi, 0, sizeof midi);
        midi.type = kVstMidiType;
        midi.byteSize = sizeof(VstMidiEvent);
        // Events before the block (a timeline that starts late) are due at its first frame.
        midi.deltaFrames = static_cast<VstInt32>(std::max<std::int64_t>(event.frame - blockStart_, 0));
        for (int i = 0; i < 3; ++i) {
            midi.midiData[i] = static_cast<char>(event.midi[i]);
        }
        slots[count++] = reinterpret_cast<VstEvent*>(&midi);
    }
    list_->numEvents = count;
    list_->reserved = 0;
}
