// Decodes the uncompressed 24- and 32-bit Windows bitmaps the module carries: a whole file
// (starting with the "BM" file header) or a packed DIB (starting at its BITMAPINFOHEADER,
// as a Windows RT_BITMAP resource holds it). Rows may run bottom-up or top-down; 32-bit
// pixels may be BI_RGB (the fourth byte unused) or BI_BITFIELDS. Anything else, and every
// truncated or inconsistent input, is refused without reading past the bytes given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gui/GuiTypes.h"

enum class BmpStatus
{
    ok = 0,
    empty,       // no bytes
    truncated,   // a header or the pixel rows end early
    malformed,   // fields that contradict each other or the format
    unsupported, // a valid bitmap of a kind this decoder does not read (palette, RLE, 16-bit...)
    tooLarge,    // wider or taller than kBmpMaxSide
};

constexpr CCoord kBmpMaxSide = 16384;

struct DecodedBmp
{
    CCoord width = 0;
    CCoord height = 0;
    std::vector<std::uint32_t> pixels; // rows from the top, 0xFFRRGGBB
};

// On anything but ok, out is left empty.
BmpStatus decodeBmp(const std::uint8_t* data, std::size_t size, DecodedBmp& out);

// A few words for an error message ("truncated").
const char* describeBmpStatus(BmpStatus status);
