// Hand-made Standard MIDI Files for the tests, byte by byte.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

inline Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline Bytes vlq(std::uint32_t value)
{
    Bytes bytes{static_cast<std::uint8_t>(value & 0x7F)};
    while ((value >>= 7) != 0) {
        bytes.insert(bytes.begin(), static_cast<std::uint8_t>(0x80 | (value & 0x7F)));
    }
    return bytes;
}

inline Bytes be32(std::uint32_t value)
{
    return {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
            static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

inline Bytes be16(std::uint16_t value)
{
    return {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

inline Bytes header(int format, int tracks, std::uint16_t division)
{
    return Bytes{'M', 'T', 'h', 'd'} + be32(6) + be16(static_cast<std::uint16_t>(format)) +
           be16(static_cast<std::uint16_t>(tracks)) + be16(division);
}

// An SMPTE division: frames per second (24, 25, 29, 30) and ticks per frame.
inline std::uint16_t smpte(int framesPerSecond, int ticksPerFrame)
{
    return static_cast<std::uint16_t>(((-framesPerSecond) & 0xFF) << 8 | ticksPerFrame);
}

inline Bytes chunk(const char (&tag)[5], const Bytes& body)
{
    return Bytes{static_cast<std::uint8_t>(tag[0]), static_cast<std::uint8_t>(tag[1]),
                 static_cast<std::uint8_t>(tag[2]), static_cast<std::uint8_t>(tag[3])} +
           be32(static_cast<std::uint32_t>(body.size())) + body;
}

inline Bytes track(const Bytes& body)
{
    return chunk("MTrk", body);
}

// One event: the delta time, then the bytes as they stand in the file.
inline Bytes at(std::uint32_t delta, std::initializer_list<std::uint8_t> bytes)
{
    return vlq(delta) + Bytes(bytes);
}

inline Bytes tempo(std::uint32_t delta, std::uint32_t microsPerQuarter)
{
    return at(delta, {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(microsPerQuarter >> 16),
                      static_cast<std::uint8_t>(microsPerQuarter >> 8), static_cast<std::uint8_t>(microsPerQuarter)});
}

inline Bytes endOfTrack(std::uint32_t delta = 0)
{
    return at(delta, {0xFF, 0x2F, 0x00});
}
