// Runs the model's rebuilds with array allocations that fail on demand.
#include <cstdlib>
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "model/ExcitationWindow.h"
#include "model/Resonators.h"
#include "model/StringModel.h"
#include "tests/model/ModelFixtures.h"

namespace {

// Number of nothrow array allocations still allowed to succeed; negative: all succeed.
int allocationsLeft = -1;

// The guard holds the budget for one scope and its destructor lifts it again, so a check that
// returns early can't leave later tests failing. Guards don't nest: the inner one's end sets -1,
// not the outer one's remaining count.
struct FailingAllocations
{
    explicit FailingAllocations(int succeedFirst) { allocationsLeft = succeedFirst; }
    ~FailingAllocations() { allocationsLeft = -1; }
};

} // namespace

// Every array form goes through malloc and free, so that they pair up under any allocator.
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    // Zero is not counted down further, so once the budget is spent each later nothrow array
    // request fails until the guard ends. With a budget of 2, the counter goes 2, 1, 0 and the
    // third request gets null.
    if (allocationsLeft == 0)
        return nullptr;
    if (allocationsLeft > 0)
        --allocationsLeft;
    // malloc(0) may return null, which a caller would take for a failed allocation, so an empty
    // array asks for one byte.
    return std::malloc(size == 0 ? 1 : size);
}

// The throwing form ignores the counter; it fails only when malloc itself does.
void* operator new[](std::size_t size)
{
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

namespace {

struct Snapshot
{
    std::vector<int> modeNumbers;
    std::vector<double> omega, current, previous, a1, a2, b;
    double weightSum;
    double lowestFrequency;
    int modeCount;

    explicit Snapshot(const StringModel& m)
        : weightSum(m.weightSum), lowestFrequency(m.lowestFrequency), modeCount(m.modeCount)
    {
        for (int i = 0; i < m.modeCount; ++i) {
            modeNumbers.push_back(m.modes[i].modeNumber);
            omega.push_back(m.modes[i].omega);
            current.push_back(m.stateCurrent[i]);
            previous.push_back(m.statePrevious[i]);
            a1.push_back(m.coefA1[i]);
            a2.push_back(m.coefA2[i]);
            b.push_back(m.coefB[i]);
        }
    }

    bool operator==(const Snapshot&) const = default;
};

// A rebuild works in the room the model made at construction.
TEST(Recompute, AllocatesNothing)
{
    StringModel m;
    // One step with unit input makes the states nonzero, so the first rebuild has vibration to
    // carry over.
    stepResonators(m.modeCount, m.stateCurrent.get(), m.statePrevious.get(), m.coefA1.get(),
                   m.coefA2.get(), m.coefB.get(), 1.0);
    // The counts grow and shrink in turn, and end on 30 so that the last check can tell the final
    // rebuild gave its full number of modes.
    for (int harmonics : {12, 999, 1, 30}) {
        StringValues values;
        values.harmonicCount = harmonics;
        values.applyTo(m);
        FailingAllocations failing(0);
        EXPECT_EQ(m.recompute(), 0);
        m.tuneToKey(70);
    }
    EXPECT_EQ(m.modeCount, 30);
}

class FailedConstruction : public testing::TestWithParam<int>
{
};

TEST_P(FailedConstruction, LeavesASilentStringWithoutModes)
{
    std::unique_ptr<StringModel> m;
    {
        // The inner block limits the failures to construction. The model object itself comes from
        // the single-object new, which is not replaced here, so the budget counts array requests
        // alone.
        FailingAllocations failing(GetParam());
        m.reset(new StringModel);
    }
    EXPECT_EQ(m->modeCount, 0);
    EXPECT_EQ(m->modeCapacity, 0);
    EXPECT_EQ(m->modes, nullptr);
    EXPECT_EQ(m->stateCurrent, nullptr);
    EXPECT_EQ(m->coefB, nullptr);
    EXPECT_EQ(m->weightSum, 0.0);
    EXPECT_FALSE(m->noteOn);

    // Such a string survives tuning and stays silent.
    testing::internal::CaptureStderr();
    m->tuneToKey(60);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(m->modeCount, 0);
    // A string without room reports 1, unlike a string that has room but no qualifying mode, for
    // which recompute returns 0.
    EXPECT_EQ(m->recompute(), 1);
    EXPECT_EQ(stepResonators(m->modeCount, m->stateCurrent.get(), m->statePrevious.get(), m->coefA1.get(),
                             m->coefA2.get(), m->coefB.get(), 1.0),
              0.0);
}

// Range leaves out its end, so 0 to 5 requests succeed and the failure falls on the first to the
// sixth. Wherever it falls, no partly built set of arrays may remain.
INSTANTIATE_TEST_SUITE_P(FailingAllocation, FailedConstruction, testing::Range(0, 6));

TEST(FailedWindowBuild, PromisesNoSamples)
{
    ExcitationWindow w;
    w.excitationLength = 10;
    {
        // The length is 10 before the build and must drop to 0 when it fails, or a loop up to
        // excitationLength would read through a null window.
        FailingAllocations failing(0);
        w.buildExcitationWindow(SINC);
    }
    EXPECT_EQ(w.excitationWindow, nullptr);
    EXPECT_EQ(w.excitationLength, 0);
    EXPECT_EQ(w.excitationFunction, SINC);
}

TEST(WindowBuild, AllocatesOnlyOnce)
{
    ExcitationWindow w;
    // The room is made before the guard starts. From then on a build that asked for memory would
    // fail and set the length to 0, which the length check would show.
    ASSERT_TRUE(w.reserve());
    FailingAllocations failing(0);
    for (std::int32_t length : {1, 999, 10}) {
        w.excitationLength = length;
        w.buildExcitationWindow(SIN2);
        EXPECT_EQ(w.excitationLength, length);
    }
}

} // namespace
