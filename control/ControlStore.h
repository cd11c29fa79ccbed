// The control side's state, shared by every thread without a lock.
//
// The state is one ControlState record. A change (setParameter, setProgram, a program's name
// or copy) is made on a private copy of the newest record and published with one atomic
// compare-and-swap of the word that names the newest record (version and slot); should
// another thread publish first, the change is made again on that record. So no thread ever
// waits for another, every change lands whole and in one order, and a thread reading right
// after its own change finds it (or a later one). The audio side takes the newest record at
// the start of each call the same way.
//
// Records live in a pool of kSlots slots made with the object; a slot that stops being the
// newest goes back to the pool at once. Its readers may still be copying it: each slot
// carries a sequence count, odd while it is being written, and a reader that finds it
// changed (or finds a different version in it) copies the newest again. Slots are taken
// from and returned to a lock-free stack whose head carries a count against reuse (ABA).
// A writer holds one slot while it builds, so up to kSlots - 1 threads can change the state
// at the same moment without waiting; hosts use three.
//
// Words are copied with atomic loads (acquire) and stores (release), which on x86 are plain
// moves, so that the copies are no data race for the language (nor for ThreadSanitizer).
#pragma once

#include <atomic>
#include <cstdint>

#include "control/ControlState.h"

class ControlStore
{
public:
    static constexpr int kSlots = 16;

    // Before any other call: the first record.
    void initialise(const ControlState& first);

    // The word naming the newest record; it changes with every publication.
    std::uint64_t newest() const { return current.load(std::memory_order_acquire); }
    // Copies the newest record; answers its word.
    std::uint64_t read(ControlState& out) const;
    // Publishes `state` as the successor of the record named `basis`; false (nothing
    // published) when another record was published since. newWord receives the new word.
    bool publish(const ControlState& state, std::uint64_t basis, std::uint64_t* newWord = nullptr);

    // Applies change(ControlState&) -> bool (false: nothing to publish) to the newest record
    // until it is published on top of the record it was made from. Answers whether anything
    // was published. `change` may run more than once and must depend on nothing but its
    // argument (and what it captured by value).
    template <typename Change>
    bool update(Change&& change)
    {
        ControlState state;
        for (;;) {
            const std::uint64_t basis = read(state);
            if (!change(state)) {
                return false;
            }
            if (publish(state, basis)) {
                return true;
            }
        }
    }

private:
    static constexpr int kWords = static_cast<int>((sizeof(ControlState) + 7) / 8);
    static constexpr std::uint64_t kSlotMask = 0xFFFF;
    static constexpr int kVersionShift = 16;

    struct Slot
    {
        std::atomic<std::uint64_t> sequence{0};
        std::atomic<std::uint64_t> version{0};
        std::atomic<std::uint32_t> next{0}; // in the free stack: the slot below, plus one
        std::atomic<std::uint64_t> words[kWords];
    };

    int takeSlot();
    void giveSlot(int slot);
    void write(int slot, const ControlState& state, std::uint64_t version);

    Slot slots[kSlots];
    std::atomic<std::uint64_t> current{0};   // version << 16 | slot
    std::atomic<std::uint64_t> freeSlots{0}; // count << 16 | (slot + 1); low bits 0: empty
};
