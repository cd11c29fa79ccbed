#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "plugin/GeneralMidiNames.h"
#include "tests/plugin_identity/SentinelRecord.h"

namespace {

const GmChannelPrograms channelPrograms = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

struct ProgramCase
{
    VstInt32 channel;
    VstInt32 program;
    VstInt32 answer;
    const char* name;
    int midiProgram;
    VstInt32 category;
};

TEST(GeneralMidiNames, ProgramNamesByChannel)
{
    const ProgramCase cases[] = {
        {0, 0, 128, "Acoustic Grand Piano", 0, 0},
        {0, 7, 128, "Clavi", 7, 0},
        {0, 8, 128, "Celesta", 8, 1},
        {0, 16, 128, "Drawbar Organ", 16, 2},
        {0, 127, 128, "Gunshot", 127, 15},
        {15, 3, 128, "Honky-tonk Piano", 3, 0},
        {1, 87, 128, "Lead 8 (bass + lead)", 87, 10},
        {2, 103, 128, "FX 8 (sci-fi)", 103, 12},
        {16, 31, 128, "Guitar harmonics", 31, 3},  // any channel number is answered
        {-1, 50, 128, "SynthStrings 1", 50, 6},
        {1000, 112, 128, "Tinkle Bell", 112, 14},
        {9, 40, 1, "Standard", 0, 0}, // the drum channel offers one kit, whatever is asked
        {9, 0, 1, "Standard", 0, 0},
        {9, 127, 1, "Standard", 0, 0},
    };
    for (const ProgramCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.channel) + "/" + std::to_string(c.program));
        auto record = sentinelRecord<MidiProgramName>();
        record.thisProgramIndex = c.program;
        EXPECT_EQ(gmGetMidiProgramName(c.channel, &record), c.answer);
        EXPECT_EQ(record.thisProgramIndex, c.program);
        EXPECT_STREQ(record.name, c.name);
        EXPECT_EQ(record.midiProgram, c.midiProgram);
        EXPECT_EQ(record.midiBankMsb, -1);
        EXPECT_EQ(record.midiBankLsb, -1);
        EXPECT_EQ(record.reserved, 0);
        EXPECT_EQ(record.parentCategoryIndex, c.category);
        EXPECT_EQ(record.flags, 0);
    }
}

TEST(GeneralMidiNames, EveryInstrumentFamilyHoldsEightPrograms)
{
    for (VstInt32 program = 0; program < kGmNumPrograms; ++program) {
        auto record = sentinelRecord<MidiProgramName>();
        record.thisProgramIndex = program;
        ASSERT_EQ(gmGetMidiProgramName(0, &record), 128);
        EXPECT_EQ(record.parentCategoryIndex, program / 8) << program;
        EXPECT_EQ(record.midiProgram, program);
        EXPECT_STREQ(record.name, gmProgramNames[program]);
        EXPECT_LT(std::strlen(gmProgramNames[program]), sizeof record.name);
    }
}

TEST(GeneralMidiNames, NotAProgramLeavesTheRecordAlone)
{
    for (VstInt32 channel : {0, 9}) {
        for (VstInt32 program : {128, -1, 1 << 30}) {
            auto record = sentinelRecord<MidiProgramName>();
            record.thisProgramIndex = program;
            const MidiProgramName before = record;
            EXPECT_EQ(gmGetMidiProgramName(channel, &record), 0);
            EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0) << channel << "/" << program;
        }
    }
}

TEST(GeneralMidiNames, CurrentProgramOfEachChannel)
{
    struct Case
    {
        VstInt32 channel;
        VstInt32 answer;
        const char* name;
        int midiProgram;
    };
    const Case cases[] = {
        {0, 0, "Acoustic Grand Piano", 0},
        {5, 5, "Electric Piano 2", 5},
        {9, 9, "Standard", 0},
        {15, 15, "Dulcimer", 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        auto record = sentinelRecord<MidiProgramName>();
        EXPECT_EQ(gmGetCurrentMidiProgram(c.channel, &record, channelPrograms), c.answer);
        EXPECT_EQ(record.thisProgramIndex, c.answer);
        EXPECT_STREQ(record.name, c.name);
        EXPECT_EQ(record.midiProgram, c.midiProgram);
        EXPECT_EQ(record.midiBankMsb, -1);
    }
    for (VstInt32 channel : {16, -1, 100}) {
        auto record = sentinelRecord<MidiProgramName>();
        EXPECT_EQ(gmGetCurrentMidiProgram(channel, &record, channelPrograms), -1) << channel;
        EXPECT_TRUE(untouched(record)) << channel;
    }
}

TEST(GeneralMidiNames, CategoriesByChannel)
{
    struct Case
    {
        VstInt32 channel;
        VstInt32 index;
        VstInt32 answer;
        const char* name;
    };
    const Case cases[] = {
        {0, 0, 17, "Piano"},     {0, 1, 17, "Percussion"}, {3, 10, 17, "Synth Lead"}, {0, 15, 17, "Effects"},
        {0, 16, 17, "DrumSets"}, {0, 17, 17, ""},          {0, -1, 17, ""},           {16, 11, 17, "SynthPad"},
        {9, 0, 1, "Drums"},      {9, 16, 1, "Drums"},      {9, 99, 1, "Drums"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.channel) + "/" + std::to_string(c.index));
        auto record = sentinelRecord<MidiProgramCategory>();
        record.thisCategoryIndex = c.index;
        EXPECT_EQ(gmGetMidiProgramCategory(c.channel, &record), c.answer);
        EXPECT_EQ(record.thisCategoryIndex, c.index);
        EXPECT_STREQ(record.name, c.name);
        EXPECT_EQ(record.parentCategoryIndex, -1);
        EXPECT_EQ(record.flags, 0);
    }
}

TEST(GeneralMidiNames, NoKeyNamesAndNoChanges)
{
    for (VstInt32 channel : {-1, 0, 9, 15, 16}) {
        EXPECT_FALSE(gmHasMidiProgramsChanged(channel));
        auto record = sentinelRecord<MidiKeyName>();
        record.thisProgramIndex = 3;
        record.thisKeyNumber = 60;
        EXPECT_FALSE(gmGetMidiKeyName(channel, &record));
        EXPECT_STREQ(record.keyName, "");
        EXPECT_EQ(record.reserved, 0);
        EXPECT_EQ(record.flags, 0);
        EXPECT_EQ(record.thisProgramIndex, 3);
        EXPECT_EQ(record.thisKeyNumber, 60);
    }
}

TEST(GeneralMidiNames, NoRecordNoAnswer)
{
    EXPECT_EQ(gmGetMidiProgramName(0, nullptr), 0);
    EXPECT_EQ(gmGetCurrentMidiProgram(0, nullptr, channelPrograms), -1);
    EXPECT_EQ(gmGetMidiProgramCategory(0, nullptr), 0);
    EXPECT_EQ(gmGetMidiProgramCategory(9, nullptr), 0);
    EXPECT_FALSE(gmGetMidiKeyName(0, nullptr));
    gmFillMidiProgramName(0, 0, nullptr);
}

TEST(GeneralMidiNames, AWrongChannelProgramIsNamedNothing)
{
    GmChannelPrograms broken = {};
    broken[2] = 200;
    auto record = sentinelRecord<MidiProgramName>();
    EXPECT_EQ(gmGetCurrentMidiProgram(2, &record, broken), 200);
    EXPECT_STREQ(record.name, "");
    EXPECT_EQ(record.parentCategoryIndex, -1);
}

} // namespace
