/*
 * Lays out an uncompressed 24- or 32-bit bitmap byte by byte in a zero-filled vector: optional
 * file header, info header, masks, then rows. makeBmp works out all offsets and the total size
 * first, because putU16 and putU32 index without a bounds check and need the bytes to exist
 * already. Both store the low byte first whatever the machine's own order, and tests also use them
 * to overwrite single fields of a finished image.
 */
#include "tests/gui/BmpBuilder.h"

void putU16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t v)
{
    bytes[at] = static_cast<std::uint8_t>(v);
    bytes[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void putU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

std::vector<std::uint8_t> makeBmp(int width, int height, const std::function<std::uint32_t(int, int)>& pixel,
                                  const BmpLayout& layout)
{
    const std::size_t fileHeader = layout.fileHeader ? 14 : 0;
    // A 40-byte header gets 12 more bytes for the masks. A longer one already covers offsets 40 to
    // 51, so the same mask writes land inside it and the rows stay where they are.
    const std::size_t masksAfter = layout.bitfields && layout.infoSize == 40 ? 12 : 0;
    const std::size_t pixelStart = fileHeader + layout.infoSize + masksAfter;
    const std::size_t bytesPerPixel = static_cast<std::size_t>(layout.bitCount) / 8;
    // Rows are rounded up to four bytes: 5 pixels of 24 bits take 15 bytes, and (15 + 3) / 4 * 4
    // gives 16. The padding keeps the vector's zeros.
    const std::size_t stride = (static_cast<std::size_t>(width) * bytesPerPixel + 3) / 4 * 4;
    std::vector<std::uint8_t> bytes(pixelStart + stride * static_cast<std::size_t>(height), 0);

    if (layout.fileHeader) {
        bytes[0] = 'B';
        bytes[1] = 'M';
        putU32(bytes, 2, static_cast<std::uint32_t>(bytes.size()));
        putU32(bytes, 10, static_cast<std::uint32_t>(pixelStart));
    }
    const std::size_t info = fileHeader;
    putU32(bytes, info, layout.infoSize);
    putU32(bytes, info + 4, static_cast<std::uint32_t>(width));
    putU32(bytes, info + 8, static_cast<std::uint32_t>(layout.topDown ? -height : height));
    putU16(bytes, info + 12, 1);
    putU16(bytes, info + 14, static_cast<std::uint16_t>(layout.bitCount));
    putU32(bytes, info + 16, layout.bitfields ? 3u : 0u);
    putU32(bytes, info + 20, static_cast<std::uint32_t>(stride * static_cast<std::size_t>(height)));
    putU32(bytes, info + 24, 2835);
    putU32(bytes, info + 28, 2835);
    if (layout.bitfields) {
        putU32(bytes, info + 40, layout.redMask);
        putU32(bytes, info + 44, layout.greenMask);
        putU32(bytes, info + 48, layout.blueMask);
    }
    // With the default masks the pixel goes through the RGB path below, so even a bit-field image
    // gets the junk fourth byte.
    const bool rawWords = layout.bitfields &&
                          (layout.redMask != 0x00FF0000u || layout.greenMask != 0x0000FF00u || layout.blueMask != 0xFFu);
    for (int y = 0; y < height; ++y) {
        // Bottom-up files store the last row first: with height 3, y = 0 goes to stored row 2.
        const int stored = layout.topDown ? y : height - 1 - y;
        std::uint8_t* row = bytes.data() + pixelStart + stride * static_cast<std::size_t>(stored);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = pixel(x, y);
            std::uint8_t* out = row + static_cast<std::size_t>(x) * bytesPerPixel;
            if (rawWords) {
                for (int i = 0; i < 4; ++i) {
                    out[i] = static_cast<std::uint8_t>(p >> (8 * i));
                }
                continue;
            }
            out[0] = static_cast<std::uint8_t>(p);
            out[1] = static_cast<std::uint8_t>(p >> 8);
            out[2] = static_cast<std::uint8_t>(p >> 16);
            if (bytesPerPixel == 4) {
                out[3] = 0x5A; // an unused byte that must not show
            }
        }
    }
    return bytes;
}
