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
