// What a careless or unusual host may hand the plug-in: unconnected ports, foreign and
// damaged events. Each must have a defined answer: skipped, never read past, the rest played
// exactly as the VST 2.x build plays it.
#include <gtest/gtest.h>

#include <lv2/atom/atom.h>
#include <lv2/midi/midi.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/lv2/LilvHost.h"
#include "tests/support/SampleCompare.h"

namespace {

// Drives an LV2 instance and a VST 2.x host side by side and compares their output. The two must
// run blocks of equal length in the same order, because notes and settings carry over from one
// block to the next. One test connects and disconnects ports between blocks; the parameterized one
// lets each case write a raw atom sequence and lists the events a VST 2.x host would send for it.
// Type numbers come from the shared URID map, as they mean nothing outside the map that issued
// them.
LV2_URID urid(const char* uri)
{
    return Lv2World::get().urids().map(uri);
}

class Lv2HostInput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(vst.load()) << vst.error();
        // The LV2 instance is activated when it is constructed, so the VST 2.x side is resumed to
        // match it.
        vst.resume();
        ASSERT_TRUE(lv2.ok());
    }

    TestHost vst;
    Lv2Instance lv2;
};

TEST_F(Lv2HostInput, UnconnectedPortsAreSkippedAndPortsMayBeConnectedAtAnyTime)
{
    for (std::uint32_t port = 0; port < kPortCount; ++port) {
        if (port != kPortMidiIn && port != kPortOut1 && port != kPortOut2) {
            lv2.disconnect(port);
        }
    }
    lv2.control(kPortFirstBound + 5) = -3.0f; // a range the plug-in cannot see either
    lv2.disconnect(kPortMidiIn);
    lv2.disconnect(kPortOut2);
    lv2.control(14) = 0.1f; // a control the plug-in cannot see yet
    // The plug-in cannot see this note, and run() empties the buffer afterwards. That is why vst
    // gets no event for this block and the note is written again below.
    lv2.midiAt(0, {0x90, 60, 100});

    // The 0.5 fill makes an untouched output recognizable: a plug-in writing silence to it would
    // leave zeros.
    StereoBlock ours = lv2.run(256, 0.5f);
    StereoBlock theirs = vst.processReplacing(256);
    EXPECT_TRUE(sameSamples(ours.left, theirs.left));
    EXPECT_EQ(ours.right, std::vector<float>(256, 0.5f)) << "an unconnected output was written";

    lv2.reconnect(kPortMidiIn);
    lv2.reconnect(kPortOut2);
    lv2.midiAt(0, {0x90, 60, 100});
    ours = lv2.run(512);
    vst.sendEvents({noteOn(60, 100)});
    theirs = vst.processReplacing(512);
    EXPECT_TRUE(sameSamples(ours.left, theirs.left));
    EXPECT_TRUE(sameSamples(ours.right, theirs.right));

    // Only port 14 returns, so its waiting 0.1 acts from this block on, while the -3 in the bound
    // port still goes unseen.
    lv2.reconnect(14);
    ours = lv2.run(1024);
    vst.setParameter(14, 0.1f);
    theirs = vst.processReplacing(1024);
    EXPECT_TRUE(sameSamples(ours.left, theirs.left));
}

struct SequenceCase
{
    // Also becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::function<void(SequenceBuffer&)> write; // what the LV2 host puts into the block
    std::vector<VstMidiEvent> expected;         // what a VST 2.x host would send
};

void addAtom(SequenceBuffer& s, std::int64_t frames, const char* type, std::initializer_list<std::uint8_t> body)
{
    // A failed ASSERT leaves only this helper, not the case that called it.
    ASSERT_TRUE(s.add(frames, urid(type), body.begin(), static_cast<std::uint32_t>(body.size())));
}

LV2_Atom_Event* lastEvent(SequenceBuffer& s, std::uint32_t sizeBefore)
{
    // The atom's size counts the bytes after its header, so the size read before an event was
    // added is that event's offset from the body. Events added later do not change it: the last
    // case uses it to reach the second of three.
    auto* body = reinterpret_cast<std::uint8_t*>(&s.sequence()->body);
    return reinterpret_cast<LV2_Atom_Event*>(body + sizeBefore);
}

void PrintTo(const SequenceCase& c, std::ostream* os)
{
    *os << c.name;
}

class Lv2SequenceInput : public ::testing::TestWithParam<SequenceCase>
{
};

