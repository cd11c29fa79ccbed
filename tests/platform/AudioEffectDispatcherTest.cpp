// The dispatcher as a host reaches it: through the record's function pointer only.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "tests/platform/TestEffect.h"

namespace {

// Big enough for any buffer or record an opcode takes.
union Scratch
{
    // The members share one address, so the same pointer serves as text or as any of the records.
    // What one call writes is still there for the next unless it is cleared.
    char text[256];
    VstEvents events;
    VstPinProperties pin;
    MidiProgramName programName;
    MidiProgramCategory category;
    MidiKeyName keyName;
};

VstIntPtr dispatch(AEffect* e, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                   float opt = 0.0f)
{
    return e->dispatcher(e, opcode, index, value, ptr, opt);
}

// Gives each test a fresh plug-in whose log records the calls it receives, so a test can check
// both the answer and what was called.
class DispatcherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The log is shared by all tests. SetUp runs after the members are built, so entries made
        // while constructing the plug-in are dropped too.
        hostLog = HostLog{};
        // Zeroed memory also makes a valid empty record: read as VstEvents it holds no events.
        std::memset(&scratch, 0, sizeof scratch);
    }

    // Must stay above e, whose initialiser asks it for the record.
    std::unique_ptr<TestEffect> plugin = std::make_unique<TestEffect>(testHost);
    AEffect* e = plugin->getAeffect();
    Scratch scratch;
};

// One request from the host, the answer it should get and the log entry it should leave. The entry
// includes the arguments, so a value taken from the wrong slot shows up.
struct ForwardCase
{
    const char* what;
    VstInt32 opcode;
    VstInt32 index;
    VstIntPtr value;
    float opt;
    const char* text; // copied into the host's buffer first, when given
    VstIntPtr answer;
    const char* call; // the one call the plug-in receives
};

// Some opcodes appear twice, once accepted and once refused, to show that the plug-in's own answer
// comes back: parameter 3 can be automated and gives 1, parameter 4 cannot and gives 0. The canDo
// pair differs only in its first letter, so the match is case-sensitive.
const ForwardCase forwardCases[] = {
    {"open", effOpen, 0, 0, 0.0f, nullptr, 0, "open"},
    {"program", effSetProgram, 0, 2, 0.0f, nullptr, 0, "setProgram 2"},
    {"program name in", effSetProgramName, 0, 0, 0.0f, "Lead", 0, "setProgramName Lead"},
    {"program name out", effGetProgramName, 0, 0, 0.0f, nullptr, 0, "getProgramName"},
    {"label", effGetParamLabel, 1, 0, 0.0f, nullptr, 0, "getParameterLabel 1"},
    {"display", effGetParamDisplay, 2, 0, 0.0f, nullptr, 0, "getParameterDisplay 2"},
    {"parameter name", effGetParamName, 3, 0, 0.0f, nullptr, 0, "getParameterName 3"},
    {"sample rate from opt", effSetSampleRate, 0, 0, 48000.0f, nullptr, 0, "setSampleRate 48000"},
    {"block size from value", effSetBlockSize, 0, 256, 0.0f, nullptr, 0, "setBlockSize 256"},
    {"mains off", effMainsChanged, 0, 0, 0.0f, nullptr, 0, "suspend"},
    {"mains on", effMainsChanged, 0, 1, 0.0f, nullptr, 0, "resume"},
    {"mains any non-zero", effMainsChanged, 0, 2, 0.0f, nullptr, 0, "resume"},
    {"events", effProcessEvents, 0, 0, 0.0f, nullptr, 1, "processEvents 0"},
    {"automatable", effCanBeAutomated, 3, 0, 0.0f, nullptr, 1, "canParameterBeAutomated 3"},
    {"not automatable", effCanBeAutomated, 4, 0, 0.0f, nullptr, 0, "canParameterBeAutomated 4"},
    {"string to parameter", effString2Parameter, 1, 0, 0.0f, "0.5", 1, "string2parameter 1 0.5"},
    {"indexed name: index is the program, value the category", effGetProgramNameIndexed, 1, 5, 0.0f, nullptr, 1,
     "getProgramNameIndexed 5 1"},
    {"copy accepted", effCopyProgram, 1, 0, 0.0f, nullptr, 1, "copyProgram 1"},
    {"copy refused", effCopyProgram, 2, 0, 0.0f, nullptr, 0, "copyProgram 2"},
    {"input pin", effGetInputProperties, 0, 0, 0.0f, nullptr, 1, "getInputProperties 0"},
    {"output pin", effGetOutputProperties, 1, 0, 0.0f, nullptr, 1, "getOutputProperties 1"},
    {"no such output pin", effGetOutputProperties, 2, 0, 0.0f, nullptr, 0, "getOutputProperties 2"},
    {"effect name", effGetEffectName, 0, 0, 0.0f, nullptr, 1, "getEffectName"},
    {"vendor", effGetVendorString, 0, 0, 0.0f, nullptr, 1, "getVendorString"},
    {"product", effGetProductString, 0, 0, 0.0f, nullptr, 1, "getProductString"},
    {"vendor specific", effVendorSpecific, 4, 9, 0.5f, nullptr, 77, "vendorSpecific 4 9 0.5"},
    {"can do", effCanDo, 0, 0, 0.0f, "receiveVstEvents", 1, "canDo 'receiveVstEvents'"},
    {"cannot do", effCanDo, 0, 0, 0.0f, "ReceiveVstEvents", -1, "canDo 'ReceiveVstEvents'"},
    {"parameter properties", effGetParameterProperties, 2, 0, 0.0f, nullptr, 1, "getParameterProperties 2"},
    {"midi program name", effGetMidiProgramName, 3, 0, 0.0f, nullptr, 128, "getMidiProgramName 3"},
    {"current midi program", effGetCurrentMidiProgram, 5, 0, 0.0f, nullptr, 5, "getCurrentMidiProgram 5"},
    {"midi category", effGetMidiProgramCategory, 0, 0, 0.0f, nullptr, 17, "getMidiProgramCategory 0"},
    {"midi programs changed", effHasMidiProgramsChanged, 2, 0, 0.0f, nullptr, 1, "hasMidiProgramsChanged 2"},
    {"midi programs unchanged", effHasMidiProgramsChanged, 1, 0, 0.0f, nullptr, 0, "hasMidiProgramsChanged 1"},
    {"midi key name", effGetMidiKeyName, 0, 0, 0.0f, nullptr, 1, "getMidiKeyName 0"},
};

