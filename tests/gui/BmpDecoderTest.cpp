// The BMP decoder on the layouts bitmap resources come in, and on damaged input.
#include <gtest/gtest.h>

#include <string>

#include "platform/gui/BmpDecoder.h"
#include "tests/gui/BmpBuilder.h"

namespace {

// A picture whose every pixel differs from its neighbours, in both coordinates.
std::uint32_t probe(int x, int y)
{
    // The channels follow different formulas, so swapped colours, flipped rows and a wrong stride
    // all change the result: probe(1, 0) is red 42, green 9, blue 77, or 0x2A094D.
    return (static_cast<std::uint32_t>(x * 37 + 5) & 0xFFu) << 16 | (static_cast<std::uint32_t>(y * 53 + 9) & 0xFFu) << 8 |
           (static_cast<std::uint32_t>(x * y + 77) & 0xFFu);
}

struct GoodCase
{
    // Becomes part of the test's name, so it must be unique in its table and made of letters and
    // digits.
    const char* name;
    int width;
    int height;
    BmpLayout layout;
};

class GoodBitmap : public ::testing::TestWithParam<GoodCase>
{
};

TEST_P(GoodBitmap, DecodesEveryPixelInPlace)
{
    const GoodCase& c = GetParam();
    const std::vector<std::uint8_t> bytes = makeBmp(c.width, c.height, probe, c.layout);
    DecodedBmp out;
    // These are ASSERTs because the loop below indexes out.pixels by the expected size; going on
    // after a failed decode could read past the vector.
    ASSERT_EQ(decodeBmp(bytes.data(), bytes.size(), out), BmpStatus::ok);
    ASSERT_EQ(out.width, c.width);
    ASSERT_EQ(out.height, c.height);
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            // Decoded rows run from the top with no padding between them, whatever the file's row
            // order, and come out opaque although probe leaves the top byte zero.
            ASSERT_EQ(out.pixels[static_cast<std::size_t>(y) * c.width + x], 0xFF000000u | probe(x, y))
                << "at " << x << "," << y;
        }
    }
}

// Leaves the masks at their 8-8-8 defaults. A test that wants others sets them on the result, and
// makeBmp then writes its pixel values as raw words.
BmpLayout layout(int bitCount, bool fileHeader, bool topDown, bool bitfields = false, std::uint32_t infoSize = 40)
{
    BmpLayout l;
    l.bitCount = bitCount;
    l.fileHeader = fileHeader;
    l.topDown = topDown;
    l.bitfields = bitfields;
    l.infoSize = infoSize;
    return l;
}

