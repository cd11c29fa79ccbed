// What a faulty host may hand process(): no buffers or fewer channels than two, events past
// the block or out of order, event records shorter than their type, types and spaces the
// instrument does not know, MIDI without a status byte. The plug-in neither crashes nor
// writes past a buffer (the sanitizer builds run this too), and what it gets whole it plays.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/clap/ClapHost.h"

namespace {

clap_process_t blockOf(std::uint32_t frames, clap_audio_buffer_t* out, std::uint32_t outs,
                       const clap_input_events_t* in = nullptr)
{
    clap_process_t p{};
    p.frames_count = frames;
    p.audio_outputs = out;
    p.audio_outputs_count = outs;
    p.in_events = in;
    return p;
}

TEST(ClapHostInput, MissingBuffersAndChannelsAreWrittenNowhere)
{
    ClapInstance clap;
    ASSERT_TRUE(clap.ok());
    ASSERT_TRUE(clap.activate(44100.0, 512));
    const clap_plugin_t* p = clap.get();
    std::vector<float> one(3000, 0.5f);
    float* channels[2] = {one.data(), nullptr};
    clap_audio_buffer_t mono{channels, nullptr, 1, 0, 0};
    clap_audio_buffer_t holes{channels, nullptr, 2, 0, 0};
    clap_audio_buffer_t none{nullptr, nullptr, 2, 0, 0};
    clap.noteOn(0, 60, 1.0);
    EXPECT_EQ(clap.processInPlace(16), CLAP_PROCESS_CONTINUE);
    for (clap_audio_buffer_t* out : {&mono, &holes, &none}) {
        clap_process_t block = blockOf(3000, out, 1); // longer than the host said it would be
        EXPECT_EQ(p->process(p, &block), CLAP_PROCESS_CONTINUE);
    }
    clap_process_t noOutputs = blockOf(512, nullptr, 0);
    EXPECT_EQ(p->process(p, &noOutputs), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ(p->process(p, nullptr), CLAP_PROCESS_ERROR);
    // The one channel given was played into, all of it.
    EXPECT_NE(one[2999], 0.5f);
}

TEST(ClapHostInput, DamagedAndForeignEventsAreSkipped)
{
    ClapInstance clap;
    ASSERT_TRUE(clap.ok());
    ClapAnyEvent shortNote{};
    shortNote.note = clap_event_note_t{{8, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_NOTE_ON, 0}, -1, 0, 0, 60, 1.0};
    clap.event(shortNote);
    ClapAnyEvent shortParam{};
    shortParam.param = clap_event_param_value_t{{12, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0},
                                                14, nullptr, -1, -1, -1, -1, 0.1};
    clap.event(shortParam);
    ClapAnyEvent unknown{};
    unknown.header = {sizeof(ClapAnyEvent), 0, CLAP_CORE_EVENT_SPACE_ID, 999, 0};
    clap.event(unknown);
    clap.midi(0, {0x3C, 100, 0}); // no status byte
    clap.midi(0, {0xF0, 0x7E, 0x7F});
    clap.param(0, 777, 0.5);                   // no such parameter
    clap.param(0, 14, std::numeric_limits<double>::quiet_NaN());
    const double volume = clap.value(14);
    const StereoBlock silent = clap.process(256);
    for (float s : silent.left) {
        ASSERT_LT(std::fabs(s), 1e-20f); // no string sounds: nothing was struck
    }
    EXPECT_EQ(clap.value(14), volume);

    // An event past the block's end plays on its last frame.
    clap.noteOn(100000, 60, 1.0);
    clap.noteOn(50, 64, 1.0);
    const StereoBlock late = clap.process(64);
    EXPECT_NE(late.left[63], 0.0f);
}

} // namespace
