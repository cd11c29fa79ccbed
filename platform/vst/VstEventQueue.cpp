/*
 * Collects short MIDI messages in a fixed array and passes them to the plug-in as one list. push
 * fills a slot of midi and points the same slot of events at it; the flush methods send the list
 * and lower numEvents. allocate must have succeeded, and attach must have set the plug-in, before
 * events are pushed and sent.
 */
#include "platform/vst/VstEventQueue.h"

#include <limits>
#include <new>

namespace {

constexpr std::uint32_t kLongestDelta = static_cast<std::uint32_t>(std::numeric_limits<VstInt32>::max());

} // namespace

bool VstEventQueue::allocate()
{
    list.reset(new (std::nothrow) VstEventsWithRoom<kCapacity>);
    midi.reset(new (std::nothrow) VstMidiEvent[kCapacity]());
    return list && midi;
}

void VstEventQueue::push(const std::uint8_t* bytes, std::uint32_t size, std::uint32_t deltaFrames)
{
    // Sending a full list first keeps the slot index below kCapacity.
    if (list->numEvents == kCapacity) {
        flush();
    }
    VstMidiEvent& event = midi[list->numEvents];
    event = VstMidiEvent{};
    event.type = kVstMidiType;
    event.byteSize = sizeof(VstMidiEvent);
    event.deltaFrames = static_cast<VstInt32>(deltaFrames > kLongestDelta ? kLongestDelta : deltaFrames);
    for (std::uint32_t i = 0; i < size && i < 3; ++i) {
        event.midiData[i] = static_cast<char>(bytes[i]);
    }
    list->events[list->numEvents] = reinterpret_cast<VstEvent*>(&event);
    ++list->numEvents;
}

void VstEventQueue::flush()
{
    if (list->numEvents == 0) {
        return;
    }
    effect->dispatcher(effect, effProcessEvents, 0, 0, list->list(), 0.0f);
    list->numEvents = 0;
}

void VstEventQueue::flushBefore(std::uint32_t end)
{
    VstInt32 sent = 0;
    // Stops at the first event at or after end, so events have to be pushed in frame order.
    while (sent < list->numEvents && static_cast<std::uint32_t>(midi[sent].deltaFrames) < end) {
        ++sent;
    }
    const VstInt32 queued = list->numEvents;
    if (sent > 0) {
        // Shortened for the call so that the plug-in sees only the early events.
        list->numEvents = sent;
        effect->dispatcher(effect, effProcessEvents, 0, 0, list->list(), 0.0f);
    }
    for (VstInt32 i = sent; i < queued; ++i) {
        // With end 64, an event at frame 70 moves to the front as frame 6.
        midi[i - sent] = midi[i];
        midi[i - sent].deltaFrames -= static_cast<VstInt32>(end);
        list->events[i - sent] = reinterpret_cast<VstEvent*>(&midi[i - sent]);
    }
    list->numEvents = queued - sent;
}
