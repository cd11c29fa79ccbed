#include "tools/tensora-render/TempoMap.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/tools/SmfBytes.h"
#include "tools/tensora-render/Timeline.h"

namespace {

MidiFile parse(const Bytes& bytes)
{
    MidiFile file;
    std::string error;
    EXPECT_TRUE(parseMidiFile(bytes.data(), bytes.size(), file, error)) << error;
    return file;
}

struct TickCase
{
    std::uint64_t tick;
    int sampleRate;
    std::int64_t frame;
};

TEST(TempoMap, CountsTicksAt120BeatsPerMinuteUntilTheFirstTempoEvent)
{
    const TempoMap map(parse(header(0, 1, 480) + track(endOfTrack())));
    for (const TickCase& c : {TickCase{0, 44100, 0}, TickCase{480, 44100, 22050}, TickCase{480, 48000, 24000},
                              TickCase{1, 44100, 46}, TickCase{480 * 7200, 44100, 158760000}}) {
        EXPECT_EQ(map.frameAt(c.tick, c.sampleRate), c.frame) << "tick " << c.tick << " at " << c.sampleRate;
    }
    EXPECT_DOUBLE_EQ(map.secondsAt(480), 0.5);
}

TEST(TempoMap, ATempoChangeMovesOnlyTheTicksAfterIt)
{
    // 120 bpm for two beats, then 240 bpm; the change sits in the second track of a format 1 file.
    const Bytes conductor = endOfTrack();
    const Bytes notes = tempo(960, 250000) + at(0, {0x90, 60, 1}) + endOfTrack(480);
    const TempoMap map(parse(header(1, 2, 480) + track(conductor) + track(notes)));
    for (const TickCase& c : {TickCase{480, 44100, 22050}, TickCase{960, 44100, 44100},
                              TickCase{1200, 44100, 49613}, // 1.125 s: 49612.5 rounds up
                              TickCase{1440, 44100, 55125}, TickCase{1440, 48000, 60000}}) {
        EXPECT_EQ(map.frameAt(c.tick, c.sampleRate), c.frame) << "tick " << c.tick << " at " << c.sampleRate;
    }
    EXPECT_DOUBLE_EQ(map.secondsAt(1440), 1.25);
}

TEST(TempoMap, TheLastOfSeveralTempoEventsOnOneTickWins)
{
    const Bytes body = tempo(0, 1000000) + tempo(0, 250000) + tempo(96, 2000000) + tempo(0, 500000) + endOfTrack();
    const TempoMap map(parse(header(0, 1, 96) + track(body)));
    EXPECT_DOUBLE_EQ(map.secondsAt(96), 0.25);
    EXPECT_DOUBLE_EQ(map.secondsAt(192), 0.75);
}

TEST(TempoMap, SmpteTicksAreFixedFractionsOfASecondWhateverTheTempo)
{
    const Bytes body = tempo(0, 250000) + endOfTrack();
    const TempoMap map25(parse(header(0, 1, smpte(25, 40)) + track(body))); // 1000 ticks a second
    EXPECT_EQ(map25.frameAt(1500, 44100), 66150);
    EXPECT_EQ(map25.frameAt(1, 48000), 48);
    const TempoMap map24(parse(header(0, 1, smpte(24, 1)) + track(body)));
    EXPECT_EQ(map24.frameAt(24, 44100), 44100);
    // 29 means 29.97 frames a second (30000 / 1001).
    const TempoMap map2997(parse(header(0, 1, smpte(29, 4)) + track(body)));
    EXPECT_EQ(map2997.frameAt(120000, 44100), 1001 * 44100);
    EXPECT_EQ(map2997.frameAt(120, 48000), 48048);
    EXPECT_DOUBLE_EQ(map2997.secondsAt(120000), 1001.0);
}

TEST(Timeline, NotesLandOnTheirFramesAndTheEndIsTheLatestTrackEnd)
{
    const Bytes first = tempo(0, 1000000) + at(96, {0x90, 60, 100}) + at(96, {0x80, 60, 0}) + endOfTrack(0);
    const Bytes second = at(48, {0x91, 64, 90}) + endOfTrack(432); // tick 480, 5 s: the latest end
    const Timeline timeline = timelineFromMidiFile(parse(header(1, 2, 96) + track(first) + track(second)), 44100);
    ASSERT_EQ(timeline.events.size(), 3u);
    EXPECT_EQ(timeline.events[0].frame, 22050);
    EXPECT_EQ(timeline.events[0].midi[0], 0x91);
    EXPECT_EQ(timeline.events[1].frame, 44100);
    EXPECT_EQ(timeline.events[2].frame, 88200);
    EXPECT_EQ(timeline.events[2].midi[0], 0x80);
    EXPECT_EQ(timeline.endFrame, 5 * 44100);
}

TEST(Timeline, Format0AndFormat1OfTheSameSongGiveTheSameEvents)
{
    // The same song: a tempo change, a melody on channel 1 and a bass on channel 2.
    const Bytes format0 =
        header(0, 1, 192) +
        track(tempo(0, 600000) + at(0, {0x90, 72, 90}) + at(0, {0x91, 36, 100}) + at(96, {0x80, 72, 0}) +
              at(0, {0x90, 74, 90}) + tempo(96, 300000) + at(0, {0x80, 74, 0}) + at(0, {0x90, 76, 90}) +
              at(0, {0x81, 36, 0}) + at(0, {0x91, 43, 100}) + at(192, {0x90, 76, 0}) + at(0, {0x91, 43, 0}) +
              endOfTrack(0));
    const Bytes format1 =
        header(1, 3, 192) + track(tempo(0, 600000) + tempo(192, 300000) + endOfTrack()) +
        track(at(0, {0x90, 72, 90}) + at(96, {0x80, 72, 0}) + at(0, {0x90, 74, 90}) + at(96, {0x80, 74, 0}) +
              at(0, {0x90, 76, 90}) + at(192, {76, 0}) + endOfTrack()) +
        track(at(0, {0x91, 36, 100}) + at(192, {0x81, 36, 0}) + at(0, {0x91, 43, 100}) + at(192, {43, 0}) +
              endOfTrack());
    for (int rate : {44100, 48000}) {
        const Timeline a = timelineFromMidiFile(parse(format0), rate);
        const Timeline b = timelineFromMidiFile(parse(format1), rate);
        ASSERT_EQ(a.events.size(), 10u);
        ASSERT_EQ(a.events.size(), b.events.size());
        for (std::size_t i = 0; i < a.events.size(); ++i) {
            EXPECT_EQ(a.events[i].frame, b.events[i].frame) << "event " << i;
            EXPECT_EQ(Bytes(a.events[i].midi, a.events[i].midi + 3), Bytes(b.events[i].midi, b.events[i].midi + 3))
                << "event " << i;
        }
        EXPECT_EQ(a.endFrame, b.endFrame);
        EXPECT_EQ(a.endFrame, rate * 9 / 10); // a beat of 0.6 s, then one of 0.3 s
    }
}

} // namespace