TEST_F(DispatcherTest, EveryOpcodeReachesItsCallWithItsArguments)
{
    for (const ForwardCase& c : forwardCases) {
        SCOPED_TRACE(c.what);
        // Each row expects exactly one entry, so calls from the row before have to go.
        plugin->log.clear();
        // Also wipes what the previous row's call wrote, so a row without text starts from an
        // empty string.
        std::memset(&scratch, 0, sizeof scratch);
        if (c.text != nullptr) {
            std::strcpy(scratch.text, c.text);
        }
        // The buffer is passed to every opcode, even those that take no pointer, and must not
        // disturb them.
        EXPECT_EQ(dispatch(e, c.opcode, c.index, c.value, &scratch, c.opt), c.answer);
        // Compares the whole log, so a second, unexpected call fails as well as a missing one.
        EXPECT_EQ(plugin->log, std::vector<std::string>{c.call});
    }
}

TEST_F(DispatcherTest, AnswersComeFromThePlugin)
{
    dispatch(e, effSetProgram, 0, 2);
    EXPECT_EQ(dispatch(e, effGetProgram), 2);
    EXPECT_EQ(dispatch(e, effGetVendorVersion), 1000);
    // The text comes from the plug-in, not from the program chosen above.
    dispatch(e, effGetProgramName, 0, 0, scratch.text);
    EXPECT_STREQ(scratch.text, "text");
    // The rate travels as a float in opt and the block size as an integer in value; the getters
    // show that both were stored.
    dispatch(e, effSetSampleRate, 0, 0, nullptr, 96000.0f);
    EXPECT_EQ(plugin->getSampleRate(), 96000.0f);
    dispatch(e, effSetBlockSize, 0, 64);
    EXPECT_EQ(plugin->getBlockSize(), 64);
}

