#include "platform/os/BitmapResource.h"
#include "tests/resources/ExpectedBitmaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(BitmapResource, EveryBitmapIsFoundWithItsSizeAs24BitUncompressedAtEveryScale)
{
    for (const ExpectedBitmap& expected : expectedBitmapsAtEveryScale()) {
        SCOPED_TRACE("bitmap " + std::to_string(expected.id));
        const BitmapResourceBytes bytes = findBitmapResource(expected.id);
        ASSERT_NE(bytes.data, nullptr);
        const DibHeader header = readDibHeader(bytes.data, bytes.size, true);
        ASSERT_TRUE(header.valid);
        EXPECT_EQ(header.width, expected.width);
        EXPECT_EQ(header.height, expected.height); // bottom-up
        EXPECT_EQ(header.bitCount, 24);
        EXPECT_EQ(header.compression, 0u);
    }
}

TEST(BitmapResource, UnknownIdsGiveNothing)
{
    for (int id : kUnknownBitmapIds) {
        SCOPED_TRACE("id " + std::to_string(id));
        const BitmapResourceBytes bytes = findBitmapResource(id);
        EXPECT_EQ(bytes.data, nullptr);
        EXPECT_EQ(bytes.size, 0u);
    }
}

// The embedding step copies every byte of the committed file, pixels included.
TEST(BitmapResource, EmbeddedBytesAreTheCommittedFiles)
{
    const char* const names[] = {"background", "type-key", "type-labels", "slider-handle", "slider-track",
                                 "knob",       "about",    "step-double", "step-halve",    "page-key"};
    int index = 0;
    for (const ExpectedBitmap& expected : expectedBitmapsAtEveryScale()) {
        const char* suffix = expected.scalePercent == 150 ? "@1.5x" : expected.scalePercent == 200 ? "@2x" : "";
        const std::string path = std::string(TENSORA_RESOURCE_DIR) + "/bitmaps/" + names[index++ % 10] + suffix + ".bmp";
        SCOPED_TRACE(path);
        const std::vector<std::uint8_t> file = readFile(path);
        ASSERT_FALSE(file.empty());
        const BitmapResourceBytes bytes = findBitmapResource(expected.id);
        ASSERT_EQ(bytes.size, file.size());
        EXPECT_TRUE(std::equal(file.begin(), file.end(), bytes.data));
    }
}

} // namespace
