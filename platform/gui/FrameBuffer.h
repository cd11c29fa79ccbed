// The picture of a frame: width x height pixels, rows from the top, each pixel one 32-bit
// word 0xAARRGGBB (alpha in the top byte; a finished picture is opaque). This is the layout
// X11 TrueColor images of depth 24/32 and 32-bit Windows DIBs expect on a little-endian
// machine, so both windows present it without conversion.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gui/GuiTypes.h"

class FrameBuffer
{
public:
    FrameBuffer(CCoord width, CCoord height);

    CCoord width() const { return w; }
    CCoord height() const { return h; }
    CRect bounds() const { return {0, 0, w, h}; }
    std::uint32_t* row(CCoord y) { return pixels.data() + static_cast<std::size_t>(y) * w; }
    const std::uint32_t* row(CCoord y) const { return pixels.data() + static_cast<std::size_t>(y) * w; }
    std::uint32_t* data() { return pixels.data(); }
    const std::uint32_t* data() const { return pixels.data(); }
    // Bytes from one row to the next.
    int stride() const { return w * 4; }

    static constexpr std::uint32_t pack(const CColor& c)
    {
        return (std::uint32_t{c.alpha} << 24) | (std::uint32_t{c.red} << 16) | (std::uint32_t{c.green} << 8) |
               std::uint32_t{c.blue};
    }
    static constexpr CColor unpack(std::uint32_t p)
    {
        return {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8), static_cast<std::uint8_t>(p),
                static_cast<std::uint8_t>(p >> 24)};
    }

private:
    CCoord w;
    CCoord h;
    std::vector<std::uint32_t> pixels;
};
