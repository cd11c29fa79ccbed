/*
 * Turns the bytes of a BMP file or packed DIB into opaque pixels, rows from the top. decodeBmp
 * works from the front of the data to the back: header size, header fields, colour masks, then the
 * place and extent of the rows, and it reads no pixel until these have passed. The order matters,
 * because each length check covers the reads after it, and the limit on the sides comes before the
 * size arithmetic. The small readers check no bounds themselves, so the caller must have done so.
 */
#include "platform/gui/BmpDecoder.h"

#include <cstdint>
#include <new>
#include <utility>

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;

// Joined byte by byte, low byte first, so p needs no alignment and the host's byte order does not
// matter: 0x18 0x00 gives 24.
std::uint16_t u16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Each byte is widened to unsigned 32 bits before its shift; as a plain int, a high byte of 0x80
// or more would be shifted into the sign bit.
std::uint32_t u32(const std::uint8_t* p)
{
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
           (std::uint32_t{p[3]} << 24);
}

// Heights need the sign: the bytes FE FF FF FF give -2, a picture of two rows stored from the top.
std::int32_t i32(const std::uint8_t* p)
{
    return static_cast<std::int32_t>(u32(p));
}

// One colour channel of a BI_BITFIELDS pixel: its mask, where it starts and how wide it is.
struct Channel
{
    std::uint32_t mask = 0;
    int shift = 0;
    // At least 1 after a successful set; extract divides by a number made from it and must not see
    // 0.
    int bits = 0;

    // False for an empty or broken (non-contiguous) mask.
    bool set(std::uint32_t m)
    {
        mask = m;
        if (m == 0) {
            return false;
        }
        shift = 0;
        // Ends because m is not 0 here, so some bit is found.
        while (((m >> shift) & 1u) == 0) {
            ++shift;
        }
        // With the low zeros gone, an unbroken run of ones shares no bit with itself plus one:
        // 0xFF and 0x100 give 0, but the broken 101 and 110 (binary) share 100.
        const std::uint32_t run = m >> shift;
        if ((run & (run + 1u)) != 0) {
            return false;
        }
        bits = 0;
        // The bound comes first because a full 32-bit mask would otherwise lead to a shift by 32,
        // which is undefined.
        while (bits < 32 && ((run >> bits) & 1u) != 0) {
            ++bits;
        }
        return true;
    }

    // The channel scaled to 0..255 (rounded), whatever its width.
    std::uint32_t extract(std::uint32_t pixel) const
    {
        const std::uint32_t v = (pixel & mask) >> shift;
        // A wide channel just drops its low bits: the 10-bit value 1023 becomes 1023 >> 2 = 255.
        if (bits >= 8) {
            return v >> (bits - 8);
        }
        // For a narrow channel, top is its largest value and half of it is added to round. With 5
        // bits, 16 becomes (16 x 255 + 15) / 31 = 132, and 31 becomes 255.
        const std::uint32_t top = (1u << bits) - 1u;
        return (v * 255u + top / 2u) / top;
    }
};

bool knownInfoHeaderSize(std::uint32_t size)
{
    // BITMAPINFOHEADER and its V2, V3, V4 and V5 extensions.
    return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

} // namespace

