// run() must not allocate: the plug-in says it is hard real-time capable. This program
// counts every operator new made anywhere in the process, the loaded plug-in included (its
// calls resolve to these definitions), while the plug-in runs blocks: first with notes and
// unchanged controls, then with everything a host can move at once.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/lv2/LilvHost.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* allocate(std::size_t size)
{
    if (counting.load(std::memory_order_relaxed)) {
        allocations.fetch_add(1, std::memory_order_relaxed);
    }
    return std::malloc(size > 0 ? size : 1);
}

} // namespace

void* operator new(std::size_t size)
{
    void* p = allocate(size);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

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
            counting = true;
            lv2.runInPlace(frames);
            counting = false;
        }
    }
    EXPECT_EQ(allocations.load(), 0);
}

// What a host's automation, preset menu and the editor's pages make run() do: every control
// moved, the type stepped, the ranges stepped (one refused), programs switched, and notes
// struck right after, which rebuild the strings' modes on the processing thread.
TEST(Lv2Run, AllocatesNothingWhileControlsProgramsAndRangesMove)
{
    Lv2Instance lv2;
    ASSERT_TRUE(lv2.ok());
    lv2.run(4096); // the output buffers, which runInPlace reuses
    long counted = 0;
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
        allocations = 0;
        counting = true;
        lv2.runInPlace(1024);
        lv2.control(kPortProgram) = static_cast<float>((round + 1) % 3);
        lv2.midiAt(0, {0x90, 70, 100});
        lv2.runInPlace(2048);
        lv2.runInPlace(4096);
        counting = false;
        counted += allocations.load();
    }
    EXPECT_EQ(counted, 0);
}

} // namespace
