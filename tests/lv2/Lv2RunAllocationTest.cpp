// run() must not allocate. This program counts every operator new made anywhere in the
// process, the loaded plug-in included (its calls resolve to these definitions), while the
// plug-in runs blocks whose notes and controls need no new storage.
//
// What the instrument core itself allocates is left out here: the first note-on of a key
// after a parameter change rebuilds that string's modes, and a moved control posts fresh
// settings for the audio side. Those blocks run before counting starts.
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

} // namespace
