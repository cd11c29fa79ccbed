/*
 * Passes the LV2 entry points on to one Lv2Adapter per instance, which holds the AEffect record
 * and the tables around it. instantiate finds the plug-in's info behind the descriptor and has
 * start() allocate the port tables and open the effect; connectPort then only stores addresses.
 * Each run reads through those addresses: control values go to Lv2Controls, atom sequences to
 * midiQueue, and audio buffers into the output table for processReplacing. In the other direction,
 * the record's user field leads the host callback back to the adapter, whose rate and block size
 * answer the plug-in's questions.
 */
#include "platform/lv2/Lv2Adapter.h"

#include <cstring>
#include <limits>
#include <new>

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include "platform/lv2/Lv2Controls.h"
#include "platform/vst/VstEffectEntry.h"
#include "platform/vst/VstHostAnswers.h"
#include "platform/vst/VstEventQueue.h"

namespace {

// LV2 counts frames unsigned, processReplacing takes a signed VstInt32: 2147483647 is the most one
// call can carry.
constexpr std::uint32_t kLongestCall = static_cast<std::uint32_t>(std::numeric_limits<VstInt32>::max());

// Usable only once start() has returned true, which create() sees to; the other methods therefore
// use effect without a null check.
class Lv2Adapter
{
public:
    static Lv2Adapter* create(const Lv2PluginInfo& info, double sampleRate, const LV2_Feature* const* features);
    ~Lv2Adapter();
    // The record's user field and controls hold addresses inside this object, so it must not be
    // copied.
    Lv2Adapter(const Lv2Adapter&) = delete;
    Lv2Adapter& operator=(const Lv2Adapter&) = delete;

    void connectPort(std::uint32_t port, void* data);
    void activate();
    void deactivate();
    void run(std::uint32_t frames);

    // The VST 2.x host callback: the plug-in's questions about its host.
    static VstIntPtr VSTCALLBACK hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                              void* ptr, float opt);

private:
    explicit Lv2Adapter(const Lv2PluginInfo& info) : info(info) {}
    bool start(double rate, const LV2_Feature* const* features);

    void deliverEvents(std::uint32_t frames);
    void queueMidi(const std::uint8_t* bytes, std::uint32_t size, VstInt32 deltaFrames);
    void render(std::uint32_t frames);

    const Lv2PluginInfo& info;
    AEffect* effect = nullptr;
    // Per port, the address the host connected last, null before that; the memory stays the
    // host's.
    std::unique_ptr<void*[]> buffers;
    std::unique_ptr<const float*[]> values; // the control ports' buffers, null for the others
    // controls keeps a pointer to this member, so start() assigns the real effect into it before
    // controls first uses it.
    Lv2EffectInstrument instrument{nullptr, nullptr}; // the plug-in as the controls reach it
    Lv2Controls controls;
    std::unique_ptr<float*[]> outputs;
    VstInt32 outputCount = 0;

    // Numbers from this host's own map, so they hold for this instance only.
    LV2_URID sequenceType = 0;
    LV2_URID midiEventType = 0;
    LV2_URID beatTimeUnit = 0;

    VstEventQueue midiQueue;

    float sampleRate = 44100.0f;
    VstInt32 blockSize = 0; // 0 when the host did not say
};

Lv2Adapter* Lv2Adapter::create(const Lv2PluginInfo& info, double sampleRate, const LV2_Feature* const* features)
{
    Lv2Adapter* adapter = new (std::nothrow) Lv2Adapter(info);
    if (adapter == nullptr) {
        return nullptr;
    }
    if (!adapter->start(sampleRate, features)) {
        // The destructor copes with a half-started adapter: effect is still null if start() failed
        // before making it.
        delete adapter;
        return nullptr;
    }
    return adapter;
}

