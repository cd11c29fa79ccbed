// The record the host receives, the function pointers in it, and the calls the base makes
// to the host.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/platform/TestEffect.h"

namespace {

// Checks the AEffect record that the base fills in and the traffic both ways across it. A test
// either calls through the record's function pointers and reads what arrived in plugin.log, or
// calls a plug-in method and reads what testHost stored in hostLog. The fixture takes e from
// plugin, so plugin must stay declared first. The last test does without the fixture, because its
// plug-in has no host callback.
class AudioEffectTest : public ::testing::Test
{
protected:
    // hostLog is one global shared by the tests, so it goes back to no calls and a version answer
    // of 2400 before each fixture test.
    void SetUp() override { hostLog = HostLog{}; }
    TestEffect plugin{testHost};
    AEffect* e = plugin.getAeffect();
};

TEST_F(AudioEffectTest, RecordAsTheHostFindsIt)
{
    EXPECT_EQ(e->magic, 0x56737450);
    EXPECT_EQ(e->object, &plugin);
    EXPECT_NE(e->dispatcher, nullptr);
    EXPECT_NE(e->process, nullptr);
    EXPECT_NE(e->setParameter, nullptr);
    EXPECT_NE(e->getParameter, nullptr);
    EXPECT_NE(e->processReplacing, nullptr);
    EXPECT_EQ(e->processDoubleReplacing, nullptr);
    // The program and parameter counts come from TestEffect's constructor, which passes 3 and 4 to
    // the base.
    EXPECT_EQ(e->numPrograms, 3);
    EXPECT_EQ(e->numParams, 4);
    // TestEffect sets no channel counts, ID or version, so these are the values the base itself
    // fills in.
    EXPECT_EQ(e->numInputs, 1);
    EXPECT_EQ(e->numOutputs, 2);
    EXPECT_EQ(e->flags, 0);
    EXPECT_EQ(e->resvd1, 0);
    EXPECT_EQ(e->resvd2, 0);
    EXPECT_EQ(e->initialDelay, 0);
    EXPECT_EQ(e->realQualities, 0);
    EXPECT_EQ(e->offQualities, 0);
    EXPECT_EQ(e->ioRatio, 1.0f);
    EXPECT_EQ(e->user, nullptr);
    EXPECT_EQ(e->uniqueID, fourCharCode("NoEf"));
    EXPECT_EQ(e->version, 1);
    const char zeros[sizeof e->future] = {};
    EXPECT_EQ(std::memcmp(e->future, zeros, sizeof zeros), 0);
    // The base asks nothing of the host while it is being made.
    EXPECT_TRUE(hostLog.calls.empty());
}

TEST_F(AudioEffectTest, SetUpCallsChangeOnlyTheirFieldOrFlag)
{
    plugin.setNumInputs(0);
    plugin.setNumOutputs(2);
    plugin.canProcessReplacing();
    plugin.hasVu(false);
    plugin.hasClip(false);
    plugin.isSynth();
    // The first character lands in the highest byte: '5', '1', '2', '5' are 0x35, 0x31, 0x32,
    // 0x35, giving the 0x35313235 expected below.
    plugin.setUniqueID(fourCharCode("5125"));
    EXPECT_EQ(e->numInputs, 0);
    EXPECT_EQ(e->numOutputs, 2);
    EXPECT_EQ(e->flags, effFlagsCanReplacing | effFlagsIsSynth);
    EXPECT_EQ(e->uniqueID, 0x35313235);

    struct Flag
    {
        void (AudioEffect::*set)(bool);
        VstInt32 bit;
    };
    const Flag flags[] = {{&AudioEffect::canProcessReplacing, effFlagsCanReplacing},
                          {&AudioEffect::hasVu, effFlagsHasVu},
                          {&AudioEffect::hasClip, effFlagsHasClip},
                          {&AudioEffect::canMono, effFlagsCanMono},
                          {&AudioEffect::isSynth, effFlagsIsSynth},
                          {&AudioEffect::programsAreChunks, effFlagsProgramChunks}};
    for (const Flag& f : flags) {
        // Taken before the bit changes, so a setter that disturbs another flag fails a check. In
        // the first round the flags are effFlagsCanReplacing and effFlagsIsSynth together, others
        // is effFlagsIsSynth alone, and clearing must leave just that.
        const VstInt32 others = e->flags & ~f.bit;
        (plugin.*f.set)(true);
        EXPECT_EQ(e->flags, others | f.bit) << f.bit;
        (plugin.*f.set)(false);
        EXPECT_EQ(e->flags, others) << f.bit;
    }
    plugin.setInitialDelay(64);
    EXPECT_EQ(e->initialDelay, 64);
}

TEST_F(AudioEffectTest, FunctionPointersReachThePlugin)
{
    e->setParameter(e, 2, 0.75f);
    EXPECT_EQ(e->getParameter(e, 2), 0.75f);

    // Starting at 1 tells replacing from adding: processReplacing overwrites left[0] with 0.25,
    // then process adds 0.5 to it and gives 0.75.
    float left[4] = {1, 1, 1, 1};
    float right[4] = {};
    float* outputs[] = {left, right};
    e->processReplacing(e, nullptr, outputs, 4);
    EXPECT_EQ(left[0], 0.25f);
    e->process(e, nullptr, outputs, 4);
    EXPECT_EQ(left[0], 0.75f);
    EXPECT_EQ(plugin.log,
              (std::vector<std::string>{"setParameter 2 0.75", "processReplacing 4", "process 4"}));
}

TEST_F(AudioEffectTest, FunctionPointersAreSafeWithoutARecordOrObject)
{
    // The copy keeps the function pointers but has no object behind it. It is the second record
    // the functions must turn away; the first is null.
    AEffect orphan = *e;
    orphan.object = nullptr;
    float buffer[1] = {};
    float* outputs[] = {buffer, buffer};
    for (AEffect* record : {static_cast<AEffect*>(nullptr), &orphan}) {
        EXPECT_EQ(e->dispatcher(record, effIdentify, 0, 0, nullptr, 0.0f), 0);
        EXPECT_EQ(e->dispatcher(record, effClose, 0, 0, nullptr, 0.0f), 0);
        EXPECT_EQ(e->getParameter(record, 0), 0.0f);
        e->setParameter(record, 0, 1.0f);
        e->process(record, nullptr, outputs, 1);
        e->processReplacing(record, nullptr, outputs, 1);
    }
    EXPECT_TRUE(plugin.log.empty());
}

TEST_F(AudioEffectTest, AutomationSetsTheParameterThenTellsTheHost)
{
    plugin.setParameterAutomated(1, 0.5f);
    EXPECT_EQ(plugin.log, std::vector<std::string>{"setParameter 1 0.5"});
    ASSERT_EQ(hostLog.calls.size(), 1u);
    const HostCall& call = hostLog.calls[0];
    EXPECT_EQ(call.opcode, audioMasterAutomate);
    EXPECT_EQ(call.index, 1);
    EXPECT_EQ(call.opt, 0.5f);
    EXPECT_EQ(call.parameterSeen, 0.5f); // the host reads the new value back at once
}

TEST_F(AudioEffectTest, EditGesturesReachTheHostWithTheirParameter)
{
    plugin.beginEdit(3);
    plugin.setParameterAutomated(3, 0.25f);
    plugin.endEdit(3);
    ASSERT_EQ(hostLog.calls.size(), 3u);
    EXPECT_EQ(hostLog.calls[0].opcode, audioMasterBeginEdit);
    EXPECT_EQ(hostLog.calls[0].index, 3);
    EXPECT_EQ(hostLog.calls[1].opcode, audioMasterAutomate);
    EXPECT_EQ(hostLog.calls[2].opcode, audioMasterEndEdit);
    EXPECT_EQ(hostLog.calls[2].index, 3);
    EXPECT_FALSE(plugin.beginEdit(3)); // this host answers 0: it did not take note
}

TEST_F(AudioEffectTest, HostRequests)
{
    plugin.wantEvents();
    // Unlike the default 2400, so the number returned must have come from the callback.
    hostLog.versionAnswer = 2300;
    EXPECT_EQ(plugin.getMasterVersion(), 2300);
    ASSERT_EQ(hostLog.calls.size(), 2u);
    EXPECT_EQ(hostLog.calls[0].opcode, audioMasterWantMidi);
    EXPECT_EQ(hostLog.calls[0].value, 1);
    EXPECT_EQ(hostLog.calls[1].opcode, audioMasterVersion);
}

TEST(AudioEffectWithoutHost, HostCallsAnswerZero)
{
    TestEffect plugin(nullptr);
    // With no callback the parameter must still be set; only the notice to the host falls away.
    plugin.setParameterAutomated(0, 0.25f);
    EXPECT_EQ(plugin.getParameter(0), 0.25f);
    EXPECT_FALSE(plugin.wantEvents());
    EXPECT_EQ(plugin.getMasterVersion(), 0);
    EXPECT_FALSE(plugin.beginEdit(0));
    EXPECT_FALSE(plugin.endEdit(0));
    EXPECT_EQ(plugin.callHost(audioMasterIdle), 0);
}

} // namespace
