// The processing thread never allocates, frees or takes a lock. The calls are counted for the
// whole process, the loaded module included (tests/support/WatchedCalls.h), on a thread that
// plays what a host's processing thread plays: note-ons at every harmonic count (each a
// refit), voice-count changes, program switches, automation of every parameter and command,
// the saved state read and restored, long and odd blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/vst/VstAbi.h"
#include "tests/alloc/ProcessingScript.h"
#include "tests/support/TestHost.h"
#include "tests/support/WatchedCalls.h"

namespace {

using processingScript::Script;

// Runs work on a thread of its own, watched; answers what it counted.
template <typename Work>
WatchedCalls watchedRun(Work&& work)
{
    resetWatchedCalls();
    std::thread thread([&work] {
        watchThisThread(true);
        work();
        watchThisThread(false);
    });
    thread.join();
    return watchedCalls();
}

TEST(ProcessingThread, TheCountingSeesAllocationsAndLocks)
{
    // Without this the other tests could pass for want of counting.
    const WatchedCalls counts = watchedRun([] {
        // Through volatile pointers: the compiler may drop an allocation and its free
        // when it sees both and the allocator is not defined in this file.
        int* volatile number = new int(7);
        delete number;
        void* volatile block = std::malloc(16);
        std::free(block);
        std::mutex m;
        m.lock();
        m.unlock();
    });
    EXPECT_GE(counts.allocations, 2);
    EXPECT_GE(counts.frees, 2);
    EXPECT_GE(counts.locks, 1);

    // The loaded module's allocations are counted too: constructing it allocates.
    TestHost host;
    const WatchedCalls loading = watchedRun([&host] { ASSERT_TRUE(host.load()) << host.error(); });
    EXPECT_GT(loading.allocations, 0);
}

TEST(ProcessingThread, NeverAllocatesFreesOrLocks)
{
    TestHost host;
    ASSERT_TRUE(host.load()) << host.error();
    host.resume();
    Script script; // made here, on the test's thread
    AEffect* e = host.effect();
    const WatchedCalls counts = watchedRun([&] { script.play(e); });
    EXPECT_EQ(counts.allocations, 0);
    EXPECT_EQ(counts.frees, 0);
    EXPECT_EQ(counts.locks, 0);
    EXPECT_EQ(script.restored, 10);

    // The strikes did reach every harmonic count.
    std::set<int> heard;
    for (float x : script.positions) {
        heard.insert(static_cast<int>(std::exp(std::log(1000.0) * static_cast<double>(x))));
    }
    EXPECT_EQ(heard.size(), 999u);
}

} // namespace
