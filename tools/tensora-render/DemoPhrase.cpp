#include "tools/tensora-render/DemoPhrase.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr int kBeatsPerMinute = 112;
constexpr int kStepsPerBeat = 4; // positions are in sixteenth notes
constexpr int kBeat = kStepsPerBeat;
constexpr int kBar = 4 * kBeat;
// The instrument's parameters, normalised: volume maps 0..1 to 0.001..10 logarithmically, the
// release time 0..1 to 0.1..2 s.
constexpr int kVolume = 14;
constexpr int kReleaseTime = 15;

struct Note
{
    int start;  // sixteenths from the section's start
    int length; // sixteenths
    int key;
    int velocity;
};

struct Setting
{
    int index;
    float value;
};

struct Section
{
    int program;
    std::vector<Setting> settings; // made right after the program switch
    std::vector<Note> notes;
    int length; // sixteenths, with room for the last notes' release
};

Section nylonString()
{
    // A minor, F, C, G, picked in eighths, each note ringing for a beat; then A minor, let ring.
    // The preset is much quieter than the bass: volume 4.0 (+12 dB) brings it level with it.
    Section section{0, {{kVolume, 0.9005f}}, {}, 3 * kBar + 2 * kBeat};
    static const int kChords[4][4] = {{45, 52, 57, 60}, {41, 48, 53, 57}, {48, 55, 60, 64}, {43, 50, 55, 59}};
    for (int chord = 0; chord < 4; ++chord) {
        for (int i = 0; i < 4; ++i) {
            section.notes.push_back({chord * 2 * kBeat + i * 2, kBeat, kChords[chord][i], i == 0 ? 104 : 86});
        }
    }
    for (int key : {45, 57, 60, 64}) {
        section.notes.push_back({2 * kBar, kBar, key, 100});
    }
    return section;
}

Section piano()
{
    // Three-note chords, half a bar each, under a melody in quarter notes: four voices at most.
    // Volume 0.0316 (+10 dB over the preset) leaves the attacks of the melody below full scale.
    Section section{1, {{kVolume, 0.375f}}, {}, 3 * kBar + 2 * kBeat};
    static const int kChords[4][3] = {{48, 52, 55}, {45, 48, 52}, {41, 45, 48}, {43, 47, 50}};
    static const int kMelody[8] = {72, 74, 76, 79, 77, 76, 74, 71};
    for (int chord = 0; chord < 4; ++chord) {
        for (int key : kChords[chord]) {
            section.notes.push_back({chord * 2 * kBeat, 2 * kBeat, key, 80});
        }
    }
    for (int beat = 0; beat < 8; ++beat) {
        section.notes.push_back({beat * kBeat, kBeat, kMelody[beat], beat % 2 == 0 ? 108 : 96});
    }
    for (int key : {48, 52, 55, 72}) {
        section.notes.push_back({2 * kBar, kBar, key, 96});
    }
    return section;
}

Section bass()
{
    // Low strings with the longest release time, so that the last notes ring out.
    Section section{2, {{kReleaseTime, 1.0f}}, {}, 3 * kBar};
    section.notes = {
        {0, 2 * kBeat, 28, 120},     {2 * kBeat, kBeat, 31, 100}, {3 * kBeat, kBeat, 33, 104},
        {kBar, 2 * kBeat, 38, 116},  {kBar + 2 * kBeat, kBeat, 36, 100}, {kBar + 3 * kBeat, kBeat, 35, 100},
        {2 * kBar, kBar, 28, 124},   {2 * kBar, kBar, 40, 100},
    };
    return section;
}

TimelineEvent midiEvent(std::int64_t frame, int status, int key, int velocity)
{
    TimelineEvent event;
    event.frame = frame;
    event.kind = TimelineEvent::MIDI;
    event.midi[0] = static_cast<std::uint8_t>(status);
    event.midi[1] = static_cast<std::uint8_t>(key);
    event.midi[2] = static_cast<std::uint8_t>(velocity);
    return event;
}

} // namespace

Timeline demoPhrase(int sampleRate)
{
    auto frameAt = [sampleRate](std::int64_t step) {
        const std::int64_t numerator = step * 60 * sampleRate;
        const std::int64_t denominator = std::int64_t{kBeatsPerMinute} * kStepsPerBeat;
        return (numerator * 2 + denominator) / (denominator * 2);
    };
    Timeline timeline;
    std::int64_t sectionStart = 0;
    for (const Section& section : {nylonString(), piano(), bass()}) {
        const std::int64_t start = frameAt(sectionStart);
        TimelineEvent change;
        change.frame = start;
        change.kind = TimelineEvent::PROGRAM;
        change.index = section.program;
        timeline.events.push_back(change);
        for (const Setting& setting : section.settings) {
            TimelineEvent event;
            event.frame = start;
            event.kind = TimelineEvent::PARAMETER;
            event.index = setting.index;
            event.value = setting.value;
            timeline.events.push_back(event);
        }
        for (const Note& note : section.notes) {
            timeline.events.push_back(midiEvent(frameAt(sectionStart + note.start), 0x90, note.key, note.velocity));
            timeline.events.push_back(
                midiEvent(frameAt(sectionStart + note.start + note.length), 0x80, note.key, 64));
        }
        sectionStart += section.length;
    }
    // At one frame: the program switch, its settings, then note-offs before note-ons, so that
    // a key struck again on the beat is not cut off by its own earlier note.
    auto rank = [](const TimelineEvent& event) {
        if (event.kind != TimelineEvent::MIDI) {
            return event.kind == TimelineEvent::PROGRAM ? 0 : 1;
        }
        return (event.midi[0] & 0xF0) == 0x80 ? 2 : 3;
    };
    std::stable_sort(timeline.events.begin(), timeline.events.end(),
                     [&](const TimelineEvent& a, const TimelineEvent& b) {
                         return a.frame != b.frame ? a.frame < b.frame : rank(a) < rank(b);
                     });
    timeline.endFrame = timeline.events.back().frame;
    return timeline;
}