// Each of these opcodes needs a buffer or record, so the dispatcher has to answer by itself when
// there is none.
TEST_F(DispatcherTest, NullBufferOrRecordIsNeverHandedToThePlugin)
{
    const VstInt32 opcodes[] = {effSetProgramName,     effGetProgramName,         effGetParamLabel,
                                effGetParamDisplay,    effGetParamName,           effProcessEvents,
                                effString2Parameter,   effGetProgramNameIndexed,  effGetInputProperties,
                                effGetOutputProperties, effGetEffectName,         effGetVendorString,
                                effGetProductString,   effGetParameterProperties, effGetMidiProgramName,
                                effGetMidiProgramCategory, effGetMidiKeyName};
    for (VstInt32 opcode : opcodes) {
        SCOPED_TRACE(opcode);
        // Index and value are 1 rather than 0, so the missing pointer is the only thing wrong with
        // the call.
        EXPECT_EQ(dispatch(e, opcode, 1, 1, nullptr), 0);
    }
    // No record, no current program: -1, not program 0.
    EXPECT_EQ(dispatch(e, effGetCurrentMidiProgram, 1, 0, nullptr), -1);
    // An answer of 0 could also have come from the plug-in; the empty log shows that it was not
    // asked.
    EXPECT_TRUE(plugin->log.empty());
}

// The one text query that still reaches the plug-in with a null pointer. It is handed an empty
// string to compare, and the -1 is its own answer.
TEST_F(DispatcherTest, NullCanDoTextIsTheEmptyText)
{
    EXPECT_EQ(dispatch(e, effCanDo, 0, 0, nullptr), -1);
    EXPECT_EQ(plugin->log, std::vector<std::string>{"canDo ''"});
}

TEST_F(DispatcherTest, UnknownOpcodesAnswerZeroAndCallNothing)
{
    // Gaps between the known opcodes, one number far above them and one below zero.
    const VstInt32 opcodes[] = {9, 16, 17, 18, 20, 21, 31, 32, 36, 37, 44, 46, 53, 54, 55, 70, 73, 76, 80, 1000, -1};
    for (VstInt32 opcode : opcodes) {
        SCOPED_TRACE(opcode);
        // The other arguments are all usable, so only the opcode can be the cause of the 0.
        EXPECT_EQ(dispatch(e, opcode, 1, 1, &scratch, 1.0f), 0);
    }
    EXPECT_TRUE(plugin->log.empty());
}

// Both values would look harmless if they were cut to 32 bits: 2^32 becomes program 0 and 2^33 + 5
// becomes a block size of 5. The dispatcher has to check the range before it narrows them.
TEST_F(DispatcherTest, ProgramNumberBeyondThirtyTwoBitsIsIgnored)
{
    // Where a pointer has 32 bits such values cannot be passed at all, so there is nothing to
    // test.
    if constexpr (sizeof(VstIntPtr) > sizeof(VstInt32)) {
        dispatch(e, effSetProgram, 0, static_cast<VstIntPtr>(INT64_C(1) << 32));
        dispatch(e, effSetBlockSize, 0, static_cast<VstIntPtr>(INT64_C(1) << 33) + 5);
        EXPECT_TRUE(plugin->log.empty());
        // Program 0 is also the starting value, so the empty log above is the stronger proof.
        EXPECT_EQ(dispatch(e, effGetProgram), 0);
    }
}

// An answer of 1 tells the host that the plug-in does not need the keys, so the plug-in's true
// becomes 0.
TEST_F(DispatcherTest, KeysRequiredIsAnsweredInverted)
{
    plugin->wantsKeys = true;
    EXPECT_EQ(dispatch(e, effKeysRequired), 0);
    plugin->wantsKeys = false;
    EXPECT_EQ(dispatch(e, effKeysRequired), 1);
}

// Closing ends the plug-in's life from inside the dispatcher, which therefore has to work out its
// answer without touching the object again.
TEST(DispatcherClose, DestroysThePluginAndItsEditor)
{
    int effectsDestroyed = 0;
    int editorsDestroyed = 0;
    // Held by a plain pointer because effClose deletes the object; a smart pointer would delete it
    // a second time.
    auto* plugin = new TestEffect(testHost, &effectsDestroyed);
    new TestEditor(plugin, &editorsDestroyed);
    AEffect* e = plugin->getAeffect();
    EXPECT_EQ(dispatch(e, effClose), 1);
    // Only the counters may be read now: the plug-in, its editor and the record behind e are gone.
    EXPECT_EQ(effectsDestroyed, 1);
    EXPECT_EQ(editorsDestroyed, 1);
}

