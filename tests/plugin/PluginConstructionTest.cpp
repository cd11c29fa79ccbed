// What a host sees when it creates the instrument and switches it on.
#include <dlfcn.h>

#include "tests/support/TestHost.h"

namespace {

TEST_F(PluginTest, AnnouncesAnInstrumentWithTwoOutputsAndAnEditor)
{
    const AEffect* e = host.effect();
    EXPECT_EQ(e->magic, kEffectMagic);
    EXPECT_EQ(e->numInputs, 0);
    EXPECT_EQ(e->numOutputs, 2);
    EXPECT_EQ(e->numPrograms, 3);
    EXPECT_EQ(e->numParams, 16);
    EXPECT_EQ(e->uniqueID, 0x35313235);
    EXPECT_EQ(e->uniqueID, fourCharCode("5125"));
    // The whole word: hosts save the state as a chunk, and nothing else is claimed.
    EXPECT_EQ(e->flags, effFlagsCanReplacing | effFlagsIsSynth | effFlagsHasEditor | effFlagsProgramChunks);
    EXPECT_EQ(host.getProgram(), 0);
    EXPECT_EQ(host.dispatch(effGetPlugCategory), kPlugCategSynth);
}

TEST(PluginEntry, AsksTheHostVersionFirstAndRefusesVersionZero)
{
    TestHost refusing(0);
    EXPECT_FALSE(refusing.load());
    EXPECT_EQ(refusing.effect(), nullptr);
    const auto calls = refusing.calls();
    ASSERT_EQ(calls.size(), 1u); // nothing else: no object was made
    EXPECT_EQ(calls[0].opcode, audioMasterVersion);

    TestHost willing(2400);
    ASSERT_TRUE(willing.load()) << willing.error();
    ASSERT_FALSE(willing.calls().empty());
    EXPECT_EQ(willing.calls().front().opcode, audioMasterVersion);
}

TEST(PluginEntry, WithoutAHostCallbackGivesNoPlugin)
{
    void* handle = dlopen(TestHost::modulePath(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto entry = reinterpret_cast<VstPluginEntryProc>(dlsym(handle, "main"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry(nullptr), nullptr);
    dlclose(handle);
}

TEST(PluginLifecycle, ResumeAsksForMidiEveryTime)
{
    TestHost host;
    ASSERT_TRUE(host.load()) << host.error();
    EXPECT_TRUE(host.callsWith(audioMasterWantMidi).empty()); // construction leaves it switched off
    for (int i = 0; i < 3; ++i) {
        host.resume();
        host.suspend();
    }
    const auto wants = host.callsWith(audioMasterWantMidi);
    ASSERT_EQ(wants.size(), 3u);
    for (const HostCall& call : wants) {
        EXPECT_EQ(call.value, 1);
    }
}

TEST(PluginLifecycle, ManyInstancesComeAndGo)
{
    // Each instance owns its own arrays; making and destroying them in turn must not leak
    // state from one into the next.
    for (int round = 0; round < 3; ++round) {
        TestHost a;
        TestHost b;
        ASSERT_TRUE(a.load()) << a.error();
        ASSERT_TRUE(b.load()) << b.error();
        a.resume();
        b.resume();
        a.sendEvents({noteOn(60, 100)});
        const StereoBlock played = a.processReplacing(64);
        const StereoBlock quiet = b.processReplacing(64);
        EXPECT_NE(played.left, quiet.left);
    }
}

TEST_F(PluginTest, EditorIsAClosedWindowOf400By300)
{
    ERect* rect = nullptr;
    ASSERT_EQ(host.dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, 400);
    EXPECT_EQ(rect->bottom - rect->top, 300);
    // Without a parent window there is nothing to show the editor in: the host is told so,
    // and every other editor call is safe.
    EXPECT_EQ(host.dispatch(effEditOpen, 0, 0, nullptr), 0);
    host.dispatch(effEditIdle);
    host.dispatch(effEditClose);
    host.dispatch(effEditClose);
    EXPECT_EQ(host.dispatch(effEditKeyDown, 'a', 0, nullptr, 0.0f), -1);
    EXPECT_EQ(host.dispatch(effEditKeyUp, 'a', 0, nullptr, 0.0f), -1);
    EXPECT_EQ(host.dispatch(effKeysRequired), 1); // keys not wanted (the answer is inverted)
    // Values pushed to a closed editor go nowhere and break nothing.
    host.setParameter(0, 0.7f);
    host.setProgram(1);
    EXPECT_EQ(host.dispatch(effEditOpen, 0, 0, nullptr), 0);
}

} // namespace