// Widths 1, 3 and 5 leave 24-bit rows with padding of 1, 3 and 1 bytes.
INSTANTIATE_TEST_SUITE_P(
    Layouts, GoodBitmap,
    ::testing::Values(GoodCase{"File24BottomUp", 5, 4, layout(24, true, false)},
                      GoodCase{"File24TopDown", 3, 6, layout(24, true, true)},
                      GoodCase{"File24OnePixelWide", 1, 7, layout(24, true, false)},
                      GoodCase{"File32Rgb", 4, 3, layout(32, true, false)},
                      GoodCase{"File32RgbTopDown", 4, 3, layout(32, true, true)},
                      GoodCase{"File32BitfieldsMasksAfterHeader", 3, 3, layout(32, true, false, true)},
                      GoodCase{"File32BitfieldsV4Header", 3, 2, layout(32, true, true, true, 108)},
                      GoodCase{"File32BitfieldsV5Header", 2, 3, layout(32, true, false, true, 124)},
                      GoodCase{"PackedDib24", 5, 3, layout(24, false, false)},
                      GoodCase{"PackedDib32Rgb", 3, 3, layout(32, false, true)},
                      GoodCase{"PackedDibBitfields", 3, 4, layout(32, false, false, true)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BmpDecoder, BitfieldsOfOtherWidthsScaleToEightBits)
{
    // 10-10-10 and a 2-bit channel: full scale stays full scale, zero stays zero.
    BmpLayout l = layout(32, true, false, true);
    // Red takes bits 20 to 29, green bits 10 to 19 and blue bits 0 and 1. Bits 2 to 9 belong to no
    // channel.
    l.redMask = 0x3FF00000u;
    l.greenMask = 0x000FFC00u;
    l.blueMask = 0x00000003u;
    // The first word has all the mask bits set. The second holds red 0x20000000 >> 20 = 0x200,
    // green 0x400 >> 10 = 1 and blue 1.
    const auto bytes = makeBmp(2, 1, [](int x, int) { return x == 0 ? 0x3FFFFC03u : 0x20000401u; }, l);
    DecodedBmp out;
    ASSERT_EQ(decodeBmp(bytes.data(), bytes.size(), out), BmpStatus::ok);
    EXPECT_EQ(out.pixels[0], 0xFFFFFFFFu);
    // red 0x200 of 10 bits -> 0x80; green 1 of 10 bits -> 0; blue 1 of 2 bits -> 85.
    EXPECT_EQ(out.pixels[1], 0xFF800055u);
}

TEST(BmpDecoder, TheUnusedFourthByteDoesNotShow)
{
    // makeBmp puts 0x5A in the fourth byte, so a decoder that took it for alpha would give
    // 0x5A123456.
    const auto bytes = makeBmp(1, 1, [](int, int) { return 0x123456u; }, layout(32, true, false));
    DecodedBmp out;
    ASSERT_EQ(decodeBmp(bytes.data(), bytes.size(), out), BmpStatus::ok);
    EXPECT_EQ(out.pixels[0], 0xFF123456u);
}

TEST(BmpDecoder, TheLastRowMayLackItsPadding)
{
    auto bytes = makeBmp(1, 2, probe, layout(24, true, false));
    // One 24-bit pixel is 3 bytes plus 1 of padding, so the byte cut off here is padding and the
    // pixel data is still complete.
    bytes.resize(bytes.size() - 1);
    DecodedBmp out;
    EXPECT_EQ(decodeBmp(bytes.data(), bytes.size(), out), BmpStatus::ok);
}

struct Damage
{
    const char* name;
    BmpStatus expected;
    // Changes a valid file in place. It gets a fresh copy in each test, so the cases cannot affect
    // one another.
    std::function<void(std::vector<std::uint8_t>&)> apply;
};

class DamagedBitmap : public ::testing::TestWithParam<Damage>
{
};

TEST_P(DamagedBitmap, IsRefusedAndLeavesNothing)
{
    // Four 24-bit pixels fill 12 bytes exactly, so there is no padding and a cut at the end always
    // loses pixel data. The whole file is 54 + 3 * 12 = 90 bytes.
    std::vector<std::uint8_t> bytes = makeBmp(4, 3, probe, layout(24, true, false));
    GetParam().apply(bytes);
    DecodedBmp out;
    // A stale width, so that the zero expected below shows decodeBmp clearing the result on
    // failure and not just leaving it untouched.
    out.width = 99;
    EXPECT_EQ(decodeBmp(bytes.data(), bytes.size(), out), GetParam().expected);
    EXPECT_EQ(out.width, 0);
    EXPECT_EQ(out.height, 0);
    EXPECT_TRUE(out.pixels.empty());
}

// The lambda captures at and v by copy, as it runs long after this call has returned, when the
// parameter table is used.
auto field32(std::size_t at, std::uint32_t v)
{
    return [=](std::vector<std::uint8_t>& b) { putU32(b, at, v); };
}

auto field16(std::size_t at, std::uint16_t v)
{
    return [=](std::vector<std::uint8_t>& b) { putU16(b, at, v); };
}

auto cutTo(std::size_t size)
{
    return [=](std::vector<std::uint8_t>& b) { b.resize(size); };
}

// Each case breaks one thing in the 90-byte file, so the status can be traced to it. Pixel offset
// 60 leaves 30 bytes for 36 bytes of rows. Width 0xFFFFFFFC reads as -4, and height 0x80000000 is
// the one negative value an int cannot negate. A width of kBmpMaxSide must pass the size limit and
// fail for lack of data, while one more is too large.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedBitmap,
    ::testing::Values(
        Damage{"Empty", BmpStatus::empty, cutTo(0)},
        Damage{"OnlyTheMagic", BmpStatus::truncated, cutTo(2)},
        Damage{"FileHeaderCut", BmpStatus::truncated, cutTo(13)},
        Damage{"InfoHeaderCut", BmpStatus::truncated, cutTo(14 + 39)},
        Damage{"OnePixelByteMissing", BmpStatus::truncated,
               [](std::vector<std::uint8_t>& b) { b.resize(b.size() - 3); }},
        Damage{"PixelOffsetPastTheEnd", BmpStatus::truncated, field32(bmpfield::pixelOffset, 100000)},
        Damage{"PixelOffsetInsideTheHeader", BmpStatus::malformed, field32(bmpfield::pixelOffset, 20)},
        Damage{"PixelOffsetLeavesTooFewRows", BmpStatus::truncated, field32(bmpfield::pixelOffset, 60)},
        Damage{"UnknownHeaderSize", BmpStatus::malformed, field32(bmpfield::infoSize, 20)},
        Damage{"HugeHeaderSize", BmpStatus::malformed, field32(bmpfield::infoSize, 0xFFFFFFF0u)},
        Damage{"CoreHeader", BmpStatus::unsupported, field32(bmpfield::infoSize, 12)},
        Damage{"ZeroWidth", BmpStatus::malformed, field32(bmpfield::width, 0)},
        Damage{"NegativeWidth", BmpStatus::malformed, field32(bmpfield::width, 0xFFFFFFFCu)},
        Damage{"ZeroHeight", BmpStatus::malformed, field32(bmpfield::height, 0)},
        Damage{"MostNegativeHeight", BmpStatus::malformed, field32(bmpfield::height, 0x80000000u)},
        Damage{"TooWide", BmpStatus::tooLarge, field32(bmpfield::width, kBmpMaxSide + 1)},
        Damage{"TooTall", BmpStatus::tooLarge, field32(bmpfield::height, 0x7FFFFFFFu)},
        Damage{"LargeButWithinLimitsAndNoData", BmpStatus::truncated, field32(bmpfield::width, kBmpMaxSide)},
        Damage{"TwoPlanes", BmpStatus::malformed, field16(bmpfield::planes, 2)},
        Damage{"PaletteBitmap", BmpStatus::unsupported, field16(bmpfield::bitCount, 8)},
        Damage{"SixteenBits", BmpStatus::unsupported, field16(bmpfield::bitCount, 16)},
        Damage{"NoBits", BmpStatus::malformed, field16(bmpfield::bitCount, 0)},
        Damage{"OddBitCount", BmpStatus::malformed, field16(bmpfield::bitCount, 23)},
        Damage{"RunLengthEncoded", BmpStatus::unsupported, field32(bmpfield::compression, 1)},
        Damage{"Jpeg", BmpStatus::unsupported, field32(bmpfield::compression, 4)},
        Damage{"BitfieldsOn24Bits", BmpStatus::malformed, field32(bmpfield::compression, 3)}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadMasks
{
    const char* name;
    std::uint32_t red;
    std::uint32_t green;
    std::uint32_t blue;
};

class BadBitfields : public ::testing::TestWithParam<BadMasks>
{
};

TEST_P(BadBitfields, AreRefused)
{
    // A 40-byte header, so the masks under test are the 12 bytes that follow it.
    BmpLayout l = layout(32, true, false, true);
    l.redMask = GetParam().red;
    l.greenMask = GetParam().green;
    l.blueMask = GetParam().blue;
    const auto bytes = makeBmp(2, 2, probe, l);
    DecodedBmp out;
    EXPECT_EQ(decodeBmp(bytes.data(), bytes.size(), out), BmpStatus::malformed);
}

// 0x00C300 sets bits 15, 14, 9 and 8 with a hole between them, and 0xFFFF00 shares bits 8 to 15
// with the green mask. The other masks in each case are valid, so the named defect is what gets
// refused.
INSTANTIATE_TEST_SUITE_P(Masks, BadBitfields,
                         ::testing::Values(BadMasks{"ZeroRed", 0, 0xFF00u, 0xFFu},
                                           BadMasks{"GappedGreen", 0xFF0000u, 0x00C300u, 0xFFu},
                                           BadMasks{"Overlapping", 0xFFFF00u, 0x00FF00u, 0xFFu}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BmpDecoder, BitfieldMasksCutOffAfterThePlainHeader)
{
    auto bytes = makeBmp(1, 1, probe, layout(32, false, false, true));
    // Keeps the 40-byte header and two of the three 4-byte masks; the blue one and the pixel are
    // gone.
    bytes.resize(40 + 8);
    DecodedBmp out;
    EXPECT_EQ(decodeBmp(bytes.data(), bytes.size(), out), BmpStatus::truncated);
}

TEST(BmpDecoder, PackedDibWithAColourTableBeforeTheRows)
{
    // 24-bit DIBs may carry an optional palette; the rows follow it.
    auto bytes = makeBmp(2, 2, probe, layout(24, false, false));
    // With no file header the colour count is at offset 32 (bmpfield::colorsUsed less the 14
    // bytes). It must be set along with the insertion below, since a packed DIB has no pixel
    // offset and the count tells where the rows start.
    putU32(bytes, 32, 2);
    // Two entries of 4 bytes, put where the rows began. A decoder that ignored them would look for
    // the top row 8 bytes too early and find the bottom one, probe(0, 1).
    bytes.insert(bytes.begin() + 40, 8, 0xEE);
    DecodedBmp out;
    ASSERT_EQ(decodeBmp(bytes.data(), bytes.size(), out), BmpStatus::ok);
    EXPECT_EQ(out.pixels[0], 0xFF000000u | probe(0, 0));

    // Times 4 bytes this is 2^32, which wraps to 0 in 32 bits. A decoder multiplying that way
    // would see no table at all and accept the file.
    putU32(bytes, 32, 0x40000000u);
    EXPECT_EQ(decodeBmp(bytes.data(), bytes.size(), out), BmpStatus::malformed);
    // A count that does not overflow but needs 240000 bytes of a 64-byte image, so it fails on the
    // missing data instead.
    putU32(bytes, 32, 60000);
    EXPECT_EQ(decodeBmp(bytes.data(), bytes.size(), out), BmpStatus::truncated);
}

TEST(BmpDecoder, EveryShorterPrefixIsRefused)
{
    // Each cut lands in a different field or row; none may read past the end (the
    // sanitizer builds check that) and none may decode.
    for (const BmpLayout& l : {layout(24, true, false), layout(32, false, true, true), layout(32, true, false, true, 124)}) {
        const auto bytes = makeBmp(3, 2, probe, l);
        // Three 24-bit pixels are 9 bytes in a 12-byte row. A file short of just those 3 padding
        // bytes still decodes, so the loop stops before such sizes: of 78 bytes the longest prefix
        // tried is 74, which lacks one pixel byte.
        const std::size_t lastRowPadding = l.bitCount == 24 ? 3 : 0;
        for (std::size_t size = 0; size + lastRowPadding < bytes.size(); ++size) {
            // A copy of its own, so that a read past the cut leaves the allocation and the
            // sanitizer sees it. In a shrunken or shared buffer the old bytes would still be
            // readable.
            std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
            DecodedBmp out;
            EXPECT_NE(decodeBmp(cut.data(), cut.size(), out), BmpStatus::ok) << "prefix of " << size;
        }
    }
}

TEST(BmpDecoder, NullDataIsEmpty)
{
    DecodedBmp out;
    // The size is not zero, so the null pointer itself has to be noticed.
    EXPECT_EQ(decodeBmp(nullptr, 100, out), BmpStatus::empty);
}

} // namespace