// What a plug-in that overrides nothing answers.
TEST(DispatcherDefaults, PlainExtendedEffect)
{
    // There is no fixture here, so the shared log is cleared by hand. This happens before the
    // effect is built, so calls made by its constructor would count too.
    hostLog = HostLog{};
    // One program and two parameters, which is why parameter 0 can be automated below while 99 and
    // -1 are out of range.
    AudioEffectX plain(testHost, 1, 2);
    AEffect* e = plain.getAeffect();
    Scratch scratch{};

    struct Answer
    {
        VstInt32 opcode;
        VstInt32 index;
        VstIntPtr expected;
    };
    // Most answers are 0, meaning not supported. Two rows differ because of what their opcode
    // means: keys required gives 1 when keys are not wanted, and the current MIDI program gives -1
    // when there is none.
    const Answer answers[] = {
        {effIdentify, 0, fourCharCode("NvEf")},
        {effGetPlugCategory, 0, kPlugCategEffect},
        {effGetVstVersion, 0, 2300},
        {effGetNumProgramCategories, 0, 1},
        {effCanBeAutomated, 0, 1},
        {effCanBeAutomated, 99, 0},
        {effCanBeAutomated, -1, 0},
        {effString2Parameter, 0, 0},
        {effGetParameterProperties, 0, 0},
        {effGetInputProperties, 0, 0},
        {effGetOutputProperties, 0, 0},
        {effGetEffectName, 0, 0},
        {effGetVendorString, 0, 0},
        {effGetProductString, 0, 0},
        {effGetVendorVersion, 0, 0},
        {effVendorSpecific, 0, 0},
        {effKeysRequired, 0, 1},
        {effGetTailSize, 0, 0},
        {effCanDo, 0, 0},
        {effProcessEvents, 0, 0},
        {effGetProgramNameIndexed, 0, 0},
        {effCopyProgram, 0, 0},
        {effGetMidiProgramName, 0, 0},
        {effGetCurrentMidiProgram, 0, -1},
        {effGetMidiProgramCategory, 0, 0},
        {effHasMidiProgramsChanged, 0, 0},
        {effGetMidiKeyName, 0, 0},
        {effGetChunk, 0, 0},
        {effSetChunk, 0, 0},
        {effBeginSetProgram, 0, 0},
        {effEndSetProgram, 0, 0},
        {effGetSpeakerArrangement, 0, 0},
        {effStartProcess, 0, 0},
        {effStopProcess, 0, 0},
        {effSetProcessPrecision, 0, 0},
        {effGetNumMidiInputChannels, 0, 0},
        {effGetNumMidiOutputChannels, 0, 0},
        {effGetProgram, 0, 0},
        {effEditGetRect, 0, 0},
        {effEditOpen, 0, 0},
        {effEditKeyDown, 'a', 0},
        {effEditKeyUp, 'a', 0},
        {effSetEditKnobMode, 0, 0},
    };
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.opcode);
        // Written anew for each row, so opcodes that read a text find a terminated one whatever
        // the row before left behind.
        std::strcpy(scratch.text, "untouched");
        EXPECT_EQ(dispatch(e, a.opcode, a.index, 0, &scratch), a.expected);
    }
    // Editor opcodes without an editor do nothing at all.
    dispatch(e, effEditClose);
    // No answer is checked for these two; it is enough that they return without an editor to call.
    dispatch(e, effEditIdle);

    // Name queries the plug-in does not answer still leave the host a terminated text.
    for (VstInt32 opcode : {effGetProgramName, effGetParamLabel, effGetParamDisplay, effGetParamName}) {
        // Starts with other text in the buffer, so the empty string found afterwards must have
        // been written by the call.
        std::strcpy(scratch.text, "garbage");
        dispatch(e, opcode, 0, 0, scratch.text);
        EXPECT_STREQ(scratch.text, "") << opcode;
    }

    // Called without an argument it turns the synth mark on. The category is asked for again after
    // each change, so the answer has to follow the current setting.
    plain.isSynth();
    EXPECT_EQ(dispatch(e, effGetPlugCategory), kPlugCategSynth);
    plain.isSynth(false);
    EXPECT_EQ(dispatch(e, effGetPlugCategory), kPlugCategEffect);
    // Covers the whole test: neither building the effect nor any opcode above called back into the
    // host.
    EXPECT_TRUE(hostLog.calls.empty());
}

} // namespace
