// Where blocks begin and end, and so where notes start: by default a block ends at every
// event; with --fixed-blocks every block has --block frames and events carry their offsets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "tests/tools/RenderToolFixture.h"

namespace {

struct Block
{
    std::int64_t start;
    int frames;
};

// The recording instrument's "process <block> <frames>" lines, as blocks with their starts.
std::vector<Block> blocksOf(const std::vector<std::string>& processLines)
{
    std::vector<Block> blocks;
    std::int64_t start = 0;
    for (const std::string& line : processLines) {
        long long index = 0;
        int frames = 0;
        EXPECT_EQ(std::sscanf(line.c_str(), "process %lld %d", &index, &frames), 2) << line;
        EXPECT_EQ(index, static_cast<long long>(blocks.size()));
        blocks.push_back({start, frames});
        start += frames;
    }
    return blocks;
}

TEST_F(RenderTool, BlocksEndAtEveryEventByDefaultAndAreFixedWithFixedBlocks)
{
    const std::string song = write("song.mid", tempoChangeSong());
    // The song's events, as in the fixed-block test: frame, velocity of a note-on or 0.
    const std::vector<std::pair<std::int64_t, int>> events = {{11025, 127}, {22050, 0}, {27563, 64},
                                                              {33075, 0},   {33075, 100}, {38588, 0}};
    struct Case
    {
        bool fixed;
        int block;
    };
    for (const Case c : {Case{false, 512}, Case{false, 100}, Case{false, 16384}, Case{true, 512}, Case{true, 100}}) {
        const std::string what = std::string(c.fixed ? "--fixed-blocks" : "default") + ", --block " +
                                 std::to_string(c.block);
        std::remove(log_.c_str());
        std::vector<std::string> arguments = {"--plugin", kRecorder, "--format", "float", "--block",
                                              std::to_string(c.block), "-o", out_ + "/song.wav", song};
        if (c.fixed) {
            arguments.insert(arguments.begin(), "--fixed-blocks");
        }
        const ToolRun result = run(arguments, {{"TENSORA_TEST_LOG_BLOCKS", "1"}});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const std::vector<Block> blocks = blocksOf(logged("process "));
        ASSERT_FALSE(blocks.empty());
        std::set<std::int64_t> starts;
        for (const Block& block : blocks) {
            starts.insert(block.start);
            if (c.fixed) {
                EXPECT_EQ(block.frames, c.block) << what << ", block at " << block.start;
            } else {
                EXPECT_GE(block.frames, 1) << what;
                EXPECT_LE(block.frames, c.block) << what << ", block at " << block.start;
            }
        }
        // Each event arrives in the block that holds its frame, at its offset in it.
        const std::vector<std::string> delivered = loggedEvents();
        ASSERT_EQ(delivered.size(), events.size()) << what;
        for (std::size_t i = 0; i < events.size(); ++i) {
            long long index = -1;
            int delta = -1;
            ASSERT_EQ(std::sscanf(delivered[i].c_str(), "event %lld %d", &index, &delta), 2) << delivered[i];
            ASSERT_GE(index, 0);
            ASSERT_LT(index, static_cast<long long>(blocks.size()));
            const Block& block = blocks[static_cast<std::size_t>(index)];
            EXPECT_EQ(block.start + delta, events[i].first) << what << ": " << delivered[i];
            if (!c.fixed) {
                EXPECT_EQ(delta, 0) << what << ": " << delivered[i];
                EXPECT_TRUE(starts.count(events[i].first)) << what << ": no block starts at " << events[i].first;
            }
        }
        // Either way the instrument's clicks land on the events' frames.
        const Wav wav = readWav(out_ + "/song.wav");
        for (const auto& [frame, velocity] : events) {
            if (velocity > 0) {
                EXPECT_EQ(wav.left(frame), static_cast<float>(velocity) / 127.0f) << what << ", frame " << frame;
            }
        }
    }
}

// One note of Tensora's first program at frame 1000: 441 ticks a second, one tick 100 frames.
Bytes noteAtFrame1000()
{
    return header(0, 1, 441) +
           track(tempo(0, 1000000) + at(10, {0x90, 60, 100}) + at(220, {0x80, 60, 0}) + endOfTrack());
}

std::int64_t firstAudibleFrame(const Wav& wav)
{
    for (std::int64_t frame = 0; frame < wav.info.frames; ++frame) {
        if (std::fabs(wav.left(frame)) > 1e-6f || std::fabs(wav.right(frame)) > 1e-6f) {
            return frame;
        }
    }
    return -1;
}

TEST_F(RenderTool, TensorasNotesStartOnTheirOwnFrameWhateverTheBlocks)
{
    if (kTensora.empty() || !fileExists(kTensora)) {
        GTEST_SKIP() << "Tensora.so is not built";
    }
    const std::string song = write("note.mid", noteAtFrame1000());
    struct Case
    {
        std::vector<std::string> options;
        std::int64_t firstFrame; // the strings answer one frame after their input
    };
    const std::vector<Case> cases = {
        {{}, 1001},
        {{"--block", "64"}, 1001},
        {{"--block", "16384"}, 1001},
        {{"--fixed-blocks"}, 1001},
        {{"--fixed-blocks", "--block", "1000"}, 1001},
        {{"--fixed-blocks", "--block", "300"}, 1001},
    };
    for (const Case& c : cases) {
        std::string what = "options:";
        for (const std::string& option : c.options) {
            what += " " + option;
        }
        std::vector<std::string> arguments = {"--plugin", kTensora, "--format", "float", "--tail", "0.5"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        std::string first = out_ + "/first.wav";
        arguments.insert(arguments.end(), {"-o", first, song});
        const ToolRun result = run(arguments);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(firstAudibleFrame(readWav(first)), c.firstFrame) << what;

        arguments[arguments.size() - 2] = out_ + "/second.wav";
        ASSERT_EQ(run(arguments).exitCode, 0);
        EXPECT_TRUE(readText(first) == readText(out_ + "/second.wav")) << what << ": two renders differ";
    }
}

// Blocks cut at the events or blocks of fixed length with the events inside: Tensora plays
// both alike. Only its guard values, near -600 dBFS, count from each block's start.
TEST_F(RenderTool, TensoraSoundsTheSameInFixedBlocksAndInBlocksCutAtTheEvents)
{
    if (kTensora.empty() || !fileExists(kTensora)) {
        GTEST_SKIP() << "Tensora.so is not built";
    }
    // A phrase of overlapping notes on ticks that fall anywhere in a block; 441 ticks a second.
    Bytes events = tempo(0, 1000000);
    const int keys[] = {48, 55, 60, 64, 67, 72, 62, 59};
    for (int i = 0; i < 8; ++i) {
        events = events + at(i == 0 ? 10 : 37, {0x90, static_cast<std::uint8_t>(keys[i]), 100});
        if (i >= 2) {
            events = events + at(0, {0x80, static_cast<std::uint8_t>(keys[i - 2]), 0});
        }
    }
    events = events + at(100, {0x80, 62, 0}) + at(0, {0x80, 59, 0}) + endOfTrack();
    const std::string song = write("phrase.mid", header(0, 1, 441) + track(events));
    std::vector<Wav> renders;
    for (std::vector<std::string> options :
         {std::vector<std::string>{}, {"--fixed-blocks"}, {"--fixed-blocks", "--block", "100"}}) {
        std::vector<std::string> arguments = {"--plugin", kTensora, "--format", "float", "--tail", "0.3", "-q"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.insert(arguments.end(), {"-o", out_ + "/phrase.wav", song});
        const ToolRun result = run(arguments);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        renders.push_back(readWav(out_ + "/phrase.wav"));
    }
    for (std::size_t r = 1; r < renders.size(); ++r) {
        ASSERT_EQ(renders[r].samples.size(), renders[0].samples.size()) << r;
        float worst = 0.0f;
        for (std::size_t i = 0; i < renders[0].samples.size(); ++i) {
            worst = std::max(worst, std::fabs(renders[r].samples[i] - renders[0].samples[i]));
        }
        EXPECT_LT(worst, 1e-20f) << "render " << r;
    }
    EXPECT_GT(renders[0].peak(), 0.01f);
}

} // namespace
