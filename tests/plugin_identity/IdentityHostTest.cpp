// Who the instrument says it is and what it can do, asked through the dispatcher of the
// built module as a host asks.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tests/support/TestHost.h"
#include "tests/plugin_identity/SentinelRecord.h"
#include "TensoraVersion.h"

namespace {

using IdentityTest = PluginTest;

TEST_F(IdentityTest, RecordAnnouncesAnInstrumentWithTwoOutputs)
{
    const AEffect* e = host.effect();
    EXPECT_EQ(e->numInputs, 0);
    EXPECT_EQ(e->numOutputs, 2);
    EXPECT_EQ(e->uniqueID, 0x35313235);
    EXPECT_EQ(e->numPrograms, 3);
    EXPECT_EQ(e->numParams, 16);
    EXPECT_EQ(e->flags, effFlagsCanReplacing | effFlagsIsSynth | effFlagsHasEditor | effFlagsProgramChunks);
    EXPECT_EQ(host.dispatch(effGetPlugCategory), kPlugCategSynth);
    EXPECT_EQ(host.dispatch(effIdentify), fourCharCode("NvEf"));
}

TEST_F(IdentityTest, NamesAndVersions)
{
    struct Name
    {
        VstInt32 opcode;
        const char* text;
    };
    for (const Name& n : {Name{effGetEffectName, "Tensora"}, Name{effGetProductString, "Tensora"},
                          Name{effGetVendorString, "Veldrake"}}) {
        char text[kVstMaxVendorStrLen];
        std::memset(text, 'x', sizeof text);
        EXPECT_EQ(host.dispatch(n.opcode, 0, 0, text), 1) << n.opcode;
        EXPECT_STREQ(text, n.text);
    }
    // The project's version as one number: major * 1000 + minor * 100 + patch (1.0.0 is 1000).
    int major = -1, minor = -1, patch = -1;
    ASSERT_EQ(std::sscanf(TENSORA_VERSION, "%d.%d.%d", &major, &minor, &patch), 3) << TENSORA_VERSION;
    EXPECT_EQ(host.dispatch(effGetVendorVersion), major * 1000 + minor * 100 + patch) << TENSORA_VERSION;
    EXPECT_EQ(host.dispatch(effGetVstVersion), 2300);
    EXPECT_EQ(host.dispatch(effGetNumProgramCategories), 1);
}

TEST_F(IdentityTest, PlatformDefaultsTheHostSees)
{
    for (VstInt32 index = 0; index < 16; ++index) {
        EXPECT_EQ(host.dispatch(effCanBeAutomated, index), 1) << index;
    }
    // The range commands share the parameter entry but are no parameters.
    for (VstInt32 index : {16, -1, 302, 331}) {
        EXPECT_EQ(host.dispatch(effCanBeAutomated, index), 0) << index;
    }
    char properties[256] = {};
    EXPECT_EQ(host.dispatch(effGetParameterProperties, 0, 0, properties), 0);
    auto pin = sentinelRecord<VstPinProperties>();
    EXPECT_EQ(host.dispatch(effGetInputProperties, 0, 0, &pin), 0);
    EXPECT_TRUE(untouched(pin));
}

TEST_F(IdentityTest, OutputPins)
{
    struct Pin
    {
        VstInt32 index;
        VstIntPtr answer;
        const char* label;
    };
    for (const Pin& p : {Pin{0, 1, "Kemb 1"}, Pin{1, 1, "Kemb 2"}, Pin{2, 0, nullptr}, Pin{-1, 0, nullptr}}) {
        SCOPED_TRACE(p.index);
        auto pin = sentinelRecord<VstPinProperties>();
        EXPECT_EQ(host.dispatch(effGetOutputProperties, p.index, 0, &pin), p.answer);
        if (p.label == nullptr) {
            EXPECT_TRUE(untouched(pin));
            continue;
        }
        EXPECT_STREQ(pin.label, p.label);
        EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinIsStereo);
        const auto fresh = sentinelRecord<VstPinProperties>();
        EXPECT_EQ(pin.arrangementType, fresh.arrangementType);
        EXPECT_EQ(std::memcmp(pin.shortLabel, fresh.shortLabel, sizeof pin.shortLabel), 0);
    }
}

TEST_F(IdentityTest, CanDoComparesTheExactText)
{
    struct Ability
    {
        const char* text;
        VstIntPtr answer;
    };
    const Ability abilities[] = {
        {"receiveVstEvents", 1},     {"receiveVstMidiEvent", 1}, {"midiProgramNames", 1},
        {"receiveVstTimeInfo", -1},  {"ReceiveVstEvents", -1},   {"", -1},
        {"midiProgramNames ", -1},   {"receiveVstEvent", -1},    {"sendVstMidiEvent", -1},
    };
    for (const Ability& a : abilities) {
        std::string text = a.text;
        EXPECT_EQ(host.dispatch(effCanDo, 0, 0, text.data()), a.answer) << '"' << a.text << '"';
    }
    EXPECT_EQ(host.dispatch(effCanDo, 0, 0, nullptr), -1);
}