bool Lv2Adapter::start(double rate, const LV2_Feature* const* features)
{
    const LV2_URID_Map* map = nullptr;
    const LV2_Options_Option* options = nullptr;
    for (const LV2_Feature* const* f = features; f != nullptr && *f != nullptr; ++f) {
        if ((*f)->URI == nullptr) {
            continue;
        }
        if (std::strcmp((*f)->URI, LV2_URID__map) == 0) {
            map = static_cast<const LV2_URID_Map*>((*f)->data);
        } else if (std::strcmp((*f)->URI, LV2_OPTIONS__options) == 0) {
            options = static_cast<const LV2_Options_Option*>((*f)->data);
        }
    }
    if (map == nullptr || map->map == nullptr) {
        return false; // the one feature the plug-in requires
    }
    sequenceType = map->map(map->handle, LV2_ATOM__Sequence);
    midiEventType = map->map(map->handle, LV2_MIDI__MidiEvent);
    beatTimeUnit = map->map(map->handle, LV2_ATOM__beatTime);
    if (options != nullptr) {
        const LV2_URID intType = map->map(map->handle, LV2_ATOM__Int);
        const LV2_URID nominal = map->map(map->handle, LV2_BUF_SIZE__nominalBlockLength);
        const LV2_URID longest = map->map(map->handle, LV2_BUF_SIZE__maxBlockLength);
        // The list ends at an entry with key 0 and no value; entries of another type or size are
        // passed over.
        for (const LV2_Options_Option* o = options; o->key != 0 || o->value != nullptr; ++o) {
            if (o->value == nullptr || o->type != intType || o->size != sizeof(std::int32_t)) {
                continue;
            }
            const std::int32_t length = *static_cast<const std::int32_t*>(o->value);
            // The nominal length wins in either order. With a maximum of 4096 and a nominal of
            // 512, a maximum read first is overwritten by 512, and one read later finds blockSize
            // set and is ignored.
            if (length > 0 && (o->key == nominal || (o->key == longest && blockSize == 0))) {
                blockSize = length;
            }
        }
    }
    sampleRate = static_cast<float>(rate);

    // The trailing () fills both tables with null, which is how a port not yet connected is
    // recognised later.
    buffers.reset(new (std::nothrow) void*[info.portCount]());
    values.reset(new (std::nothrow) const float*[info.portCount]());
    if (!buffers || !values || !midiQueue.allocate()) {
        return false;
    }

    // As a VST 2.x host loads a plug-in: the entry, effOpen, the rate and the block size.
    effect = createVstEffect(info.create, &Lv2Adapter::hostCallback);
    if (effect == nullptr) {
        return false;
    }
    // Has to precede effOpen, so that the plug-in's questions from there on get the real rate and
    // block size; without it the callback passes 0 for both.
    effect->user = this;
    midiQueue.attach(effect);
    outputCount = effect->numOutputs > 0 ? effect->numOutputs : 0;
    outputs.reset(new (std::nothrow) float*[outputCount > 0 ? outputCount : 1]());
    if (!outputs) {
        return false;
    }
    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, sampleRate);
    if (blockSize > 0) {
        effect->dispatcher(effect, effSetBlockSize, 0, blockSize, nullptr, 0.0f);
    }

    // controls.start() reads the plug-in's present program and values through the instrument, so
    // this comes after effOpen and the rate.
    instrument = Lv2EffectInstrument(effect, info.readQuantity);
    return controls.start(info, instrument);
}

Lv2Adapter::~Lv2Adapter()
{
    // Runs before the members are destroyed, so a callback during effClose still finds its
    // adapter.
    if (effect != nullptr) {
        effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f); // the plug-in deletes itself
    }
}

VstIntPtr VSTCALLBACK Lv2Adapter::hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 /*index*/,
                                               VstIntPtr /*value*/, void* /*ptr*/, float /*opt*/)
{
    // During the entry call the record does not point back to its adapter yet.
    const auto* adapter = effect != nullptr ? static_cast<const Lv2Adapter*>(effect->user) : nullptr;
    VstIntPtr answer = 0;
    const float rate = adapter != nullptr ? adapter->sampleRate : 0.0f;
    if (answerAsVstHost(opcode, rate, adapter != nullptr ? adapter->blockSize : 0, answer)) {
        return answer;
    }
    // Automation reports come from an editor, which this front end does not open.
    return 0;
}

