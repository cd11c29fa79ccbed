// Faults mended in the instrument, heard through the record as a host would.
#include <climits>
#include <cmath>

#include "tests/plugin/ScriptedPlay.h"

namespace {

std::vector<float> playBlocks(TestHost& host, int blocks, int frames)
{
    std::vector<float> out;
    for (int b = 0; b < blocks; ++b) {
        const StereoBlock block = host.processReplacing(frames);
        out.insert(out.end(), block.left.begin(), block.left.end());
    }
    return out;
}

// A note released at the frame it is struck (a note of no length, as some files and
// sequencers send) used to be released before its first frame: its excitation never entered
// the string. Now it is held up to the next event's frame, or to the end of its block, and
// released there; at the block's first frame that sounds exactly like its note-off arriving
// with the next block.
TEST(SameBlockNote, OfNoLengthSoundsUpToTheNextEventOrTheBlocksEnd)
{
    for (int frames : {512, 128, 64}) {
        SCOPED_TRACE(std::to_string(frames) + " frames a block");
        TestHost shortNote;
        TestHost nextBlock;
        ASSERT_TRUE(shortNote.load()) << shortNote.error();
        ASSERT_TRUE(nextBlock.load()) << nextBlock.error();
        shortNote.resume();
        nextBlock.resume();

        shortNote.sendEvents({noteOn(60, 100, 0, 0), noteOff(60, 0, 0)});
        nextBlock.sendEvents({noteOn(60, 100, 0, 0)});
        const StereoBlock first = shortNote.processReplacing(frames);
        EXPECT_TRUE(sameSamples(first.left, nextBlock.processReplacing(frames).left));
        EXPECT_GT(peakOf(first.left), 1e-3f);
        nextBlock.sendEvents({noteOff(60)});
        EXPECT_TRUE(sameSamples(playBlocks(shortNote, 90, frames), playBlocks(nextBlock, 90, frames)));
    }

    // Inside a block: struck and released at frame 100, it sounds until the next event, at
    // frame 300, and is released there.
    TestHost host;
    ASSERT_TRUE(host.load()) << host.error();
    host.resume();
    ReferenceSynth reference;
    const std::vector<VstMidiEvent> events = {noteOn(72, 100, 0, 100), noteOff(72, 0, 100), noteOn(48, 90, 0, 300)};
    EventList list{events[0], events[1], events[2]};
    host.sendEvents(list);
    reference.processEvents(events);
    const StereoBlock block = host.processReplacing(512);
    EXPECT_TRUE(sameSamples(block.left, reference.render(512)));
    EXPECT_GT(peakOf(std::vector<float>(block.left.begin() + 101, block.left.begin() + 300)), 1e-3f);
    EXPECT_GT(reference.model(72).releaseSamples, 0);
    EXPECT_TRUE(playScript(host, reference, {play({}, 100)}, 512));
}

TEST(SameBlockNote, StruckAgainInTheSameBlockStaysHeld)
{
    TestHost host;
    ASSERT_TRUE(host.load()) << host.error();
    host.resume();
    ReferenceSynth reference;
    // The second note-on holds the key until its own note-off, four blocks on.
    EXPECT_TRUE(playScript(host, reference,
                           {soundsLike({noteOn(60, 100), noteOff(60), noteOn(60, 90)}, {noteOn(60, 90)}, 4),
                            play({noteOff(60)}, 90)},
                           512));
}

// A string that lost every mode (a damping that overdamps them all) used to stay silent until
// the plug-in was reloaded: it had no modes to rebuild, and its reported pitch had become
// meaningless. Its next note-on with sound values rebuilds it on its key.
TEST(LostString, ComesBackAtItsNextNoteOnWithSoundValues)
{
    TestHost host;
    ASSERT_TRUE(host.load()) << host.error();
    host.resume();
    ReferenceSynth reference;
    auto damping = [](float x) {
        ScriptStep step;
        step.before = [x](TestHost& h, ReferenceSynth& r) {
            h.setParameter(6, x);
            ReferenceSettings s = r.current();
            s.physical[6] = referenceLogInterpolate(0.1 * 0.00005, 10 * 0.00005, x);
            r.change(s, true);
        };
        step.blocks = 0;
        return step;
    };
    // 2.5 puts the damping at 0.5 kg m/s, ten thousand times the default.
    ASSERT_TRUE(playScript(host, reference, {damping(2.5f), play({noteOn(60, 100)}, 2), play({noteOff(60)}, 2)}, 512));
    EXPECT_LT(peakOf(host.processReplacing(512).left), 1e-20f);
    reference.render(512);
    ASSERT_TRUE(playScript(host, reference, {damping(0.5f), play({noteOn(60, 100)}, 4)}, 512));
    EXPECT_GT(peakOf(host.processReplacing(512).left), 1e-3f);
}

// The rendering loop's block count used to overflow near INT_MAX frames.
TEST_F(PluginTest, ABlockOfIntMaxFramesRendersAndPlayingGoesOn)
{
    float* none[2] = {nullptr, nullptr};
    host.effect()->processReplacing(host.effect(), nullptr, none, INT_MAX);
    ReferenceSynth reference;
    EXPECT_TRUE(playScript(host, reference, {play({noteOn(60, 100)}, 3)}, 512));
}

} // namespace
