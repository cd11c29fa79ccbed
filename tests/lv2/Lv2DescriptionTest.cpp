// What hosts read from the bundle: the plug-in found by its URI in the build, its class and
// features, every port, and the presets, each checked against what the VST 2.x build itself
// answers.
#include <gtest/gtest.h>

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/port-props/port-props.h>
#include <lv2/presets/presets.h>
#include <lv2/urid/urid.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/lv2/LilvHost.h"
#include "tests/support/SampleCompare.h"

namespace {

// Compares the plug-in's description, as lilv reads it, with fixed expectations and with the
// answers of a live VST 2.x host. The lilv world and the plug-in come from a wrapper shared by all
// tests, while each fixture test has its own TestHost, loaded in SetUp before it is asked
// anything. Small helpers turn lilv nodes into strings, lists and ranges, so that the checks
// compare plain values. The preset test also applies each preset to a running instance and
// compares the control buffers with a TestHost switched to the same program. Nodes a getter hands
// over are freed in the test; nodes from world.uri() belong to the wrapper.
constexpr const char* kRdfType = "http://www.w3.org/1999/02/22-rdf-syntax-ns#type";

// Copies the node's text, so the node may be freed afterwards. A missing node gives an empty
// string, which makes a comparison with a real name fail instead of crashing.
std::string text(const LilvNode* node)
{
    return node != nullptr ? lilv_node_as_string(node) : "";
}

// Keeps the collection's order and copies each URI, so the caller can free the nodes once the list
// is built. Every node must be a URI, because lilv returns null for other kinds and a string
// cannot be built from that.
std::vector<std::string> uris(const LilvNodes* nodes)
{
    std::vector<std::string> all;
    LILV_FOREACH (nodes, i, nodes) {
        all.push_back(lilv_node_as_uri(lilv_nodes_get(nodes, i)));
    }
    return all;
}

struct Range
{
    // The -1 marks a range that was not fully declared. It fails the checks because the minimum
    // the tests expect is 0 or -32, never -1.
    float def = -1.0f;
    float min = -1.0f;
    float max = -1.0f;
};

Range rangeOf(const LilvPort* port)
{
    const LilvPlugin* plugin = Lv2World::get().tensora();
    LilvNode* def = nullptr;
    LilvNode* min = nullptr;
    LilvNode* max = nullptr;
    // lilv allocates the three nodes for the caller and leaves null for a value the port does not
    // declare. One missing value is enough to keep the whole Range at -1.
    lilv_port_get_range(plugin, port, &def, &min, &max);
    Range r;
    if (def != nullptr && min != nullptr && max != nullptr) {
        r = {lilv_node_as_float(def), lilv_node_as_float(min), lilv_node_as_float(max)};
    }
    // The floats are already copied into r. Freeing a null node does nothing, so an undeclared
    // value needs no branch here.
    lilv_node_free(def);
    lilv_node_free(min);
    lilv_node_free(max);
    return r;
}

// Label of each scale point, by its value.
std::vector<std::string> scalePoints(const LilvPort* port)
{
    const LilvPlugin* plugin = Lv2World::get().tensora();
    std::vector<std::string> labels;
    // The collection is the caller's to free, but the points and their label nodes belong to it.
    // The labels are therefore copied before the free at the end.
    LilvScalePoints* points = lilv_port_get_scale_points(plugin, port);
    LILV_FOREACH (scale_points, i, points) {
        const LilvScalePoint* p = lilv_scale_points_get(points, i);
        const int value = lilv_node_as_int(lilv_scale_point_get_value(p));
        // Keeps a negative or huge value in the description from turning into an enormous resize.
        // Such a point is dropped, and the comparison with the expected labels then shows it as
        // missing.
        if (value >= 0 && value < 16) {
            // Points may come in any order, so the list grows to the highest value seen. If value
            // 2 comes first, the list becomes two empty labels and then its label; values 0 and 1
            // fill the gaps later. A gap that is never filled stays empty and fails the
            // comparison.
            if (labels.size() <= static_cast<std::size_t>(value)) {
                labels.resize(static_cast<std::size_t>(value) + 1);
            }
            labels[static_cast<std::size_t>(value)] = text(lilv_scale_point_get_label(p));
        }
    }
    lilv_scale_points_free(points);
    return labels;
}

class Lv2Description : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests can use plugin
        // without checking it for null.
        ASSERT_NE(plugin, nullptr) << kTensoraUri << " not found in LV2_PATH="
                                   << (std::getenv("LV2_PATH") ? std::getenv("LV2_PATH") : "(unset)");
        ASSERT_TRUE(vst.load()) << vst.error();
    }

    bool portIs(const LilvPort* port, const char* classUri)
    {
        return lilv_port_is_a(plugin, port, world.uri(classUri));
    }

    Lv2World& world = Lv2World::get();
    // Initialized from world, so it has to stay declared after it.
    const LilvPlugin* plugin = world.tensora();
    TestHost vst;
};

