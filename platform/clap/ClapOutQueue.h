// What the window tells the host about parameters (gestures and values), from the main
// thread to the next process() or flush(), which the host never runs at the same time as
// each other: one writer, one reader, no lock, no allocation.
#pragma once

#include <atomic>
#include <cstdint>

struct ClapOutEvent
{
    enum Kind : std::uint8_t
    {
        gestureBegin,
        changed,
        gestureEnd,
    };
    Kind kind;
    std::uint32_t id;
    double value;
};

class ClapOutQueue
{
public:
    static constexpr std::uint32_t kCapacity = 256; // a power of two

    // Main thread. False (the event dropped) when full: the host is not draining it.
    bool push(const ClapOutEvent& event)
    {
        const std::uint32_t tail = written.load(std::memory_order_relaxed);
        if (tail - read.load(std::memory_order_acquire) == kCapacity) {
            return false;
        }
        slots[tail % kCapacity] = event;
        written.store(tail + 1, std::memory_order_release);
        return true;
    }

    // process() or flush(). False when empty.
    bool peek(ClapOutEvent& event) const
    {
        const std::uint32_t head = read.load(std::memory_order_relaxed);
        if (head == written.load(std::memory_order_acquire)) {
            return false;
        }
        event = slots[head % kCapacity];
        return true;
    }
    void pop() { read.store(read.load(std::memory_order_relaxed) + 1, std::memory_order_release); }

private:
    ClapOutEvent slots[kCapacity] = {};
    std::atomic<std::uint32_t> written{0};
    std::atomic<std::uint32_t> read{0};
};