BmpStatus decodeBmp(const std::uint8_t* data, std::size_t size, DecodedBmp& out)
{
    // Cleared before any check, so that each early return leaves out empty.
    out = DecodedBmp{};
    if (data == nullptr || size == 0) {
        return BmpStatus::empty;
    }
    // The two forms cannot be confused: "BM" read as the low half of a header size is 0x4D42, and
    // no accepted header size has that low half.
    const bool wholeFile = size >= 2 && data[0] == 'B' && data[1] == 'M';
    const std::size_t info = wholeFile ? kFileHeaderSize : 0;
    // Only the header's own size word is needed so far; the rest is checked once that size is
    // known.
    if (size < info + 4) {
        return BmpStatus::truncated;
    }
    const std::uint32_t infoSize = u32(data + info);
    if (infoSize == 12) {
        return BmpStatus::unsupported; // the old OS/2 core header
    }
    if (!knownInfoHeaderSize(infoSize)) {
        return BmpStatus::malformed;
    }
    // The subtraction cannot wrap after the check above. Passing it means at least 40 header bytes
    // are present, which covers the fixed offsets read next.
    if (size - info < infoSize) {
        return BmpStatus::truncated;
    }
    const std::int32_t width = i32(data + info + 4);
    const std::int32_t rawHeight = i32(data + info + 8);
    const std::uint16_t planes = u16(data + info + 12);
    const std::uint16_t bitCount = u16(data + info + 14);
    const std::uint32_t compression = u32(data + info + 16);
    const std::uint32_t colorsUsed = u32(data + info + 32);

    if (planes != 1) {
        return BmpStatus::malformed;
    }
    if (bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16) {
        return BmpStatus::unsupported;
    }
    if (bitCount != 24 && bitCount != 32) {
        return BmpStatus::malformed;
    }
    if (compression != kBiRgb && compression != kBiBitfields) {
        return BmpStatus::unsupported;
    }
    if (compression == kBiBitfields && bitCount != 32) {
        return BmpStatus::malformed; // bit fields describe 16- and 32-bit pixels only
    }
    // INT32_MIN is refused because its negation does not fit in 32 bits and the next step negates
    // negative heights.
    if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN) {
        return BmpStatus::malformed;
    }
    const bool topDown = rawHeight < 0;
    const std::int32_t height = topDown ? -rawHeight : rawHeight;
    // With both sides at most 16384 and four bytes per pixel, the pixel bytes come to at most
    // 2^30, so the products below fit even a 32-bit size_t.
    if (width > kBmpMaxSide || height > kBmpMaxSide) {
        return BmpStatus::tooLarge;
    }

    // The masks lie in a V2+ header, or in three words right after a plain one.
    std::size_t headerEnd = info + infoSize;
    Channel red;
    Channel green;
    Channel blue;
    if (compression == kBiBitfields) {
        // The same offset serves both layouts: 40 bytes in is the end of a plain header and the
        // first mask field of a longer one. Only the plain header needs headerEnd moved, as
        // infoSize already counts the masks otherwise.
        std::size_t masks = info + 40;
        if (infoSize == 40) {
            if (size - headerEnd < 12) {
                return BmpStatus::truncated;
            }
            headerEnd += 12;
        }
        // Overlapping masks are refused too. An alpha mask in a longer header is not read, since
        // the result is opaque anyway.
        if (!red.set(u32(data + masks)) || !green.set(u32(data + masks + 4)) || !blue.set(u32(data + masks + 8)) ||
            (red.mask & green.mask) != 0 || (red.mask & blue.mask) != 0 || (green.mask & blue.mask) != 0) {
            return BmpStatus::malformed;
        }
    } else {
        // A BI_RGB pixel is stored blue, green, red, unused; read as a little-endian word, that
        // puts red in bits 16 to 23.
        red.set(0x00FF0000u);
        green.set(0x0000FF00u);
        blue.set(0x000000FFu);
    }

    std::size_t pixelStart = 0;
    if (wholeFile) {
        // The file header names the start of the pixels. A gap after the headers is allowed, an
        // overlap with them is not.
        pixelStart = u32(data + 10);
        if (pixelStart < headerEnd) {
            return BmpStatus::malformed;
        }
    } else {
        // A packed DIB: an optional colour table follows the header, then the rows.
        if (colorsUsed > 65536u) {
            return BmpStatus::malformed;
        }
        pixelStart = headerEnd + std::size_t{colorsUsed} * 4u;
    }
    // Must come before the subtraction from size below, which would wrap.
    if (pixelStart > size) {
        return BmpStatus::truncated;
    }

    const std::size_t bytesPerPixel = bitCount / 8u;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * bytesPerPixel;
    // Rows are padded to a multiple of four bytes: 3 pixels of 24 bits take 9 bytes and a stride
    // of 12. Two such rows need 12 + 9 = 21 bytes.
    const std::size_t stride = (rowBytes + 3u) / 4u * 4u;
    // The last row may lack its padding; every pixel must be there.
    const std::size_t needed = stride * static_cast<std::size_t>(height - 1) + rowBytes;
    if (size - pixelStart < needed) {
        return BmpStatus::truncated;
    }

    // Built apart from out, which is touched again only on success.
    DecodedBmp result;
    try {
        result.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    } catch (const std::bad_alloc&) {
        return BmpStatus::tooLarge;
    }
    result.width = width;
    result.height = height;
    for (std::int32_t y = 0; y < height; ++y) {
        // In a bottom-up picture of height 3, output row 0 comes from stored row 2.
        const std::int32_t stored = topDown ? y : height - 1 - y;
        const std::uint8_t* in = data + pixelStart + stride * static_cast<std::size_t>(stored);
        std::uint32_t* row = result.pixels.data() + static_cast<std::size_t>(y) * width;
        for (std::int32_t x = 0; x < width; ++x, in += bytesPerPixel) {
            std::uint32_t r;
            std::uint32_t g;
            std::uint32_t b;
            // Read as single bytes: a four-byte read at the last pixel could run past the end when
            // the last row has no padding.
            if (bitCount == 24) {
                b = in[0];
                g = in[1];
                r = in[2];
            } else {
                const std::uint32_t pixel = u32(in);
                r = red.extract(pixel);
                g = green.extract(pixel);
                b = blue.extract(pixel);
            }
            row[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    out = std::move(result);
    return BmpStatus::ok;
}

const char* describeBmpStatus(BmpStatus status)
{
    // The strings are literals, so the caller frees nothing; a value outside the enumeration falls
    // through to the last return.
    switch (status) {
    case BmpStatus::ok:
        return "ok";
    case BmpStatus::empty:
        return "no data";
    case BmpStatus::truncated:
        return "truncated";
    case BmpStatus::malformed:
        return "malformed header";
    case BmpStatus::unsupported:
        return "unsupported kind of bitmap";
    case BmpStatus::tooLarge:
        return "too large";
    }
    return "unknown";
}
