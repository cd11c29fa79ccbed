// Writes BMP files and packed DIBs in memory, for the decoder's tests and the fake resources.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct BmpLayout
{
    int bitCount = 24;         // 24 or 32
    bool fileHeader = true;    // "BM" file, or a packed DIB starting at the info header
    bool topDown = false;      // negative height
    bool bitfields = false;    // BI_BITFIELDS (32-bit only)
    std::uint32_t infoSize = 40;
    // BI_BITFIELDS masks (in the V2+ header, or after a 40-byte one).
    std::uint32_t redMask = 0x00FF0000u;
    std::uint32_t greenMask = 0x0000FF00u;
    std::uint32_t blueMask = 0x000000FFu;
};

// pixel(x, y) gives 0xRRGGBB with y counted from the top. For bit fields other than
// 8-8-8, pixel gives the raw 32-bit word instead.
std::vector<std::uint8_t> makeBmp(int width, int height, const std::function<std::uint32_t(int, int)>& pixel,
                                  const BmpLayout& layout = {});

// Offsets of fields, for tests that damage them (in a file with its 14-byte header).
namespace bmpfield {
constexpr std::size_t fileSize = 2;
constexpr std::size_t pixelOffset = 10;
constexpr std::size_t infoSize = 14;
constexpr std::size_t width = 18;
constexpr std::size_t height = 22;
constexpr std::size_t planes = 26;
constexpr std::size_t bitCount = 28;
constexpr std::size_t compression = 30;
constexpr std::size_t colorsUsed = 46;
} // namespace bmpfield

void putU16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t v);
void putU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v);
