// process() must not allocate, free or lock: every allocation, free and mutex lock made on the
// calling thread is counted, the loaded plug-in's included (tests/support/WatchedCalls.h),
// while it plays blocks with notes, changes inside blocks, the type and the program.
#include <gtest/gtest.h>

#include "tests/support/WatchedCalls.h"
#include "tests/vst3/Vst3Host.h"

namespace {

using namespace vst3test;

TEST(Vst3Process, NeitherAllocatesNorLocksWhateverTheBlockCarries)
{
    Instance v;
    ASSERT_TRUE(v.ok());
    v.processInPlace(4096);
    resetWatchedCalls();
    for (int round = 0; round < 4; ++round) {
        v.events.clear();
        v.changes.clear();
        const double x = 0.2 + 0.15 * round;
        for (ParamID id = 0; id < 16; ++id) {
            if (id != 9 && id != 10) {
                v.changes.add(static_cast<std::int32_t>(id * 20), id, x);
            }
        }
        v.changes.add(100, 10, (round % 4) / 3.0);
        v.events.noteOn(0, 50 + round, 0.8f);
        v.events.noteOn(10, 62 + round, 0.6f, 2);
        v.events.noteOff(500, 50 + round);
        watchThisThread(true);
        v.processInPlace(1024);
        watchThisThread(false);
        v.events.clear();
        v.changes.clear();
        v.changes.add(0, 9, ((round + 1) % 3) / 2.0);
        v.events.noteOn(0, 70, 1.0f);
        watchThisThread(true);
        v.processInPlace(2048);
        v.processInPlace(1);
        watchThisThread(false);
    }
    const WatchedCalls calls = watchedCalls();
    EXPECT_EQ(calls.allocations, 0);
    EXPECT_EQ(calls.frees, 0);
    EXPECT_EQ(calls.locks, 0);
}

} // namespace