TEST_F(Lv2Description, IsAnInstrumentInTheBuildsBundleThatNeedsOnlyTheUridMap)
{
    // LV2_PATH could also lead to another copy of the plug-in with the same URI; comparing the
    // paths proves that the build's own bundle is tested. TENSORA_LV2_BUNDLE must be an absolute
    // path ending in a slash, since the library's name is appended to it directly.
    EXPECT_EQ(text(lilv_plugin_get_bundle_uri(plugin)), std::string("file://") + TENSORA_LV2_BUNDLE);
    EXPECT_EQ(text(lilv_plugin_get_library_uri(plugin)),
              std::string("file://") + TENSORA_LV2_BUNDLE + "Tensora_lv2.so");
    // The name and author getters return nodes the caller must free, unlike the two URI getters
    // above, whose nodes stay with the plug-in.
    LilvNode* name = lilv_plugin_get_name(plugin);
    EXPECT_EQ(text(name), "Tensora");
    lilv_node_free(name);
    LilvNode* author = lilv_plugin_get_author_name(plugin);
    EXPECT_EQ(text(author), "Veldrake");
    lilv_node_free(author);

    LilvNodes* types = lilv_plugin_get_value(plugin, world.uri(kRdfType));
    EXPECT_TRUE(lilv_nodes_contains(types, world.uri(LV2_CORE__InstrumentPlugin)));
    lilv_nodes_free(types);

    LilvNodes* required = lilv_plugin_get_required_features(plugin);
    // Compared as a whole list: one more required feature would keep hosts that lack it from
    // loading the plug-in. The optional features below are only looked up, so others may be added.
    EXPECT_EQ(uris(required), std::vector<std::string>{LV2_URID__map});
    lilv_nodes_free(required);
    LilvNodes* optional = lilv_plugin_get_optional_features(plugin);
    EXPECT_TRUE(lilv_nodes_contains(optional, world.uri(LV2_OPTIONS__options)));
    EXPECT_TRUE(lilv_nodes_contains(optional, world.uri(LV2_CORE__hardRTCapable)));
    lilv_nodes_free(optional);
    // Catches a port added to the description but not to the enum: 16 controls, the MIDI input,
    // two outputs and ten bounds make 29.
    EXPECT_EQ(lilv_plugin_get_num_ports(plugin), kPortCount);
}

// Control ports 0 to 15 stand for the parameter of the same index, except 9 (no parameter),
// which selects the program; names and defaults are what the VST 2.x build reports.
TEST_F(Lv2Description, ControlPortsAreTheParametersWithTheirNamesAndProgramZerosValues)
{
    // Indexed by port number. The symbols are spelled out here because the VST 2.x build has no
    // counterpart to compare them with, while the names are asked of it below.
    const char* const symbols[16] = {
        "youngs_modulus",   "moment_of_inertia",   "cross_section_area", "mass_density",
        "string_tension",   "independent_damping", "dependent_damping",  "excitation_point",
        "record_point",     "program",             "excitation_function", "excitation_length",
        "harmonic_count",   "voices",              "volume",             "t60",
    };
    for (std::uint32_t index = 0; index < 16; ++index) {
        SCOPED_TRACE("port " + std::to_string(index));
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, index);
        ASSERT_NE(port, nullptr);
        EXPECT_TRUE(portIs(port, LV2_CORE__InputPort));
        EXPECT_TRUE(portIs(port, LV2_CORE__ControlPort));
        EXPECT_EQ(text(lilv_port_get_symbol(plugin, port)), symbols[index]);
        LilvNode* name = lilv_port_get_name(plugin, port);
        const Range range = rangeOf(port);
        // These two ports hold a whole-numbered choice instead of a 0 to 1 value. Their maximum
        // depends on the number of choices and is checked after the loop.
        if (index == kPortProgram || index == kPortExcitationType) {
            EXPECT_TRUE(lilv_port_has_property(plugin, port, world.uri(LV2_CORE__integer)));
            EXPECT_TRUE(lilv_port_has_property(plugin, port, world.uri(LV2_CORE__enumeration)));
            EXPECT_EQ(range.min, 0.0f);
            EXPECT_EQ(range.def, 0.0f);
        } else {
            EXPECT_EQ(range.min, 0.0f);
            EXPECT_EQ(range.max, 1.0f);
            // No program or parameter has been set on vst since it was loaded, so it still reports
            // its starting values.
            EXPECT_TRUE(sameSamples({range.def}, {vst.getParameter(static_cast<VstInt32>(index))}))
                << "default of " << symbols[index];
        }
        if (index == kPortProgram) {
            EXPECT_EQ(text(name), "program");
        } else {
            char expected[64] = {};
            vst.dispatch(effGetParamName, static_cast<VstInt32>(index), 0, expected);
            EXPECT_EQ(text(name), expected);
        }
        lilv_node_free(name);
    }

    const LilvPort* program = lilv_plugin_get_port_by_index(plugin, kPortProgram);
    std::vector<std::string> programNames;
    for (VstInt32 p = 0; p < 3; ++p) {
        char name[64] = {};
        // Program p's name lands at position p, so the comparison below also proves that port
        // value p carries the label of program p.
        ASSERT_EQ(vst.dispatch(effGetProgramNameIndexed, p, 0, name), 1);
        programNames.emplace_back(name);
    }
    EXPECT_EQ(rangeOf(program).max, 2.0f);
    EXPECT_EQ(scalePoints(program), programNames);

    const LilvPort* type = lilv_plugin_get_port_by_index(plugin, kPortExcitationType);
    EXPECT_EQ(rangeOf(type).max, 3.0f);
    // A label's position is also the number of trigger presses that lead to it from IMPULSE: SINC,
    // at 3, takes three.
    EXPECT_EQ(scalePoints(type), (std::vector<std::string>{"IMPULSE", "RECT", "SIN2", "SINC"}));
}

