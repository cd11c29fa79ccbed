// What a faulty host may hand process(): no buffers or fewer channels than two, a negative
// sample count, 64-bit samples it was told are not taken, offsets past the block, keys and
// parameters that do not exist. The plug-in neither crashes nor writes past a buffer (the
// sanitizer builds run this too).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/vst3/Vst3Host.h"

namespace {

using namespace vst3test;

TEST(Vst3HostInput, MissingBuffersAndOddBlocksAreWrittenNowhere)
{
    Instance v;
    ASSERT_TRUE(v.ok());
    std::vector<float> one(3000, 0.5f);
    float* channels[2] = {one.data(), nullptr};
    v.events.noteOn(0, 60, 1.0f);
    for (std::int32_t count : {1, 2}) {
        AudioBusBuffers out{};
        out.numChannels = count;
        out.channelBuffers32 = channels;
        ProcessData data{};
        data.symbolicSampleSize = kSample32;
        data.numSamples = 3000;
        data.numOutputs = 1;
        data.outputs = &out;
        data.inputEvents = &v.events;
        EXPECT_EQ(v.processor->process(data), kResultOk);
    }
    EXPECT_NE(one[2999], 0.5f);
    ProcessData bare{};
    bare.symbolicSampleSize = kSample32;
    bare.numSamples = 512;
    EXPECT_EQ(v.processor->process(bare), kResultOk); // no buses, no lists: a parameter flush
    bare.numSamples = -5;
    EXPECT_EQ(v.processor->process(bare), kResultOk);
    bare.symbolicSampleSize = kSample64;
    EXPECT_EQ(v.processor->process(bare), kResultFalse);
}

TEST(Vst3HostInput, ForeignKeysParametersAndOffsetsAreTakenSafely)
{
    Instance v;
    ASSERT_TRUE(v.ok());
    v.events.noteOn(0, -3, 1.0f);
    v.events.noteOn(0, 128, 1.0f);
    v.changes.add(0, 777, 0.5);
    v.changes.add(0, 14, std::numeric_limits<double>::quiet_NaN());
    const double volume = v.controller->getParamNormalized(14);
    for (float s : v.process(256).left) {
        ASSERT_LT(std::fabs(s), 1e-20f); // no string sounds: nothing was struck
    }
    EXPECT_EQ(v.controller->getParamNormalized(14), volume);
    EXPECT_NE(v.controller->setParamNormalized(777, 0.5), kResultOk);
    // Past the block's end: on its last frame; before the one before it: at that one's frame.
    v.events.noteOn(100000, 60, 1.0f);
    v.events.noteOn(50, 64, 1.0f);
    v.changes.add(-20, 15, 0.2);
    const StereoBlock late = v.process(64);
    EXPECT_NE(late.left[63], 0.0f);
}

} // namespace
