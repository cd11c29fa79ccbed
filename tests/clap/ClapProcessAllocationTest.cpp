// process() must not allocate, free or lock. This program counts every allocation, free and
// mutex lock made on the thread that calls it, the loaded plug-in's included
// (tests/support/WatchedCalls.h), while the plug-in plays blocks with everything a host can
// hand it at once: notes of both dialects, parameters inside blocks, choices, programs, and
// a reset.
#include <gtest/gtest.h>

#include "tests/clap/ClapHost.h"
#include "tests/support/WatchedCalls.h"

namespace {

TEST(ClapProcess, NeitherAllocatesNorLocksWhateverTheBlockCarries)
{
    ClapInstance clap;
    ASSERT_TRUE(clap.ok());
    ASSERT_TRUE(clap.activate());
    clap.processInPlace(4096);
    resetWatchedCalls();
    for (int round = 0; round < 4; ++round) {
        const double x = 0.2 + 0.15 * round;
        for (clap_id id = 0; id < 16; ++id) {
            if (id != 9 && id != 10) {
                clap.param(static_cast<std::uint32_t>(id * 20), id, x);
            }
        }
        clap.param(100, 10, round % 4);
        clap.noteOn(0, 50 + round, 0.8);
        clap.noteOn(10, 62 + round, 0.6, 2);
        clap.midi(300, {0x90, static_cast<std::uint8_t>(70 + round), 99});
        clap.midi(301, {0xB0, 1, 64});
        clap.noteOff(500, 50 + round);
        watchThisThread(true);
        clap.processInPlace(1024);
        watchThisThread(false);
        clap.param(0, 9, (round + 1) % 3);
        clap.noteOn(0, 70, 1.0);
        watchThisThread(true);
        clap.processInPlace(2048);
        clap.processInPlace(1);
        clap.processInPlace(4096);
        clap.get()->reset(clap.get());
        watchThisThread(false);
    }
    const WatchedCalls calls = watchedCalls();
    EXPECT_EQ(calls.allocations, 0);
    EXPECT_EQ(calls.frees, 0);
    EXPECT_EQ(calls.locks, 0);
}

} // namespace