// May be called again between runs with another address, or null to disconnect; nothing is read
// through it here.
void Lv2Adapter::connectPort(std::uint32_t port, void* data)
{
    if (port >= info.portCount) {
        return;
    }
    buffers[port] = data;
    const Lv2PortRole role = info.ports[port].role;
    const bool isControl = role == Lv2PortRole::Parameter || role == Lv2PortRole::Choice ||
                           role == Lv2PortRole::Program || role == Lv2PortRole::Steps;
    // Lv2Controls skips null entries, so MIDI and audio ports are kept out of this table.
    values[port] = isControl ? static_cast<const float*>(data) : nullptr;
}

void Lv2Adapter::activate()
{
    // One opcode serves both directions: 1 switches processing on, and deactivate() sends 0.
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
}

void Lv2Adapter::deactivate()
{
    effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
}

// Controls come first, so that the block's notes meet the new program and values, and events
// precede the render they belong to. With 0 frames the first two still happen, but
// processReplacing is not called.
void Lv2Adapter::run(std::uint32_t frames)
{
    controls.apply(values.get());
    deliverEvents(frames);
    render(frames);
}

void Lv2Adapter::deliverEvents(std::uint32_t frames)
{
    midiQueue.clear();
    for (std::uint32_t p = 0; p < info.portCount; ++p) {
        if (info.ports[p].role != Lv2PortRole::MidiInput || buffers[p] == nullptr) {
            continue;
        }
        const auto* sequence = static_cast<const LV2_Atom_Sequence*>(buffers[p]);
        // The size must cover the sequence body before its unit is read.
        if (sequence->atom.type != sequenceType || sequence->atom.size < sizeof(LV2_Atom_Sequence_Body)) {
            continue;
        }
        // Unit 0 stands for frames. Without the first test, a host that maps beatTime to 0 would
        // have its frame times taken for beats.
        const bool beats = sequence->body.unit != 0 && sequence->body.unit == beatTimeUnit;
        const auto* body = reinterpret_cast<const std::uint8_t*>(&sequence->body);
        // Widened to 64 bits so that adding a padded event size near the 32-bit limit cannot wrap
        // the offset.
        const std::uint64_t size = sequence->atom.size;
        // The host's sizes are checked at every step: a damaged sequence ends where it stops
        // adding up, and nothing past its stated size is read.
        for (std::uint64_t offset = sizeof(LV2_Atom_Sequence_Body); offset + sizeof(LV2_Atom_Event) <= size;) {
            const auto* event = reinterpret_cast<const LV2_Atom_Event*>(body + offset);
            const std::uint64_t eventSize = event->body.size;
            // The loop condition has already made room for the event header, so this subtraction
            // cannot go below zero.
            if (eventSize > size - offset - sizeof(LV2_Atom_Event)) {
                break;
            }
            if (event->body.type == midiEventType) {
                VstInt32 delta = 0;
                // Beat times are not frame counts, so those events go to the start of the block,
                // as do negative times. Frame times are held inside it: with 256 frames, an event
                // at 300 is delivered at 255.
                if (!beats && frames > 0 && event->time.frames > 0) {
                    const std::int64_t last = static_cast<std::int64_t>(frames > kLongestCall ? kLongestCall : frames) - 1;
                    delta = static_cast<VstInt32>(event->time.frames < last ? event->time.frames : last);
                }
                queueMidi(reinterpret_cast<const std::uint8_t*>(event + 1), event->body.size, delta);
            }
            // Events start on 8-byte boundaries, and the padding is not part of their size. A
            // 3-byte message takes 16 + 8 bytes, so after one at offset 8 the next is at 32.
            offset += sizeof(LV2_Atom_Event) + ((eventSize + 7) & ~std::uint64_t{7});
        }
    }
    // Once, after all MIDI ports are read, so that their events go out together.
    midiQueue.flush();
}