// Ports 19 to 28: the ten range bounds, each a count of the editor's halvings or doublings
// from the program's own bound, not offered to a host's generic controls.
TEST_F(Lv2Description, BoundPortsCountTheStepsOfEachRangeEnd)
{
    // This is the order of the editor's columns, not of the parameters: mass density is parameter
    // 3 but stands at position 1 here.
    const char* const quantities[5][2] = {
        {"youngs_modulus", "young's modulus"},       {"mass_density", "mass density"},
        {"cross_section_area", "cross section area"}, {"moment_of_inertia", "moment of inertia"},
        {"string_tension", "string tension"},
    };
    for (std::uint32_t slot = 0; slot < 10; ++slot) {
        const std::uint32_t index = kPortFirstBound + slot;
        SCOPED_TRACE("port " + std::to_string(index));
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, index);
        ASSERT_NE(port, nullptr);
        EXPECT_TRUE(portIs(port, LV2_CORE__InputPort));
        EXPECT_TRUE(portIs(port, LV2_CORE__ControlPort));
        // Slots 0 to 4 are lower bounds and 5 to 9 upper ones. Slot 7, for example, is port 26:
        // upper, and 7 % 5 = 2 gives cross_section_area_upper.
        const bool upper = slot >= 5;
        const auto& q = quantities[slot % 5];
        EXPECT_EQ(text(lilv_port_get_symbol(plugin, port)), std::string(q[0]) + (upper ? "_upper" : "_lower"));
        LilvNode* name = lilv_port_get_name(plugin, port);
        EXPECT_EQ(text(name), std::string(q[1]) + (upper ? " upper bound" : " lower bound"));
        lilv_node_free(name);
        EXPECT_TRUE(lilv_port_has_property(plugin, port, world.uri(LV2_CORE__integer)));
        EXPECT_TRUE(lilv_port_has_property(plugin, port, world.uri(LV2_PORT_PROPS__notOnGUI)));
        const Range range = rangeOf(port);
        EXPECT_EQ(range.def, 0.0f);
        EXPECT_EQ(range.min, -32.0f);
        EXPECT_EQ(range.max, 32.0f);
    }
}

