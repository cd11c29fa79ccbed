/*
 * Runs an LV2 plug-in in the tests through lilv, as a host does. One shared world loads the
 * bundles and keeps the URID map that instances, MIDI events and presets all use, so their numbers
 * agree. An instance owns the control values and the event sequence whose addresses the plug-in is
 * given: midiAt and applyPreset write there, and the next run lets the plug-in read it. Queued
 * events last for one run.
 */
#include "tests/lv2/LilvHost.h"

#include <lv2/atom/atom.h>
#include <lv2/midi/midi.h>

#include <cstring>

// The URID is the position in uris plus one, since LV2 keeps 0 for a failed mapping: the third new
// URI lies at uris[2] and gets 3. Entries must keep their places, or numbers already handed out
// would change meaning.
LV2_URID UridMap::map(const char* uri)
{
    for (std::size_t i = 0; i < uris.size(); ++i) {
        if (uris[i] == uri) {
            return static_cast<LV2_URID>(i + 1);
        }
    }
    uris.emplace_back(uri);
    return static_cast<LV2_URID>(uris.size());
}

const char* UridMap::unmap(LV2_URID urid) const
{
    return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
}

const char* UridMap::unmapCallback(LV2_URID_Unmap_Handle handle, LV2_URID urid)
{
    return static_cast<const UridMap*>(handle)->unmap(urid);
}

LV2_URID UridMap::callback(LV2_URID_Map_Handle handle, const char* uri)
{
    return static_cast<UridMap*>(handle)->map(uri);
}

Lv2World& Lv2World::get()
{
    static Lv2World shared;
    return shared;
}

Lv2World::Lv2World()
{
    world_ = lilv_world_new();
    lilv_world_load_all(world_); // the bundles of LV2_PATH
    const LilvPlugins* plugins = lilv_world_get_all_plugins(world_);
    tensora_ = lilv_plugins_get_by_uri(plugins, uri(kTensoraUri));
}

const LilvNode* Lv2World::uri(const char* text)
{
    // nodes frees each node through lilv_node_free, so callers must not free the result.
    nodes.emplace_back(lilv_new_uri(world_, text), &lilv_node_free);
    return nodes.back().get();
}

// The 64-bit words give the 8-byte alignment atoms need. Odd capacities are rounded down: 100
// bytes become 12 words, 96 bytes.
SequenceBuffer::SequenceBuffer(std::size_t capacityBytes) : storage(capacityBytes / sizeof(std::uint64_t), 0)
{
}

void SequenceBuffer::clear(LV2_URID sequenceType, LV2_URID unit)
{
    LV2_Atom_Sequence* s = sequence();
    s->atom.type = sequenceType;
    // An atom's size leaves out its own header, so an empty sequence counts 8 bytes. add finds the
    // end of the data from this number, so clear must come first.
    s->atom.size = sizeof(LV2_Atom_Sequence_Body);
    s->body.unit = unit;
    s->body.pad = 0;
}

// Appends without sorting, so callers add in time order, as LV2 sequences require. After clear 16
// bytes are used; a 3-byte MIDI message takes a 16-byte event header and 8 padded bytes, so
// atom.size goes from 8 to 32 and the next event starts at byte 40. An event that does not fit
// changes nothing.
bool SequenceBuffer::add(std::int64_t frames, LV2_URID type, const void* body, std::uint32_t size)
{
    LV2_Atom_Sequence* s = sequence();
    const std::size_t used = sizeof(LV2_Atom) + s->atom.size;
    const std::size_t padded = (size + 7u) & ~std::size_t{7};
    if (used + sizeof(LV2_Atom_Event) + padded > capacity()) {
        return false;
    }
    auto* bytes = reinterpret_cast<std::uint8_t*>(storage.data());
    auto* event = reinterpret_cast<LV2_Atom_Event*>(bytes + used);
    event->time.frames = frames;
    event->body.type = type;
    event->body.size = size;
    std::memset(event + 1, 0, padded);
    if (size > 0) {
        std::memcpy(event + 1, body, size);
    }
    s->atom.size += static_cast<std::uint32_t>(sizeof(LV2_Atom_Event) + padded);
    return true;
}

bool SequenceBuffer::addMidi(std::int64_t frames, std::initializer_list<std::uint8_t> bytes)
{
    const LV2_URID midiType = Lv2World::get().urids().map(LV2_MIDI__MidiEvent);
    return add(frames, midiType, bytes.begin(), static_cast<std::uint32_t>(bytes.size()));
}

Lv2Instance::Lv2Instance(double sampleRate, bool withUridMap)
{
    Lv2World& w = Lv2World::get();
    if (w.tensora() == nullptr) {
        return;
    }
    // The list ends at its first null, so without the map the plug-in gets an empty list.
    const LV2_Feature* features[] = {withUridMap ? w.urids().feature() : nullptr, nullptr};
    instance = lilv_plugin_instantiate(w.tensora(), sampleRate, features);
    if (instance == nullptr) {
        return;
    }
    // Every control at its default, as a host starts a fresh instance.
    const LilvPlugin* plugin = w.tensora();
    for (std::uint32_t p = 0; p < kPortCount; ++p) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, p);
        LilvNode* def = nullptr;
        lilv_port_get_range(plugin, port, &def, nullptr, nullptr);
        controls[p] = def != nullptr ? lilv_node_as_float(def) : 0.0f;
        lilv_node_free(def);
    }
    events.clear(w.urids().map(LV2_ATOM__Sequence));
    for (std::uint32_t p = 0; p < kPortCount; ++p) {
        reconnect(p);
    }
    activate();
}

