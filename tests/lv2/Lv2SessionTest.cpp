// A session saved and loaded as a host does it with lilv: the port values, ranges included,
// written out as text (lilv_state_to_string), read back and restored into a fresh instance,
// which must then sound exactly as the instance it was saved from and as the VST 2.x build
// set up with the same editor actions.
#include <gtest/gtest.h>

#include <lv2/atom/atom.h>
#include <lv2/midi/midi.h>

#include <cstdlib>
#include <string>

#include "tests/lv2/LilvHost.h"
#include "tests/support/SampleCompare.h"

namespace {

constexpr std::uint32_t kUpperYoungs = kPortFirstBound + 5;
constexpr std::uint32_t kLowerTension = kPortFirstBound + 4;
constexpr std::uint32_t kUpperDensity = kPortFirstBound + 6;

std::uint32_t portIndex(const char* symbol)
{
    Lv2World& w = Lv2World::get();
    LilvNode* sym = lilv_new_string(w.world(), symbol);
    const LilvPort* port = lilv_plugin_get_port_by_symbol(w.tensora(), sym);
    lilv_node_free(sym);
    return port != nullptr ? lilv_port_get_index(w.tensora(), port) : kPortCount;
}

// What a host stores: every control input port's value, by symbol, as text.
std::string saveSession(Lv2Instance& lv2)
{
    Lv2World& w = Lv2World::get();
    LilvState* state = lilv_state_new_from_instance(
        w.tensora(), lv2.handle(), w.urids().handle(), nullptr, nullptr, nullptr, nullptr,
        [](const char* symbol, void* user, uint32_t* size, uint32_t* type) -> const void* {
            const std::uint32_t index = portIndex(symbol);
            if (index >= kPortCount) {
                return nullptr;
            }
            *size = sizeof(float);
            *type = Lv2World::get().urids().map(LV2_ATOM__Float);
            return &static_cast<Lv2Instance*>(user)->control(index);
        },
        &lv2, 0, nullptr);
    if (state == nullptr) {
        return "";
    }
    char* text = lilv_state_to_string(w.world(), w.urids().handle(), w.urids().unmapHandle(), state,
                                      "urn:veldrake:tensora:test-session", nullptr);
    lilv_state_free(state);
    std::string saved = text != nullptr ? text : "";
    lilv_free(text);
    return saved;
}

void restoreSession(const std::string& saved, Lv2Instance& lv2)
{
    Lv2World& w = Lv2World::get();
    LilvState* state = lilv_state_new_from_string(w.world(), w.urids().handle(), saved.c_str());
    ASSERT_NE(state, nullptr);
    lilv_state_restore(
        state, lv2.handle(),
        [](const char* symbol, void* user, const void* value, uint32_t size, uint32_t type) {
            const std::uint32_t index = portIndex(symbol);
            ASSERT_LT(index, kPortCount) << symbol;
            ASSERT_EQ(type, Lv2World::get().urids().map(LV2_ATOM__Float));
            ASSERT_EQ(size, sizeof(float));
            static_cast<Lv2Instance*>(user)->control(index) = *static_cast<const float*>(value);
        },
        &lv2, 0, nullptr);
    lilv_state_free(state);
}

TEST(Lv2Session, RestoresTheRangesWithTheValuesInThem)
{
    // The editor's actions: Young's modulus' upper bound halved (its knob follows to where the
    // unchanged value now lies), tension's lower bound doubled twice and its knob turned in
    // the new range, mass density's upper bound doubled, the volume moved.
    TestHost vst;
    ASSERT_TRUE(vst.load()) << vst.error();
    vst.resume();
    vst.setParameter(312, 1.0f); // halves the upper bound of Young's modulus
    const float youngsPosition = vst.getParameter(0);
    vst.setParameter(0, youngsPosition);
    vst.setParameter(311, 1.0f); // doubles the lower bound of tension
    vst.setParameter(311, 1.0f);
    vst.setParameter(4, 0.3f);
    const float densityPosition = vst.getParameter(3);
    vst.setParameter(315, 1.0f); // doubles the upper bound of mass density
    vst.setParameter(3, densityPosition); // its port still says that: the value there now
    vst.setParameter(14, 0.6f);

    Lv2Instance saved;
    ASSERT_TRUE(saved.ok());
    saved.control(kUpperYoungs) = -1.0f;
    saved.control(0) = youngsPosition;
    saved.control(kLowerTension) = 2.0f;
    saved.control(4) = 0.3f;
    saved.control(kUpperDensity) = 1.0f;
    saved.control(14) = 0.6f;
    saved.run(256);

    const std::string session = saveSession(saved);
    ASSERT_FALSE(session.empty());
    EXPECT_NE(session.find("youngs_modulus_upper"), std::string::npos) << session;

    Lv2Instance restored;
    ASSERT_TRUE(restored.ok());
    restoreSession(session, restored);
    EXPECT_EQ(restored.control(kUpperYoungs), -1.0f);
    EXPECT_EQ(restored.control(kLowerTension), 2.0f);
    EXPECT_EQ(restored.control(kUpperDensity), 1.0f);
    EXPECT_EQ(restored.control(0), youngsPosition);

    // The same notes into all three.
    for (int block = 0; block < 6; ++block) {
        SCOPED_TRACE("block " + std::to_string(block));
        const std::uint32_t frames = 300 + 211 * static_cast<std::uint32_t>(block);
        EventList notes;
        if (block < 3) {
            const int key = 45 + 7 * block;
            saved.midiAt(3, {0x90, static_cast<std::uint8_t>(key), 100});
            restored.midiAt(3, {0x90, static_cast<std::uint8_t>(key), 100});
            notes.add(noteOn(key, 100, 0, 3));
            vst.sendEvents(notes);
        }
        const StereoBlock fromSaved = saved.run(frames);
        const StereoBlock fromRestored = restored.run(frames);
        const StereoBlock fromVst = vst.processReplacing(static_cast<VstInt32>(frames));
        ASSERT_TRUE(sameSamples(fromRestored.left, fromSaved.left));
        ASSERT_TRUE(sameSamples(fromRestored.left, fromVst.left));
        ASSERT_TRUE(sameSamples(fromRestored.right, fromVst.right));
    }
}

// The same session without its ranges (as a host that lost them would load it) sounds
// different: the ranges are part of what it restores.
TEST(Lv2Session, WithoutItsRangesTheSessionSoundsOtherwise)
{
    Lv2Instance withRanges;
    Lv2Instance without;
    ASSERT_TRUE(withRanges.ok() && without.ok());
    withRanges.control(kLowerTension) = 2.0f;
    withRanges.control(4) = 0.3f;
    without.control(4) = 0.3f;
    withRanges.midiAt(0, {0x90, 60, 100});
    without.midiAt(0, {0x90, 60, 100});
    EXPECT_NE(withRanges.run(1024).left, without.run(1024).left);
}

// A bound and the value in it, set by a host one port per block in either order, or restored
// together from a saved state: the ports' values alone decide the sound.
TEST(Lv2Session, TheSoundDependsOnThePortValuesNotOnTheOrderTheyCameIn)
{
    constexpr std::uint32_t kDensity = 3;
    Lv2Instance valueFirst;
    Lv2Instance rangeFirst;
    Lv2Instance saved;
    ASSERT_TRUE(valueFirst.ok() && rangeFirst.ok() && saved.ok());

    valueFirst.control(kDensity) = 1.0f;
    valueFirst.run(64);
    valueFirst.control(kUpperDensity) = 8.0f;
    valueFirst.run(64);

    rangeFirst.control(kUpperDensity) = 8.0f;
    rangeFirst.run(64);
    rangeFirst.control(kDensity) = 1.0f;
    rangeFirst.run(64);

    saved.control(kDensity) = 1.0f;
    saved.control(kUpperDensity) = 8.0f;
    const std::string session = saveSession(saved);
    ASSERT_FALSE(session.empty());
    Lv2Instance restored;
    ASSERT_TRUE(restored.ok());
    restoreSession(session, restored);
    restored.run(64);
    restored.run(64);

    // The VST 2.x build told the same: the range, then the value at the top of it.
    TestHost vst;
    ASSERT_TRUE(vst.load()) << vst.error();
    vst.resume();
    for (int i = 0; i < 8; ++i) {
        vst.setParameter(315, 1.0f); // doubles the upper bound of mass density
    }
    vst.setParameter(3, 1.0f);
    vst.processReplacing(128);

    for (int block = 0; block < 4; ++block) {
        SCOPED_TRACE("block " + std::to_string(block));
        if (block < 2) {
            const std::uint8_t key = static_cast<std::uint8_t>(48 + 12 * block);
            for (Lv2Instance* lv2 : {&valueFirst, &rangeFirst, &restored}) {
                lv2->midiAt(0, {0x90, key, 100});
            }
            vst.sendEvents({noteOn(key, 100)});
        }
        const StereoBlock a = valueFirst.run(2048);
        const StereoBlock b = rangeFirst.run(2048);
        const StereoBlock c = restored.run(2048);
        const StereoBlock d = vst.processReplacing(2048);
        ASSERT_TRUE(sameSamples(a.left, b.left));
        ASSERT_TRUE(sameSamples(a.left, c.left));
        ASSERT_TRUE(sameSamples(a.left, d.left));
        ASSERT_TRUE(sameSamples(a.right, d.right));
    }
}

} // namespace
