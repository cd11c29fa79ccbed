// Plays one script into the plug-in (through its record) and into the reference model, and
// compares every block bit for bit.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tests/support/ReferenceSynth.h"
#include "tests/support/SampleCompare.h"
#include "tests/support/TestHost.h"

struct ScriptStep
{
    std::vector<VstMidiEvent> pluginEvents;
    std::vector<VstMidiEvent> referenceEvents;
    int blocks = 1;
    // Anything else done to both before the events (a parameter, a suspend).
    std::function<void(TestHost&, ReferenceSynth&)> before;
};

// The same events to both.
inline ScriptStep play(std::vector<VstMidiEvent> events, int blocks)
{
    ScriptStep step;
    step.pluginEvents = events;
    step.referenceEvents = std::move(events);
    step.blocks = blocks;
    return step;
}

// What the host sends, and the plain events it must sound like.
inline ScriptStep soundsLike(std::vector<VstMidiEvent> sent, std::vector<VstMidiEvent> meant, int blocks)
{
    ScriptStep step;
    step.pluginEvents = std::move(sent);
    step.referenceEvents = std::move(meant);
    step.blocks = blocks;
    return step;
}

inline ::testing::AssertionResult playScript(TestHost& host, ReferenceSynth& reference,
                                             const std::vector<ScriptStep>& script, int frames)
{
    for (std::size_t i = 0; i < script.size(); ++i) {
        const ScriptStep& step = script[i];
        if (step.before) {
            step.before(host, reference);
        }
        EventList list;
        for (const VstMidiEvent& event : step.pluginEvents) {
            list.add(event);
        }
        host.sendEvents(list);
        reference.processEvents(step.referenceEvents);
        for (int b = 0; b < step.blocks; ++b) {
            const StereoBlock block = host.processReplacing(frames);
            const std::vector<float> expected = reference.render(frames);
            auto same = sameSamples(block.left, expected);
            if (!same) {
                return same << " (step " << i << ", block " << b << ", left)";
            }
            same = sameSamples(block.right, expected);
            if (!same) {
                return same << " (step " << i << ", block " << b << ", right)";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// Peak absolute level of a block.
inline float peakOf(const std::vector<float>& samples)
{
    float peak = 0.0f;
    for (float s : samples) {
        peak = std::max(peak, s < 0 ? -s : s);
    }
    return peak;
}
