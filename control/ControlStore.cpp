#include "control/ControlStore.h"

#include <cstring>
#include <type_traits>

static_assert(std::is_trivially_copyable_v<ControlState>, "records are copied word by word");
static_assert(std::atomic<std::uint64_t>::is_always_lock_free, "the records' words need lock-free atomics");

void ControlStore::initialise(const ControlState& first)
{
    for (Slot& slot : slots) {
        for (std::atomic<std::uint64_t>& word : slot.words) {
            word.store(0, std::memory_order_relaxed);
        }
    }
    write(0, first, 1);
    current.store(std::uint64_t{1} << kVersionShift, std::memory_order_release);
    freeSlots.store(0, std::memory_order_relaxed);
    for (int slot = kSlots - 1; slot >= 1; --slot) {
        giveSlot(slot);
    }
}

void ControlStore::write(int slot, const ControlState& state, std::uint64_t version)
{
    Slot& s = slots[slot];
    std::uint64_t words[kWords] = {};
    std::memcpy(words, &state, sizeof state);
    // Each word is stored with release, so a reader that sees it sees the odd count before it.
    const std::uint64_t sequence = s.sequence.load(std::memory_order_relaxed);
    s.sequence.store(sequence + 1, std::memory_order_relaxed);
    s.version.store(version, std::memory_order_release);
    for (int i = 0; i < kWords; ++i) {
        s.words[i].store(words[i], std::memory_order_release);
    }
    s.sequence.store(sequence + 2, std::memory_order_release);
}

std::uint64_t ControlStore::read(ControlState& out) const
{
    std::uint64_t words[kWords];
    for (;;) {
        const std::uint64_t word = current.load(std::memory_order_acquire);
        const Slot& s = slots[word & kSlotMask];
        const std::uint64_t before = s.sequence.load(std::memory_order_acquire);
        if (before % 2 != 0) {
            continue; // being rewritten: it is no longer the newest
        }
        // Acquire loads: the count read last cannot be read before any of them.
        const std::uint64_t version = s.version.load(std::memory_order_acquire);
        for (int i = 0; i < kWords; ++i) {
            words[i] = s.words[i].load(std::memory_order_acquire);
        }
        const std::uint64_t after = s.sequence.load(std::memory_order_relaxed);
        if (before == after && version == word >> kVersionShift) {
            std::memcpy(&out, words, sizeof out);
            return word;
        }
    }
}

bool ControlStore::publish(const ControlState& state, std::uint64_t basis, std::uint64_t* newWord)
{
    int slot = takeSlot();
    while (slot < 0) {
        // More writers at once than slots: only possible with kSlots threads changing the
        // state together.
        slot = takeSlot();
    }
    const std::uint64_t version = (basis >> kVersionShift) + 1;
    write(slot, state, version);
    const std::uint64_t word = version << kVersionShift | static_cast<std::uint64_t>(slot);
    std::uint64_t expected = basis;
    if (current.compare_exchange_strong(expected, word, std::memory_order_acq_rel, std::memory_order_acquire)) {
        giveSlot(static_cast<int>(basis & kSlotMask));
        if (newWord != nullptr) {
            *newWord = word;
        }
        return true;
    }
    giveSlot(slot);
    return false;
}

int ControlStore::takeSlot()
{
    std::uint64_t head = freeSlots.load(std::memory_order_acquire);
    for (;;) {
        const std::uint64_t top = head & kSlotMask;
        if (top == 0) {
            return -1;
        }
        const std::uint64_t below = slots[top - 1].next.load(std::memory_order_relaxed);
        const std::uint64_t next = ((head >> kVersionShift) + 1) << kVersionShift | below;
        if (freeSlots.compare_exchange_weak(head, next, std::memory_order_acquire, std::memory_order_acquire)) {
            return static_cast<int>(top - 1);
        }
    }
}

void ControlStore::giveSlot(int slot)
{
    std::uint64_t head = freeSlots.load(std::memory_order_relaxed);
    for (;;) {
        slots[slot].next.store(static_cast<std::uint32_t>(head & kSlotMask), std::memory_order_relaxed);
        const std::uint64_t next = ((head >> kVersionShift) + 1) << kVersionShift | static_cast<std::uint64_t>(slot + 1);
        if (freeSlots.compare_exchange_weak(head, next, std::memory_order_release, std::memory_order_relaxed)) {
            return;
        }
    }
}