Lv2Instance::~Lv2Instance()
{
    if (instance != nullptr) {
        deactivate();
        lilv_instance_free(instance);
    }
}

void Lv2Instance::midiAt(std::uint32_t frame, std::initializer_list<std::uint8_t> bytes)
{
    events.addMidi(frame, bytes);
}

void Lv2Instance::applyPreset(const char* presetUri)
{
    Lv2World& w = Lv2World::get();
    const LilvNode* preset = w.uri(presetUri);
    lilv_world_load_resource(w.world(), preset);
    LilvState* state = lilv_state_new_from_world(w.world(), w.urids().handle(), preset);
    ASSERT_NE(state, nullptr) << presetUri;
    // lilv takes a plain function pointer, so the lambda captures nothing and gets its context
    // through user.
    struct Target
    {
        Lv2Instance* self;
        const LilvPlugin* plugin;
        LilvWorld* world;
    } target{this, w.tensora(), w.world()};
    lilv_state_emit_port_values(
        state,
        [](const char* symbol, void* user, const void* value, uint32_t size, uint32_t type) {
            auto* t = static_cast<Target*>(user);
            LilvNode* sym = lilv_new_string(t->world, symbol);
            const LilvPort* port = lilv_plugin_get_port_by_symbol(t->plugin, sym);
            lilv_node_free(sym);
            UridMap& urids = Lv2World::get().urids();
            // A failed assertion leaves just the lambda, so the port values after it are still
            // applied.
            ASSERT_NE(port, nullptr) << symbol;
            const std::uint32_t index = lilv_port_get_index(t->plugin, port);
            float v = 0.0f;
            if (type == urids.map(LV2_ATOM__Float) && size == sizeof(float)) {
                v = *static_cast<const float*>(value);
            } else if (type == urids.map(LV2_ATOM__Double) && size == sizeof(double)) {
                v = static_cast<float>(*static_cast<const double*>(value));
            } else if (type == urids.map(LV2_ATOM__Int) && size == sizeof(std::int32_t)) {
                v = static_cast<float>(*static_cast<const std::int32_t*>(value));
            } else {
                FAIL() << "preset value of " << symbol << " has an unexpected type";
            }
            t->self->controls[index] = v;
        },
        &target);
    lilv_state_free(state);
}

void Lv2Instance::disconnect(std::uint32_t port)
{
    connected[port] = false;
    lilv_instance_connect_port(instance, port, nullptr);
}

// For an output this just sets the flag that run and runInPlace read.
void Lv2Instance::reconnect(std::uint32_t port)
{
    connected[port] = true;
    if (port == kPortMidiIn) {
        lilv_instance_connect_port(instance, port, events.sequence());
    } else if (port != kPortOut1 && port != kPortOut2) {
        lilv_instance_connect_port(instance, port, &controls[port]);
    } // the outputs are connected for each block
}

void Lv2Instance::activate()
{
    // The flag turns repeated calls into no-ops, so the plug-in sees activate and deactivate
    // strictly in turn.
    if (!active) {
        lilv_instance_activate(instance);
        active = true;
    }
}

void Lv2Instance::deactivate()
{
    if (active) {
        lilv_instance_deactivate(instance);
        active = false;
    }
}

// The fill value shows which samples the plug-in left unwritten, and a disconnected output keeps
// it throughout. The block is returned as a copy, so later runs do not alter it.
StereoBlock Lv2Instance::run(std::uint32_t frames, float fill)
{
    // Fresh buffers for every block, connected just before it: connect_port may come at
    // any time, and the plug-in must never keep an old buffer.
    outputs.left.assign(frames, fill);
    outputs.right.assign(frames, fill);
    lilv_instance_connect_port(instance, kPortOut1, connected[kPortOut1] ? outputs.left.data() : nullptr);
    lilv_instance_connect_port(instance, kPortOut2, connected[kPortOut2] ? outputs.right.data() : nullptr);
    lilv_instance_run(instance, frames);
    events.clear(Lv2World::get().urids().map(LV2_ATOM__Sequence));
    return outputs;
}

// Reuses the buffers of the last run, neither resized nor refilled, so a run of at least as many
// frames must come first: after 256 frames, 64 is accepted and 512 fails before the plug-in is
// called.
void Lv2Instance::runInPlace(std::uint32_t frames)
{
    ASSERT_LE(frames, outputs.left.size());
    lilv_instance_connect_port(instance, kPortOut1, connected[kPortOut1] ? outputs.left.data() : nullptr);
    lilv_instance_connect_port(instance, kPortOut2, connected[kPortOut2] ? outputs.right.data() : nullptr);
    lilv_instance_run(instance, frames);
    events.clear(Lv2World::get().urids().map(LV2_ATOM__Sequence));
}
