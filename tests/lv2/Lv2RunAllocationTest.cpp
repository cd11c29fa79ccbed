// run() must not allocate, free or lock: the plug-in says it is hard real-time capable. This
// program counts every allocation, free and mutex lock made on the thread that calls it, the
// loaded plug-in's included (tests/support/WatchedCalls.h), while the plug-in runs blocks:
// first with notes and unchanged controls, then with everything a host can move at once.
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

// What a host's automation, preset menu and the window's pages make run() do: every control
// moved, the type stepped, the ranges stepped (one refused), programs switched, and notes
// struck right after, which rebuild the strings' modes on the processing thread.
TEST(Lv2Run, NeitherAllocatesNorLocksWhileControlsProgramsAndRangesMove)
{
    Lv2Instance lv2;
    ASSERT_TRUE(lv2.ok());
    lv2.run(4096); // the output buffers, which runInPlace reuses
    resetWatchedCalls();
    for (int round = 0; round < 4; ++round) {
        const float x = 0.2f + 0.15f * static_cast<float>(round);
        for (std::uint32_t port = 0; port < 16; ++port) {
            if (port != kPortProgram && port != kPortExcitationType) {
                lv2.control(port) = x;
            }
        }
        lv2.control(kPortExcitationType) = static_cast<float>(round % 4);
        lv2.control(kPortFirstBound + 4) = static_cast<float>(3 + 2 * round); // tension's lower bound: refused past 6
        lv2.control(kPortFirstBound + 5) = static_cast<float>(-round);
        lv2.midiAt(0, {0x90, static_cast<std::uint8_t>(50 + round), 100});
        lv2.midiAt(10, {0x90, static_cast<std::uint8_t>(62 + round), 90});
        watchThisThread(true);
        lv2.runInPlace(1024);
        watchThisThread(false);
        lv2.control(kPortProgram) = static_cast<float>((round + 1) % 3);
        lv2.midiAt(0, {0x90, 70, 100});
        watchThisThread(true);
        lv2.runInPlace(2048);
        lv2.runInPlace(4096);
        watchThisThread(false);
    }
    const WatchedCalls calls = watchedCalls();
    EXPECT_EQ(calls.allocations, 0);
    EXPECT_EQ(calls.frees, 0);
    EXPECT_EQ(calls.locks, 0);
}

} // namespace