TEST_F(IdentityTest, KeysAreNotWantedWhileTheEditorIsClosed)
{
    EXPECT_EQ(host.dispatch(effKeysRequired), 1); // inverted: 1 means no keys
}

struct ProgramNameCase
{
    VstInt32 channel;
    VstInt32 program;
    VstIntPtr answer;
    const char* name;
    int midiProgram;
    VstInt32 category;
};

TEST_F(IdentityTest, MidiProgramNames)
{
    const ProgramNameCase cases[] = {
        {0, 0, 128, "Acoustic Grand Piano", 0, 0}, {0, 7, 128, "Clavi", 7, 0},
        {0, 8, 128, "Celesta", 8, 1},              {0, 16, 128, "Drawbar Organ", 16, 2},
        {0, 127, 128, "Gunshot", 127, 15},         {15, 111, 128, "Shanai", 111, 13},
        {9, 40, 1, "Standard", 0, 0},              {9, 0, 1, "Standard", 0, 0},
    };
    for (const ProgramNameCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.channel) + "/" + std::to_string(c.program));
        auto record = sentinelRecord<MidiProgramName>();
        record.thisProgramIndex = c.program;
        EXPECT_EQ(host.dispatch(effGetMidiProgramName, c.channel, 0, &record), c.answer);
        EXPECT_STREQ(record.name, c.name);
        EXPECT_EQ(record.midiProgram, c.midiProgram);
        EXPECT_EQ(record.midiBankMsb, -1);
        EXPECT_EQ(record.midiBankLsb, -1);
        EXPECT_EQ(record.parentCategoryIndex, c.category);
        EXPECT_EQ(record.flags, 0);
    }
    for (VstInt32 program : {128, -1}) {
        auto record = sentinelRecord<MidiProgramName>();
        record.thisProgramIndex = program;
        const MidiProgramName before = record;
        EXPECT_EQ(host.dispatch(effGetMidiProgramName, 0, 0, &record), 0) << program;
        EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0) << program;
    }
}

TEST_F(IdentityTest, CurrentMidiProgramOfAChannel)
{
    struct Case
    {
        VstInt32 channel;
        VstIntPtr answer;
        const char* name;
    };
    for (const Case& c : {Case{5, 5, "Electric Piano 2"}, Case{9, 9, "Standard"}, Case{0, 0, "Acoustic Grand Piano"}}) {
        auto record = sentinelRecord<MidiProgramName>();
        EXPECT_EQ(host.dispatch(effGetCurrentMidiProgram, c.channel, 0, &record), c.answer) << c.channel;
        EXPECT_EQ(record.thisProgramIndex, c.answer);
        EXPECT_STREQ(record.name, c.name);
    }
    for (VstInt32 channel : {16, -1}) {
        auto record = sentinelRecord<MidiProgramName>();
        EXPECT_EQ(host.dispatch(effGetCurrentMidiProgram, channel, 0, &record), -1) << channel;
        EXPECT_TRUE(untouched(record)) << channel;
    }
    EXPECT_EQ(host.dispatch(effGetCurrentMidiProgram, 0, 0, nullptr), -1);
}

TEST_F(IdentityTest, MidiProgramCategories)
{
    struct Case
    {
        VstInt32 channel;
        VstInt32 index;
        VstIntPtr answer;
        const char* name;
    };
    const Case cases[] = {{0, 0, 17, "Piano"}, {0, 16, 17, "DrumSets"}, {0, 17, 17, ""},
                          {9, 0, 1, "Drums"},  {9, 12, 1, "Drums"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.channel) + "/" + std::to_string(c.index));
        auto record = sentinelRecord<MidiProgramCategory>();
        record.thisCategoryIndex = c.index;
        EXPECT_EQ(host.dispatch(effGetMidiProgramCategory, c.channel, 0, &record), c.answer);
        EXPECT_STREQ(record.name, c.name);
        EXPECT_EQ(record.parentCategoryIndex, -1);
        EXPECT_EQ(record.flags, 0);
    }
}

TEST_F(IdentityTest, NoKeyNamesAndNoChanges)
{
    auto record = sentinelRecord<MidiKeyName>();
    EXPECT_EQ(host.dispatch(effGetMidiKeyName, 0, 0, &record), 0);
    EXPECT_STREQ(record.keyName, "");
    EXPECT_EQ(record.reserved, 0);
    EXPECT_EQ(record.flags, 0);
    EXPECT_EQ(host.dispatch(effHasMidiProgramsChanged, 0), 0);
    EXPECT_EQ(host.dispatch(effHasMidiProgramsChanged, 9), 0);
}

TEST_F(IdentityTest, NullRecordsAreRefused)
{
    for (VstInt32 opcode : {effGetMidiProgramName, effGetMidiProgramCategory, effGetMidiKeyName,
                            effGetOutputProperties, effGetEffectName, effGetVendorString, effGetProductString}) {
        EXPECT_EQ(host.dispatch(opcode, 0, 0, nullptr), 0) << opcode;
    }
}

} // namespace
