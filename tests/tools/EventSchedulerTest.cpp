#include "tools/tensora-render/EventScheduler.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TimelineEvent note(std::int64_t frame, std::uint8_t key)
{
    TimelineEvent event;
    event.frame = frame;
    event.midi[0] = 0x90;
    event.midi[1] = key;
    event.midi[2] = 100;
    return event;
}

TimelineEvent program(std::int64_t frame, int index)
{
    TimelineEvent event;
    event.frame = frame;
    event.kind = TimelineEvent::PROGRAM;
    event.index = index;
    return event;
}

struct Delivered
{
    int key;
    int deltaFrames;
};

std::vector<Delivered> delivered(EventScheduler& scheduler)
{
    std::vector<Delivered> result;
    VstEvents* list = scheduler.events();
    for (int i = 0; i < list->numEvents; ++i) {
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(list->events[i]);
        EXPECT_EQ(midi->type, kVstMidiType);
        EXPECT_EQ(midi->byteSize, 32);
        EXPECT_EQ(static_cast<unsigned char>(midi->midiData[0]), 0x90);
        result.push_back({midi->midiData[1], midi->deltaFrames});
    }
    return result;
}

TEST(EventScheduler, FixedBlocksGiveEachEventItsBlockAndItsOffsetInIt)
{
    const std::vector<TimelineEvent> timeline = {note(0, 1),    note(511, 2),  note(512, 3),
                                                 note(1000, 4), note(1535, 5), note(1536, 6)};
    EventScheduler scheduler(timeline, 512, BlockMode::FIXED);
    std::vector<TimelineEvent> actions;
    const std::vector<std::vector<std::pair<int, int>>> expected = {
        {{1, 0}, {2, 511}}, {{3, 0}, {4, 488}}, {{5, 511}}, {{6, 0}}, {}};
    for (std::size_t block = 0; block < expected.size(); ++block) {
        scheduler.nextBlock(actions);
        EXPECT_EQ(scheduler.blockStart(), static_cast<std::int64_t>(block) * 512);
        EXPECT_EQ(scheduler.blockLength(), 512);
        const std::vector<Delivered> got = delivered(scheduler);
        ASSERT_EQ(got.size(), expected[block].size()) << "block " << block;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].key, expected[block][i].first) << "block " << block;
            EXPECT_EQ(got[i].deltaFrames, expected[block][i].second) << "block " << block;
        }
        EXPECT_TRUE(actions.empty());
        EXPECT_EQ(scheduler.finished(), block >= 3);
    }
}

TEST(EventScheduler, SplitBlocksEndWhereAnEventFallsAndNeverPassTheBlockSize)
{
    struct Block
    {
        std::int64_t start;
        int length;
        std::vector<int> keys; // all due at the block's first frame
    };
    struct Case
    {
        const char* what;
        std::vector<TimelineEvent> timeline;
        int blockSize;
        std::vector<Block> blocks;
    };
    const std::vector<Case> cases = {
        {"events inside blocks",
         {note(0, 1), note(511, 2), note(512, 3), note(1000, 4)},
         512,
         {{0, 511, {1}}, {511, 1, {2}}, {512, 488, {3}}, {1000, 512, {4}}, {1512, 512, {}}}},
        {"a first event after the start", {note(700, 1)}, 512, {{0, 512, {}}, {512, 188, {}}, {700, 512, {1}}}},
        {"events on one frame share a block",
         {note(3, 1), note(3, 2), note(3, 3), note(4, 4)},
         512,
         {{0, 3, {}}, {3, 1, {1, 2, 3}}, {4, 512, {4}}}},
        {"one-frame blocks", {note(0, 1), note(2, 2)}, 1, {{0, 1, {1}}, {1, 1, {}}, {2, 1, {2}}, {3, 1, {}}}},
        {"a program switch ends a block too",
         {note(0, 1), program(100, 2), note(300, 2)},
         512,
         {{0, 100, {1}}, {100, 200, {}}, {300, 512, {2}}}},
    };
    for (const Case& c : cases) {
        EventScheduler scheduler(c.timeline, c.blockSize);
        std::vector<TimelineEvent> actions;
        for (const Block& block : c.blocks) {
            scheduler.nextBlock(actions);
            EXPECT_EQ(scheduler.blockStart(), block.start) << c.what;
            EXPECT_EQ(scheduler.blockLength(), block.length) << c.what << ", block at " << block.start;
            std::vector<int> keys;
            for (const Delivered& d : delivered(scheduler)) {
                EXPECT_EQ(d.deltaFrames, 0) << c.what;
                keys.push_back(d.key);
            }
            EXPECT_EQ(keys, block.keys) << c.what << ", block at " << block.start;
        }
        EXPECT_TRUE(scheduler.finished()) << c.what;
    }
}

TEST(EventScheduler, DeliversABlockFullOfEvents)
{
    std::vector<TimelineEvent> timeline;
    for (int i = 0; i < 700; ++i) {
        timeline.push_back(note(64 + i / 10, static_cast<std::uint8_t>(i % 128)));
    }
    EventScheduler scheduler(timeline, 128, BlockMode::FIXED);
    std::vector<TimelineEvent> actions;
    scheduler.nextBlock(actions);
    const std::vector<Delivered> got = delivered(scheduler);
    ASSERT_EQ(got.size(), 640u); // frames 64 to 127
    EXPECT_EQ(got.back().deltaFrames, 127);
    scheduler.nextBlock(actions);
    EXPECT_EQ(delivered(scheduler).size(), 60u);
    EXPECT_TRUE(scheduler.finished());
}

TEST(EventScheduler, ProgramSwitchesComeBeforeTheBlockThatHoldsThem)
{
    const std::vector<TimelineEvent> timeline = {program(0, 0), note(10, 1), program(700, 2), note(700, 2),
                                                 program(900, 1)};
    EventScheduler scheduler(timeline, 512, BlockMode::FIXED);
    std::vector<TimelineEvent> actions;
    scheduler.nextBlock(actions);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].index, 0);
    EXPECT_EQ(delivered(scheduler).size(), 1u);
    scheduler.nextBlock(actions);
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].index, 2);
    EXPECT_EQ(actions[1].index, 1);
    const std::vector<Delivered> got = delivered(scheduler);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].deltaFrames, 700 - 512);
}

} // namespace