TEST_F(Lv2Description, MidiInputAndTheTwoOutputPins)
{
    const LilvPort* midi = lilv_plugin_get_port_by_index(plugin, kPortMidiIn);
    EXPECT_TRUE(portIs(midi, LV2_CORE__InputPort));
    EXPECT_TRUE(portIs(midi, LV2_ATOM__AtomPort));
    EXPECT_EQ(text(lilv_port_get_symbol(plugin, midi)), "midi_in");
    EXPECT_TRUE(lilv_port_supports_event(plugin, midi, world.uri(LV2_MIDI__MidiEvent)));
    LilvNodes* buffer = lilv_port_get_value(plugin, midi, world.uri(LV2_ATOM__bufferType));
    EXPECT_EQ(uris(buffer), std::vector<std::string>{LV2_ATOM__Sequence});
    lilv_nodes_free(buffer);
    // The control designation tells a host which event input to use for its own messages to the
    // plug-in.
    LilvNodes* designation = lilv_port_get_value(plugin, midi, world.uri(LV2_CORE__designation));
    EXPECT_EQ(uris(designation), std::vector<std::string>{LV2_CORE__control});
    lilv_nodes_free(designation);

    const char* const symbols[2] = {"out_1", "out_2"};
    // The pin number serves both sides: pin 0 is port 17 in LV2 and output 0 in the VST 2.x query.
    for (VstInt32 pin = 0; pin < 2; ++pin) {
        const LilvPort* out = lilv_plugin_get_port_by_index(plugin, kPortOut1 + static_cast<std::uint32_t>(pin));
        EXPECT_TRUE(portIs(out, LV2_CORE__OutputPort));
        EXPECT_TRUE(portIs(out, LV2_CORE__AudioPort));
        EXPECT_EQ(text(lilv_port_get_symbol(plugin, out)), symbols[pin]);
        VstPinProperties properties{};
        ASSERT_EQ(vst.dispatch(effGetOutputProperties, pin, 0, &properties), 1);
        LilvNode* name = lilv_port_get_name(plugin, out);
        EXPECT_EQ(text(name), properties.label);
        lilv_node_free(name);
    }
}

// Each preset is one program: its name, and every control at the value the VST 2.x program
// switch leaves it at on a fresh plug-in.
TEST_F(Lv2Description, EachPresetIsOneProgramWithTheValuesItsSwitchSets)
{
    // The position in this array is the program number used for both hosts below.
    const char* const presets[3] = {
        "urn:veldrake:tensora:preset:b-nylon-string-247hz",
        "urn:veldrake:tensora:preset:piano",
        "urn:veldrake:tensora:preset:bass",
    };
    LilvNodes* related = lilv_plugin_get_related(plugin, world.uri(LV2_PRESETS__Preset));
    EXPECT_EQ(lilv_nodes_size(related), 3u);
    lilv_nodes_free(related);

    for (VstInt32 program = 0; program < 3; ++program) {
        SCOPED_TRACE(presets[program]);
        // A new host for every program, because a program's slot keeps its edits and only an
        // untouched one shows what the switch alone sets.
        TestHost fresh;
        ASSERT_TRUE(fresh.load()) << fresh.error();
        fresh.setProgram(program);
        char name[64] = {};
        fresh.dispatch(effGetProgramName, 0, 0, name);

        const LilvNode* uri = world.uri(presets[program]);
        // Loading the bundles does not read the preset's own data file. Without this call the
        // state below would lack its label and port values.
        lilv_world_load_resource(world.world(), uri);
        LilvState* state = lilv_state_new_from_world(world.world(), world.urids().handle(), uri);
        ASSERT_NE(state, nullptr);
        // The label belongs to the state, so it is compared before the state is freed.
        EXPECT_EQ(std::string(lilv_state_get_label(state)), name);
        lilv_state_free(state);

        Lv2Instance host;
        ASSERT_TRUE(host.ok());
        for (std::uint32_t port = kPortFirstBound; port < kPortCount; ++port) {
            host.control(port) = 3.0f; // ranges moved: the preset puts them back
        }
        host.applyPreset(presets[program]);
        for (std::uint32_t port = 0; port < 16; ++port) {
            float expected = fresh.getParameter(static_cast<VstInt32>(port));
            if (port == kPortProgram) {
                expected = static_cast<float>(program);
            } else if (port == kPortExcitationType) {
                expected = 0.0f; // every program starts with the IMPULSE window
            }
            // For the other ports the switched VST 2.x program is the reference, so a preset value
            // that drifts from the program fails here.
            EXPECT_TRUE(sameSamples({host.control(port)}, {expected})) << "port " << port;
        }
        for (std::uint32_t port = kPortFirstBound; port < kPortCount; ++port) {
            EXPECT_EQ(host.control(port), 0.0f) << "port " << port; // the program's own ranges
        }
    }
}

TEST(Lv2Instantiation, RefusesAHostWithoutTheUridMap)
{
    Lv2Instance without(44100.0, false);
    EXPECT_FALSE(without.ok());
    // Shows that the refusal above comes from the missing map and not from a plug-in that cannot
    // start at all.
    Lv2Instance with(44100.0, true);
    EXPECT_TRUE(with.ok());
}

} // namespace
