// A host that sends odd or faulty input gets the documented answers, never a crash, and the
// sound stays what the valid part of its input asks for.
#include <cmath>
#include <cstring>
#include <limits>

#include "tests/plugin/ScriptedPlay.h"

namespace {

constexpr int kFrames = 512;

// An event that is not MIDI but carries note-on bytes where a MIDI event has them.
VstEvent disguised(VstInt32 type)
{
    const VstMidiEvent midi = noteOn(60, 100);
    VstEvent event{};
    std::memcpy(&event, &midi, sizeof event);
    event.type = type;
    return event;
}

TEST_F(PluginTest, EventListsWithForeignOrMissingEntriesPlayOnlyTheirNotes)
{
    ReferenceSynth reference;
    EventList list;
    list.addNull();
    list.addRaw(disguised(kVstSysExType));
    list.addRaw(disguised(99));
    list.add(noteOn(64, 90));
    list.addNull();
    EXPECT_EQ(host.sendEvents(list), 1);
    reference.noteOn(64, 90);
    EXPECT_TRUE(sameSamples(host.processReplacing(kFrames).left, reference.render(kFrames)));

    EventList empty;
    EXPECT_EQ(host.sendEvents(empty), 1);
    EventList negative{noteOn(60, 100)};
    VstEvents* events = negative.events();
    events->numEvents = -3;
    EXPECT_EQ(host.dispatch(effProcessEvents, 0, 0, events), 1);
    EXPECT_EQ(host.dispatch(effProcessEvents, 0, 0, nullptr), 0);
    EXPECT_TRUE(playScript(host, reference, {play({}, 3)}, kFrames));
}

TEST_F(PluginTest, EmptyAndNegativeBlocksWriteNothingAndAdvanceNothing)
{
    ReferenceSynth reference;
    host.sendEvents({noteOn(60, 100)});
    reference.noteOn(60, 100);
    float left[16];
    float right[16];
    float* outputs[2] = {left, right};
    AEffect* e = host.effect();
    for (VstInt32 frames : {0, -1, -512, std::numeric_limits<VstInt32>::min()}) {
        std::fill(std::begin(left), std::end(left), 7.0f);
        std::fill(std::begin(right), std::end(right), 7.0f);
        e->processReplacing(e, nullptr, outputs, frames);
        e->process(e, nullptr, outputs, frames);
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(left[i], 7.0f) << frames;
            EXPECT_EQ(right[i], 7.0f) << frames;
        }
    }
    // The note still starts at the first frame of the first real block.
    EXPECT_TRUE(playScript(host, reference, {play({}, 2)}, kFrames));
}

TEST_F(PluginTest, MissingOutputBuffersAreSkippedWhileTimeGoesOn)
{
    ReferenceSynth reference;
    host.sendEvents({noteOn(60, 100), noteOn(55, 80)});
    reference.noteOn(60, 100);
    reference.noteOn(55, 80);
    AEffect* e = host.effect();

    e->processReplacing(e, nullptr, nullptr, kFrames);
    reference.render(kFrames);

    std::vector<float> right(kFrames, 9.0f);
    float* onlyRight[2] = {nullptr, right.data()};
    e->processReplacing(e, nullptr, onlyRight, kFrames);
    EXPECT_TRUE(sameSamples(right, reference.render(kFrames)));

    std::vector<float> left(kFrames, 9.0f);
    float* onlyLeft[2] = {left.data(), nullptr};
    e->process(e, nullptr, onlyLeft, kFrames);
    EXPECT_TRUE(sameSamples(left, reference.render(kFrames)));

    EXPECT_TRUE(playScript(host, reference, {play({noteOff(60)}, 2)}, kFrames));
}

TEST_F(PluginTest, OddSampleRatesAndBlockSizesChangeNothingHeard)
{
    // None of these is a rate the strings can be sampled at (8 kHz to 384 kHz).
    const float rates[] = {0.0f,    -44100.0f, 1.0f, 7999.0f, 384001.0f, std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    const VstIntPtr sizes[] = {0, -1, 1, 1 << 20, VstIntPtr{1} << 40};
    for (float rate : rates) {
        host.dispatch(effSetSampleRate, 0, 0, nullptr, rate);
    }
    for (VstIntPtr size : sizes) {
        host.dispatch(effSetBlockSize, 0, size);
    }
    ReferenceSynth reference;
    EXPECT_TRUE(playScript(host, reference, {play({noteOn(60, 100)}, 2), play({noteOff(60)}, 2)}, kFrames));
}

TEST_F(PluginTest, EverySoundingSampleIsFinite)
{
    // All 128 keys at once, the loudest velocity, the top volume: nothing overflows.
    host.setParameter(14, 1.0f);
    EventList all;
    for (int key = 0; key < 128; ++key) {
        all.add(noteOn(key, 127));
    }
    host.sendEvents(all);
    for (int b = 0; b < 4; ++b) {
        for (float s : host.processReplacing(kFrames).left) {
            ASSERT_TRUE(std::isfinite(s));
        }
    }
}

} // namespace
