// run() must not allocate. This program counts every allocation made on the thread that
// calls it, the loaded plug-in's included (tests/support/WatchedCalls.h), while the
// plug-in runs blocks whose notes and controls need no new storage.
//
// What the instrument core itself allocates is left out here: the first note-on of a key
// after a parameter change rebuilds that string's modes, and a moved control posts fresh
// settings for the audio side. Those blocks run before counting starts.
#include <gtest/gtest.h>

#include "tests/lv2/LilvHost.h"
#include "tests/support/WatchedCalls.h"

namespace {

TEST(Lv2Run, AllocatesNothingForNotesEventsAndUnchangedControls)
{
    Lv2Instance lv2;
    ASSERT_TRUE(lv2.ok());
    // Every key played here has taken the values once, and a control moved once.
    lv2.control(14) = 0.6f;
    for (int key : {48, 60, 64, 67}) {
        lv2.midiAt(0, {0x90, static_cast<std::uint8_t>(key), 100});
    }
    lv2.run(512);

    // The blocks under test: notes again, note-offs, other MIDI, foreign atoms, the controls
    // written with the values they hold, blocks of many lengths.
    lv2.run(4096);
    for (int round = 0; round < 3; ++round) {
        for (std::uint32_t frames : {1u, 64u, 256u, 1000u, 2048u, 4096u}) {
            lv2.midiAt(0, {0x80, 60, 0});
            lv2.midiAt(frames / 2, {0x90, 60, 90});
            lv2.midiAt(frames - 1, {0xB0, 1, 64});
            lv2.midi().add(0, Lv2World::get().urids().map(LV2_ATOM__Float), "\0\0\0\0", 4);
            lv2.control(14) = 0.6f;
            watchThisThread(true);
            lv2.runInPlace(frames);
            watchThisThread(false);
        }
    }
    EXPECT_EQ(watchedCalls().allocations, 0);
}

} // namespace
