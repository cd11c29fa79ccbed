// Every event at its own frame: the block is rendered up to each event's deltaFrames, the
// event acts, and the rendering goes on.
#include <string>

#include "tests/plugin/ScriptedPlay.h"

namespace {

constexpr int kFrames = 512;

std::vector<float> guardsOnly(int frames)
{
    std::vector<float> out(static_cast<std::size_t>(frames), 0.0f);
    for (int i = 0; i < frames; i += 10) {
        out[i] = 1e-30f;
    }
    return out;
}

// What a fresh, resumed instrument plays for these event lists, one block of kFrames each.
std::vector<float> played(const std::vector<std::vector<VstMidiEvent>>& blocks)
{
    TestHost host;
    if (!host.load()) {
        ADD_FAILURE() << host.error();
        return {};
    }
    host.resume();
    std::vector<float> out;
    for (const std::vector<VstMidiEvent>& events : blocks) {
        EventList list;
        for (const VstMidiEvent& event : events) {
            list.add(event);
        }
        host.sendEvents(list);
        const StereoBlock block = host.processReplacing(kFrames);
        out.insert(out.end(), block.left.begin(), block.left.end());
    }
    return out;
}

TEST_F(PluginTest, ANoteAtFrame300AnswersAtFrame301)
{
    host.sendEvents({noteOn(60, 100, 0, 300)});
    const StereoBlock block = host.processReplacing(kFrames);
    const std::vector<float> quiet = guardsOnly(kFrames);
    for (int k = 0; k <= 300; ++k) {
        ASSERT_EQ(floatBits(block.left[k]), floatBits(quiet[k])) << "frame " << k;
    }
    EXPECT_NE(floatBits(block.left[301]), floatBits(quiet[301]));
    EXPECT_GT(peakOf(block.left), 1e-3f);
}

TEST(Timing, EventsActInFrameOrderAndThoseOfOneFrameInTheOrderTheyCame)
{
    struct Case
    {
        const char* what;
        std::vector<VstMidiEvent> sent;
        std::vector<VstMidiEvent> meant; // the same, in plain order
    };
    const Case cases[] = {
        {"a list out of frame order", {noteOn(64, 100, 0, 400), noteOn(60, 100, 0, 100), noteOff(64, 0, 450)},
         {noteOn(60, 100, 0, 100), noteOn(64, 100, 0, 400), noteOff(64, 0, 450)}},
        {"struck, released and struck again at one frame: held, at the last velocity",
         {noteOn(60, 100, 0, 200), noteOff(60, 0, 200), noteOn(60, 90, 0, 200)}, {noteOn(60, 90, 0, 200)}},
        {"a frame beyond the block counts as its last", {noteOn(60, 100, 0, 5000)}, {noteOn(60, 100, 0, 511)}},
        {"a frame before the block counts as its first", {noteOn(60, 100, 0, -7)}, {noteOn(60, 100, 0, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<float> sent = played({c.sent, {}, {noteOff(60), noteOff(64), noteOff(67)}, {}});
        const std::vector<float> meant = played({c.meant, {}, {noteOff(60), noteOff(64), noteOff(67)}, {}});
        EXPECT_TRUE(sameSamples(sent, meant));
        EXPECT_GT(peakOf(sent), 1e-3f);
    }
}

TEST_F(PluginTest, SeveralNotesOfOneBlockEachStartOnTheirFrameAsTheReferencePlaysThem)
{
    ReferenceSynth reference;
    EXPECT_TRUE(playScript(host, reference,
                           {play({noteOn(48, 80, 0, 3), noteOn(55, 90, 0, 130), noteOn(60, 100, 0, 131),
                                  noteOff(48, 0, 300), noteOn(48, 70, 0, 480)},
                                 2),
                            play({noteOff(55, 0, 1), noteOff(60, 0, 255), noteOff(48, 0, 511)}, 3)},
                           kFrames));
}

// A host may hand one block's events over in several lists (LV2's front end does, 512 at a
// time); they act as one list.
TEST(Timing, EventsOfOneBlockInSeveralListsActAsOne)
{
    TestHost split;
    TestHost whole;
    ASSERT_TRUE(split.load()) << split.error();
    ASSERT_TRUE(whole.load()) << whole.error();
    split.resume();
    whole.resume();
    split.sendEvents({noteOn(60, 100, 0, 40), noteOn(64, 100, 0, 300)});
    split.sendEvents({noteOn(67, 100, 0, 0), noteOff(60, 0, 200)});
    whole.sendEvents({noteOn(67, 100, 0, 0), noteOn(60, 100, 0, 40), noteOff(60, 0, 200), noteOn(64, 100, 0, 300)});
    for (int b = 0; b < 4; ++b) {
        EXPECT_TRUE(sameSamples(split.processReplacing(kFrames).left, whole.processReplacing(kFrames).left)) << b;
    }
}

// Events of a block the host never renders are not lost: switching off finds them played.
TEST(Timing, SwitchingOffActsOnTheEventsOfABlockNotRendered)
{
    TestHost late;
    TestHost early;
    ASSERT_TRUE(late.load()) << late.error();
    ASSERT_TRUE(early.load()) << early.error();
    late.resume();
    early.resume();
    late.sendEvents({noteOn(60, 100, 0, 100)});
    early.sendEvents({noteOn(60, 100, 0, 0)});
    late.suspend();
    early.suspend();
    late.resume();
    early.resume();
    for (int b = 0; b < 4; ++b) {
        const StereoBlock block = late.processReplacing(kFrames);
        EXPECT_TRUE(sameSamples(block.left, early.processReplacing(kFrames).left)) << b;
    }
}

} // namespace
