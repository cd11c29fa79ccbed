// The module's bitmap resources, found by id. On Windows these are the DLL's RT_BITMAP
// resources (a packed DIB: the data starts at its BITMAPINFOHEADER); on Linux the same BMP
// files are compiled into the module whole (starting with their "BM" file header).
#pragma once

#include <cstddef>
#include <cstdint>

struct BitmapResourceBytes
{
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

// Empty (null data) when the module holds no bitmap of that id.
BitmapResourceBytes findBitmapResource(int id);

// The id of a bitmap's picture drawn for a scale of the window (100, 150 or 200 percent):
// the id itself at 100 %, plus 500 at 150 % and plus 1000 at 200 % (1008, 1508, 2008).
constexpr int bitmapResourceIdAt(int id, int scalePercent)
{
    return id + (scalePercent - 100) * 10;
}
