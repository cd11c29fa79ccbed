// The editor's bitmaps as the editor relies on them (size, and so frame count and frame
// size), at 100 % and as drawn for the window's other scales, and a reader of the bitmap header that both the Linux test and the Windows check
// use: a packed DIB starts at its BITMAPINFOHEADER, a .bmp file has a 14-byte file header
// before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct ExpectedBitmap
{
    int id;
    int width;
    int height;
    int frames = 1;
    int scalePercent = 100;
};

inline constexpr ExpectedBitmap kExpectedBitmaps[] = {
    {1000, 400, 300, 1},  // background
    {1004, 30, 30, 2},    // type key, 2 frames of 30 x 15
    {1005, 40, 100, 5},   // type labels, 5 frames of 40 x 20
    {1006, 22, 22, 1},    // slider handle
    {1007, 30, 100, 1},   // slider track
    {1008, 28, 1708, 61}, // knob, 61 frames of 28 x 28
    {1009, 250, 230, 1},  // about screen
    {1010, 9, 30, 2},     // double key, 2 frames of 9 x 15
    {1011, 9, 30, 2},     // halve key, 2 frames of 9 x 15
    {1012, 20, 160, 2},   // page key, 2 frames of 20 x 80
};
constexpr int kExpectedBitmapCount = sizeof kExpectedBitmaps / sizeof kExpectedBitmaps[0];

// Every bitmap at 100, 150 and 200 % (ids plus 0, 500, 1000): each side times the scale
// rounded down, a strip's frames each rounded down (the type key's 15-pixel frames are 22
// high at 150 %).
struct ExpectedBitmapSet
{
    ExpectedBitmap bitmaps[3 * kExpectedBitmapCount];
    constexpr const ExpectedBitmap* begin() const { return bitmaps; }
    constexpr const ExpectedBitmap* end() const { return bitmaps + 3 * kExpectedBitmapCount; }
};
inline constexpr ExpectedBitmapSet expectedBitmapsAtEveryScale()
{
    ExpectedBitmapSet set{};
    constexpr int kScales[] = {100, 150, 200};
    int n = 0;
    for (const int scale : kScales) {
        for (const ExpectedBitmap& b : kExpectedBitmaps) {
            set.bitmaps[n++] = {b.id + (scale - 100) * 10, b.width * scale / 100,
                                b.frames * (b.height / b.frames * scale / 100), b.frames, scale};
        }
    }
    return set;
}

// Ids the module must not answer: neighbours of real ones, 0, negative, and ids that
// would alias a real one if cut to 16 bits.
inline constexpr int kUnknownBitmapIds[] = {0,    -1,   999,  1001, 1003,         1013,          1499,
                                            1501, 1513, 2001, 2013, 1000 + 65536, -65536 + 1000};

struct DibHeader
{
    bool valid = false;     // a complete BITMAPINFOHEADER whose pixels all lie in the data
    std::int32_t width = 0;
    std::int32_t height = 0; // negative for rows stored top-down
    std::uint16_t bitCount = 0;
    std::uint32_t compression = 0;
};

inline std::uint32_t readLe32(const std::uint8_t* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Reads the header of a packed DIB of `size` bytes (pixels right after a 40-byte header
// and no palette, as 24-bit images have), or of a .bmp file when fileHeader is set.
inline DibHeader readDibHeader(const std::uint8_t* data, std::size_t size, bool fileHeader)
{
    DibHeader h;
    std::size_t info = 0;
    std::size_t pixels = 40;
    if (fileHeader) {
        if (size < 14 || data[0] != 'B' || data[1] != 'M' || readLe32(data + 2) != size) {
            return h;
        }
        info = 14;
        pixels = readLe32(data + 10);
    }
    if (size < info + 40 || readLe32(data + info) != 40) {
        return h;
    }
    h.width = static_cast<std::int32_t>(readLe32(data + info + 4));
    h.height = static_cast<std::int32_t>(readLe32(data + info + 8));
    h.bitCount = static_cast<std::uint16_t>(data[info + 14] | (data[info + 15] << 8));
    h.compression = readLe32(data + info + 16);
    const std::uint16_t planes = static_cast<std::uint16_t>(data[info + 12] | (data[info + 13] << 8));
    if (planes != 1 || h.width <= 0 || h.height == 0 || h.bitCount == 0) {
        return h;
    }
    const std::size_t rows = static_cast<std::size_t>(h.height < 0 ? -static_cast<std::int64_t>(h.height) : h.height);
    const std::size_t rowBytes = ((static_cast<std::size_t>(h.width) * h.bitCount + 31) / 32) * 4;
    h.valid = pixels >= info + 40 && pixels <= size && size - pixels >= rowBytes * rows;
    return h;
}