TEST_P(Lv2SequenceInput, PlaysTheMidiAndSkipsTheRest)
{
    TestHost vst;
    ASSERT_TRUE(vst.load()) << vst.error();
    vst.resume();
    Lv2Instance lv2;
    ASSERT_TRUE(lv2.ok());

    GetParam().write(lv2.midi());
    StereoBlock ours = lv2.run(512);
    EventList list;
    for (const VstMidiEvent& event : GetParam().expected) {
        list.add(event);
    }
    vst.sendEvents(list);
    StereoBlock theirs = vst.processReplacing(512);
    EXPECT_TRUE(sameSamples(ours.left, theirs.left));
    EXPECT_TRUE(sameSamples(ours.right, theirs.right));
    // Notes near the end of the first block, such as the one at frame 511, are mostly heard here,
    // as is anything wrongly started there.
    ours = lv2.run(2048);
    theirs = vst.processReplacing(2048);
    EXPECT_TRUE(sameSamples(ours.left, theirs.left));
}

const SequenceCase kSequenceCases[] = {
    {"AtomsThatAreNotMidi",
     [](SequenceBuffer& s) {
         addAtom(s, 0, LV2_ATOM__Float, {0, 0, 128, 63});
         // The bytes form a valid note-on, but the atom's type decides, so key 61 must stay
         // silent.
         addAtom(s, 1, "urn:example:not-a-known-type", {0x90, 61, 100});
         s.addMidi(2, {0x90, 60, 100});
         addAtom(s, 3, LV2_ATOM__Object, {});
     },
     {noteOn(60, 100, 0, 2)}},
    {"SystemExclusiveEmptyAndOverlongMessages",
     [](SequenceBuffer& s) {
         s.addMidi(0, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
         s.addMidi(1, {});
         // Starts like a note-on but is one byte too long; it is skipped whole, not cut to three
         // bytes.
         s.addMidi(2, {0x90, 61, 100, 0});
         s.addMidi(3, {0x90, 64, 90});
     },
     {noteOn(64, 90, 0, 3)}},
    {"FramesBeforeTheBlockAndPastItsEnd",
     [](SequenceBuffer& s) {
         // Early and late events are moved to the nearest frame of the 512-frame block, -40 to 0
         // and 100000 to 511, instead of being dropped.
         s.addMidi(-40, {0x90, 60, 100});
         s.addMidi(100000, {0x90, 67, 100});
     },
     {noteOn(60, 100, 0, 0), noteOn(67, 100, 0, 511)}},
    {"ASequenceInBeats",
     [](SequenceBuffer& s) {
         // Clearing discards earlier events, so it comes before the note. Time 0 has the same bits
         // as a frame count and as a beat.
         s.clear(urid(LV2_ATOM__Sequence), urid(LV2_ATOM__beatTime));
         s.addMidi(0, {0x90, 60, 100});
     },
     {noteOn(60, 100)}},
    {"AnAtomThatIsNoSequence",
     [](SequenceBuffer& s) {
         s.addMidi(0, {0x90, 60, 100});
         s.sequence()->atom.type = urid(LV2_ATOM__Chunk);
     },
     {}},
    {"ASizeTooSmallForTheSequenceHeader",
     [](SequenceBuffer& s) {
         s.addMidi(0, {0x90, 60, 100});
         // The sequence's own body header takes 8 bytes, so with 4 there is no room for any event.
         s.sequence()->atom.size = 4;
     },
     {}},
    {"AnEventCutOffByTheSequencesSize",
     [](SequenceBuffer& s) {
         s.addMidi(0, {0x90, 60, 100});
         // The size set below covers the second event's 16-byte header and two of its three MIDI
         // bytes, so that event is incomplete and must not play.
         const std::uint32_t before = s.sequence()->atom.size;
         s.addMidi(1, {0x90, 64, 100});
         // The second note lies in the buffer, but past the size the host states.
         s.sequence()->atom.size = before + sizeof(LV2_Atom_Event) + 2;
     },
     {noteOn(60, 100)}},
    {"AnEventLongerThanTheRestOfTheSequence",
     [](SequenceBuffer& s) {
         s.addMidi(0, {0x90, 60, 100});
         const std::uint32_t before = s.sequence()->atom.size;
         s.addMidi(1, {0x90, 64, 100});
         s.addMidi(2, {0x90, 67, 100});
         // With a false length the start of the next event cannot be found either, so key 67 is
         // lost along with key 64.
         lastEvent(s, before)->body.size = 4000000000u;
     },
     {noteOn(60, 100)}},
};

INSTANTIATE_TEST_SUITE_P(Cases, Lv2SequenceInput, ::testing::ValuesIn(kSequenceCases),
                         [](const ::testing::TestParamInfo<SequenceCase>& info) { return info.param.name; });

} // namespace
