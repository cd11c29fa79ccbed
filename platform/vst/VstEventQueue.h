// The MIDI of one block (or one piece of it) on its way to a VST 2.x plug-in, as a host
// queues it: VstMidiEvents at their frame, handed over with effProcessEvents before the
// processReplacing that plays them. A front end decides which messages to pass; the queue only
// carries them. Audio thread: nothing here allocates after allocate().
#pragma once

#include <cstdint>
#include <memory>

#include "platform/vst/VstAbi.h"

class VstEventQueue
{
public:
    // Events handed over per effProcessEvents call; more go out in several lists before the
    // piece's processReplacing, which the plug-in takes in order as one.
    static constexpr VstInt32 kCapacity = 512;

    // The room for the events; false when out of memory.
    bool allocate();
    // The plug-in the events go to.
    void attach(AEffect* plugin) { effect = plugin; }

    // Forgets what is queued, sending nothing.
    void clear() { list->numEvents = 0; }
    // A message of size bytes (at most 3 are kept) at deltaFrames into the current piece.
    void push(const std::uint8_t* bytes, std::uint32_t size, std::uint32_t deltaFrames);
    // Sends everything queued.
    void flush();
    // Sends the events that fall before frame `end` of the piece; the rest (those at `end`
    // itself, queued before a change at that frame) move on to the next piece, which starts
    // there.
    void flushBefore(std::uint32_t end);

private:
    AEffect* effect = nullptr;
    std::unique_ptr<VstEventsWithRoom<kCapacity>> list;
    std::unique_ptr<VstMidiEvent[]> midi;
};