void Lv2Adapter::queueMidi(const std::uint8_t* bytes, std::uint32_t size, VstInt32 deltaFrames)
{
    // A VST 2.x host sends a system-exclusive message as its own record, which an
    // instrument that reads only short messages skips; longer messages are not MIDI channel
    // or system messages at all.
    if (size == 0 || size > 3 || bytes[0] == LV2_MIDI_MSG_SYSTEM_EXCLUSIVE) {
        return;
    }
    midiQueue.push(bytes, size, static_cast<std::uint32_t>(deltaFrames));
}

void Lv2Adapter::render(std::uint32_t frames)
{
    // Filled anew on every run: the host may have reconnected ports, and the loop below moves
    // these pointers. An output without a connected port stays null.
    for (VstInt32 c = 0; c < outputCount; ++c) {
        outputs[c] = nullptr;
    }
    for (std::uint32_t p = 0; p < info.portCount; ++p) {
        const Lv2PortBinding& binding = info.ports[p];
        if (binding.role == Lv2PortRole::AudioOutput && binding.index >= 0 && binding.index < outputCount) {
            outputs[binding.index] = static_cast<float*>(buffers[p]);
        }
    }
    // No port role stands for an audio input, so the plug-in gets a table with a single null
    // entry.
    float* inputs[1] = {nullptr};
    // One call per block, as a VST 2.x host makes it; only a block beyond the 32-bit frame
    // count goes out in pieces.
    for (std::uint32_t done = 0; done < frames;) {
        // For 3000000000 frames the first piece is 2147483647 and the second 852516353.
        const std::uint32_t n = frames - done > kLongestCall ? kLongestCall : frames - done;
        effect->processReplacing(effect, inputs, outputs.get(), static_cast<VstInt32>(n));
        done += n;
        for (VstInt32 c = 0; c < outputCount; ++c) {
            if (outputs[c] != nullptr) {
                // The next piece continues where this one ended.
                outputs[c] += n;
            }
        }
    }
}

// The LV2 entry points, in the descriptor's order.

LV2_Handle instantiate(const LV2_Descriptor* descriptor, double sampleRate, const char* /*bundlePath*/,
                       const LV2_Feature* const* features)
{
    // Works only for a descriptor that still sits inside its Lv2AdapterDescriptor; a copy of the
    // LV2_Descriptor alone has no info behind it.
    const auto* own = reinterpret_cast<const Lv2AdapterDescriptor*>(descriptor);
    if (own == nullptr || own->info == nullptr) {
        return nullptr;
    }
    // The adapter's address becomes the handle that the functions below cast back; null tells the
    // host that instantiation failed.
    return Lv2Adapter::create(*own->info, sampleRate, features);
}

void connectPort(LV2_Handle instance, uint32_t port, void* data)
{
    static_cast<Lv2Adapter*>(instance)->connectPort(port, data);
}

void activate(LV2_Handle instance)
{
    static_cast<Lv2Adapter*>(instance)->activate();
}

void run(LV2_Handle instance, uint32_t frames)
{
    static_cast<Lv2Adapter*>(instance)->run(frames);
}

void deactivate(LV2_Handle instance)
{
    static_cast<Lv2Adapter*>(instance)->deactivate();
}

void cleanup(LV2_Handle instance)
{
    // The destructor closes the effect.
    delete static_cast<Lv2Adapter*>(instance);
}

const void* extensionData(const char* /*uri*/)
{
    // No extension interface is offered, whatever the URI.
    return nullptr;
}

} // namespace

Lv2AdapterDescriptor lv2AdapterDescriptor(const Lv2PluginInfo& info)
{
    // The functions are matched by position. activate, deactivate and cleanup share one signature,
    // so swapping them would still compile.
    return Lv2AdapterDescriptor{
        LV2_Descriptor{info.uri, instantiate, connectPort, activate, run, deactivate, cleanup, extensionData},
        &info};
}
