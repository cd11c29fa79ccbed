// A front end (CLAP, VST3) played block by block against Tensora.so played through its VST
// 2.x entry, bit for bit: each step says what the front end's host does and what a VST 2.x
// host does for the same intent (setParameter or setProgram before the block, the events
// with their deltaFrames, processReplacing).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "tests/support/SampleCompare.h"
#include "tests/support/TestHost.h"

template <class Instance>
struct FrontEndStep
{
    const char* what;
    std::uint32_t frames;
    std::function<void(Instance&)> front;
    std::function<void(TestHost&, EventList&)> vst2;
};

inline ::testing::AssertionResult sameBlock(const StereoBlock& ours, const StereoBlock& theirs)
{
    auto same = sameSamples(ours.left, theirs.left);
    if (!same) {
        return same << " (left)";
    }
    same = sameSamples(ours.right, theirs.right);
    if (!same) {
        return same << " (right)";
    }
    return ::testing::AssertionSuccess();
}

inline bool sounds(const std::vector<float>& samples)
{
    for (float sample : samples) {
        if (sample != 0.0f) {
            return true;
        }
    }
    return false;
}

// Instance::process(frames) renders one block of the front end's build as its host would.
template <class Instance>
void playAgainstVst2(Instance& front, TestHost& vst, const std::vector<FrontEndStep<Instance>>& script)
{
    bool sounded = false;
    for (const FrontEndStep<Instance>& step : script) {
        SCOPED_TRACE(step.what);
        if (step.front) {
            step.front(front);
        }
        const StereoBlock ours = front.process(step.frames);
        EventList events;
        if (step.vst2) {
            step.vst2(vst, events);
        }
        if (events.size() > 0) {
            vst.sendEvents(events);
        }
        const StereoBlock theirs = vst.processReplacing(static_cast<VstInt32>(step.frames));
        ASSERT_TRUE(sameBlock(ours, theirs));
        sounded = sounded || sounds(ours.left);
    }
    // Two silent builds would agree as well.
    EXPECT_TRUE(sounded);
}
