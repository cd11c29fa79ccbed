// Cuts a timeline into host blocks of a fixed size: for each block, the program and parameter
// changes to make before it and the MIDI events of the block, each with its exact offset
// (deltaFrames) from the block's first frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/vst/VstAbi.h"
#include "tools/tensora-render/Timeline.h"

class EventScheduler
{
public:
    EventScheduler(const std::vector<TimelineEvent>& events, int blockSize);

    // Moves to the next block. Fills actions with the block's program and parameter changes,
    // in timeline order, and makes events() hold the block's MIDI events.
    void nextBlock(std::vector<TimelineEvent>& actions);

    std::int64_t blockStart() const { return blockStart_; }
    VstEvents* events() { return list_; }
    // Nothing of the timeline is left to deliver.
    bool finished() const { return next_ == timeline_.size(); }

private:
    const std::vector<TimelineEvent>& timeline_;
    const int blockSize_;
    std::size_t next_ = 0;
    std::int64_t blockStart_ = 0;
    std::int64_t nextBlockStart_ = 0;
    std::size_t capacity_ = 0;
    std::unique_ptr<VstMidiEvent[]> midi_;
    std::unique_ptr<std::byte[]> listStorage_;
    VstEvents* list_ = nullptr;
};
