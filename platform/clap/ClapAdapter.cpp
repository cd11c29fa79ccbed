#include "platform/clap/ClapAdapter.h"

#include <cstring>
#include <limits>
#include <new>

#include "clap/ext/audio-ports.h"
#include "clap/ext/latency.h"
#include "clap/ext/note-ports.h"

namespace {

// The version a VST 2.4 host reports.
constexpr VstIntPtr kHostVersion = 2400;
// The output channels one processReplacing call is handed at most.
constexpr VstInt32 kMaxChannels = 8;
constexpr std::uint32_t kLongestCall = static_cast<std::uint32_t>(std::numeric_limits<VstInt32>::max());

void copyName(char* dest, std::size_t size, const char* text)
{
    std::size_t n = text != nullptr ? std::strlen(text) : 0;
    if (n >= size) {
        n = size - 1;
    }
    if (n > 0) {
        std::memcpy(dest, text, n);
    }
    dest[n] = '\0';
}

} // namespace

ClapAdapter* ClapAdapter::of(const clap_plugin_t* plugin)
{
    return plugin != nullptr ? static_cast<ClapAdapter*>(plugin->plugin_data) : nullptr;
}

const clap_plugin_t* ClapAdapter::create(const ClapPluginInfo& info, const clap_host_t* host)
{
    if (host == nullptr || !clap_version_is_compatible(host->clap_version) || host->get_extension == nullptr) {
        return nullptr;
    }
    auto* adapter = new (std::nothrow) ClapAdapter(info, host);
    return adapter != nullptr ? &adapter->plugin : nullptr;
}

ClapAdapter::ClapAdapter(const ClapPluginInfo& info, const clap_host_t* host) : info(info), host(host)
{
    plugin.desc = &info.descriptor;
    plugin.plugin_data = this;
    plugin.init = [](const clap_plugin_t* p) { return of(p)->init(); };
    plugin.destroy = [](const clap_plugin_t* p) { delete of(p); };
    plugin.activate = [](const clap_plugin_t* p, double rate, std::uint32_t minFrames, std::uint32_t maxFrames) {
        return of(p)->activate(rate, minFrames, maxFrames);
    };
    plugin.deactivate = [](const clap_plugin_t* p) { of(p)->deactivate(); };
    plugin.start_processing = [](const clap_plugin_t*) { return true; };
    plugin.stop_processing = [](const clap_plugin_t*) {};
    plugin.reset = [](const clap_plugin_t* p) { of(p)->reset(); };
    plugin.process = [](const clap_plugin_t* p, const clap_process_t* process) { return of(p)->process(process); };
    plugin.get_extension = [](const clap_plugin_t* p, const char* id) { return of(p)->extension(id); };
    plugin.on_main_thread = [](const clap_plugin_t* p) { of(p)->onMainThread(); };
}

ClapAdapter::~ClapAdapter()
{
    if (guiCreated) {
        guiDestroy();
    }
    if (effect != nullptr) {
        if (active) {
            effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
        }
        effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f); // the plug-in deletes itself
    }
}

bool ClapAdapter::init()
{
    if (effect != nullptr) {
        return true;
    }
    hostParams = static_cast<const clap_host_params_t*>(host->get_extension(host, CLAP_EXT_PARAMS));
    hostTimer = static_cast<const clap_host_timer_support_t*>(host->get_extension(host, CLAP_EXT_TIMER_SUPPORT));
    hostState = static_cast<const clap_host_state_t*>(host->get_extension(host, CLAP_EXT_STATE));

    eventList.reset(new (std::nothrow) VstEventsWithRoom<kEventCapacity>);
    midiEvents.reset(new (std::nothrow) VstMidiEvent[kEventCapacity]());
    scratch.reset(new (std::nothrow) float[kMaxChannels * kScratchFrames]());
    defaults.reset(new (std::nothrow) double[info.paramCount > 0 ? info.paramCount : 1]());
    reported.reset(new (std::nothrow) std::atomic<double>[info.paramCount > 0 ? info.paramCount : 1]);
    if (!eventList || !midiEvents || !scratch || !defaults || !reported) {
        return false;
    }

    // As a VST 2.x host loads a plug-in: the entry, effOpen, the rate.
    AEffect* made = nullptr;
    try {
        made = info.create(&ClapAdapter::hostCallback);
    } catch (...) {
        made = nullptr;
    }
    if (made == nullptr || made->magic != kEffectMagic) {
        return false;
    }
    effect = made;
    effect->user = this;
    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, sampleRate);

    for (std::uint32_t i = 0; i < info.paramCount; ++i) {
        defaults[i] = currentValue(info.params[i]);
        reported[i].store(defaults[i], std::memory_order_relaxed);
    }
    return true;
}

bool ClapAdapter::activate(double rate, std::uint32_t /*minFrames*/, std::uint32_t maxFrames)
{
    if (effect == nullptr) {
        return false;
    }
    if (active) {
        deactivate();
    }
    sampleRate = static_cast<float>(rate);
    blockSize = static_cast<VstInt32>(maxFrames > kLongestCall ? kLongestCall : maxFrames);
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, sampleRate);
    if (blockSize > 0) {
        effect->dispatcher(effect, effSetBlockSize, 0, blockSize, nullptr, 0.0f);
    }
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    active = true;
    return true;
}

void ClapAdapter::deactivate()
{
    if (effect != nullptr && active) {
        effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
    }
    active = false;
}

void ClapAdapter::reset()
{
    // Switched off and on again, as a VST 2.x host does: every note stops.
    if (effect != nullptr && active) {
        effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
        effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    }
}

clap_process_status ClapAdapter::process(const clap_process_t* process)
{
    if (process == nullptr || effect == nullptr) {
        return CLAP_PROCESS_ERROR;
    }
    const std::uint32_t frames = process->frames_count;

    float* outputs[kMaxChannels] = {};
    if (process->audio_outputs != nullptr && process->audio_outputs_count > 0) {
        const clap_audio_buffer_t& port = process->audio_outputs[0];
        if (port.data32 != nullptr) {
            const VstInt32 given = port.channel_count < static_cast<std::uint32_t>(kMaxChannels)
                                       ? static_cast<VstInt32>(port.channel_count)
                                       : kMaxChannels;
            for (VstInt32 c = 0; c < given; ++c) {
                outputs[c] = port.data32[c];
            }
        }
    }

    // The host's list is in time order; a time past the block, or before the event before,
    // is taken as the latest frame it can still be.
    const clap_input_events_t* in = process->in_events;
    const std::uint32_t count = in != nullptr && in->size != nullptr && in->get != nullptr ? in->size(in) : 0;
    std::uint32_t cursor = 0;
    eventList->numEvents = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const clap_event_header_t* event = in->get(in, i);
        if (event == nullptr || event->space_id != CLAP_CORE_EVENT_SPACE_ID) {
            continue;
        }
        std::uint32_t frame = event->time < frames ? event->time : (frames > 0 ? frames - 1 : 0);
        if (frame < cursor) {
            frame = cursor;
        }
        switch (event->type) {
        case CLAP_EVENT_NOTE_ON:
        case CLAP_EVENT_NOTE_OFF:
        case CLAP_EVENT_NOTE_CHOKE:
            if (event->size >= sizeof(clap_event_note_t)) {
                queueNote(event, frame - cursor);
            }
            break;
        case CLAP_EVENT_MIDI:
            if (event->size >= sizeof(clap_event_midi_t)) {
                queueMidi(reinterpret_cast<const clap_event_midi_t*>(event)->data, frame - cursor);
            }
            break;
        case CLAP_EVENT_PARAM_VALUE:
            if (event->size >= sizeof(clap_event_param_value_t)) {
                // The frames before the change are played with the values before it.
                if (frame > cursor) {
                    flushBefore(frame - cursor);
                    render(outputs, cursor, frame);
                    cursor = frame;
                }
                applyParam(event);
            }
            break;
        default:
            break; // expressions, modulation, transport, SysEx: nothing the instrument reads
        }
    }
    flushEvents();
    render(outputs, cursor, frames);

    drainOut(process->out_events);
    if (valuesMoved.load(std::memory_order_relaxed) && host->request_callback != nullptr) {
        host->request_callback(host);
    }
    return CLAP_PROCESS_CONTINUE;
}

void ClapAdapter::queueNote(const clap_event_header_t* event, std::uint32_t deltaFrames)
{
    const auto* note = reinterpret_cast<const clap_event_note_t*>(event);
    // Wildcard keys (-1) name voices by note id, which the instrument does not keep.
    if (note->key < 0 || note->key > 127) {
        return;
    }
    const std::uint8_t channel = note->channel >= 0 && note->channel <= 15 ? static_cast<std::uint8_t>(note->channel) : 0;
    std::uint8_t bytes[3] = {static_cast<std::uint8_t>(0x80 | channel), static_cast<std::uint8_t>(note->key), 64};
    if (event->type == CLAP_EVENT_NOTE_ON) {
        // 0 to 1 onto 1 to 127: a note-on is never the MIDI note-off of velocity 0.
        const double v = note->velocity > 0.0 ? (note->velocity < 1.0 ? note->velocity : 1.0) : 0.0;
        const int velocity = static_cast<int>(v * 127.0 + 0.5);
        bytes[0] = static_cast<std::uint8_t>(0x90 | channel);
        bytes[2] = static_cast<std::uint8_t>(velocity > 0 ? velocity : 1);
    }
    queueMidi(bytes, deltaFrames);
}

void ClapAdapter::queueMidi(const std::uint8_t* bytes, std::uint32_t deltaFrames)
{
    // A status byte first; SysEx comes as events of its own, which the instrument skips.
    if ((bytes[0] & 0x80) == 0 || bytes[0] == 0xF0) {
        return;
    }
    if (eventList->numEvents == kEventCapacity) {
        flushEvents();
    }
    VstMidiEvent& midi = midiEvents[eventList->numEvents];
    midi = VstMidiEvent{};
    midi.type = kVstMidiType;
    midi.byteSize = sizeof(VstMidiEvent);
    midi.deltaFrames = static_cast<VstInt32>(deltaFrames > kLongestCall ? kLongestCall : deltaFrames);
    for (int i = 0; i < 3; ++i) {
        midi.midiData[i] = static_cast<char>(bytes[i]);
    }
    eventList->events[eventList->numEvents] = reinterpret_cast<VstEvent*>(&midi);
    ++eventList->numEvents;
}

// Sends the queued events that fall before frame `end` of the piece; the rest (those at `end`
// itself, queued before a change at that frame) move on to the next piece, which starts there.
void ClapAdapter::flushBefore(std::uint32_t end)
{
    VstInt32 sent = 0;
    while (sent < eventList->numEvents && static_cast<std::uint32_t>(midiEvents[sent].deltaFrames) < end) {
        ++sent;
    }
    const VstInt32 queued = eventList->numEvents;
    if (sent > 0) {
        eventList->numEvents = sent;
        effect->dispatcher(effect, effProcessEvents, 0, 0, eventList->list(), 0.0f);
    }
    for (VstInt32 i = sent; i < queued; ++i) {
        midiEvents[i - sent] = midiEvents[i];
        midiEvents[i - sent].deltaFrames -= static_cast<VstInt32>(end);
        eventList->events[i - sent] = reinterpret_cast<VstEvent*>(&midiEvents[i - sent]);
    }
    eventList->numEvents = queued - sent;
}

void ClapAdapter::flushEvents()
{
    if (eventList->numEvents == 0) {
        return;
    }
    effect->dispatcher(effect, effProcessEvents, 0, 0, eventList->list(), 0.0f);
    eventList->numEvents = 0;
}

void ClapAdapter::render(float* const* outputs, std::uint32_t from, std::uint32_t to)
{
    const VstInt32 channels = effect->numOutputs > 0 ? (effect->numOutputs < kMaxChannels ? effect->numOutputs : kMaxChannels) : 0;
    bool scratchUsed = false;
    for (VstInt32 c = 0; c < channels; ++c) {
        scratchUsed = scratchUsed || outputs[c] == nullptr;
    }
    // One call for the piece, as a VST 2.x host makes it; only a piece written partly into
    // scratch room (the host gave no buffer for a channel) goes out in shorter calls.
    const std::uint32_t longest = scratchUsed ? kScratchFrames : kLongestCall;
    float* pointers[kMaxChannels] = {};
    float* inputs[1] = {nullptr};
    for (std::uint32_t done = from; done < to;) {
        const std::uint32_t n = to - done > longest ? longest : to - done;
        for (VstInt32 c = 0; c < channels; ++c) {
            pointers[c] = outputs[c] != nullptr ? outputs[c] + done : scratch.get() + c * kScratchFrames;
        }
        effect->processReplacing(effect, inputs, pointers, static_cast<VstInt32>(n));
        done += n;
    }
}

void ClapAdapter::drainOut(const clap_output_events_t* out)
{
    ClapOutEvent event;
    while (outQueue.peek(event)) {
        if (out != nullptr && out->try_push != nullptr) {
            bool pushed;
            if (event.kind == ClapOutEvent::changed) {
                clap_event_param_value_t value{};
                value.header = {sizeof value, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
                value.param_id = event.id;
                value.note_id = -1;
                value.port_index = -1;
                value.channel = -1;
                value.key = -1;
                value.value = event.value;
                pushed = out->try_push(out, &value.header);
            } else {
                clap_event_param_gesture_t gesture{};
                const std::uint16_t type = event.kind == ClapOutEvent::gestureBegin ? CLAP_EVENT_PARAM_GESTURE_BEGIN
                                                                                     : CLAP_EVENT_PARAM_GESTURE_END;
                gesture.header = {sizeof gesture, 0, CLAP_CORE_EVENT_SPACE_ID, type, 0};
                gesture.param_id = event.id;
                pushed = out->try_push(out, &gesture.header);
            }
            if (!pushed) {
                return; // the host's list is full: the rest goes with the next call
            }
        }
        outQueue.pop();
    }
}

void ClapAdapter::onMainThread()
{
    noticeMovedValues();
}

VstIntPtr VSTCALLBACK ClapAdapter::hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                                VstIntPtr /*value*/, void* /*ptr*/, float /*opt*/)
{
    // During the entry call the record does not point back to its adapter yet.
    auto* adapter = effect != nullptr ? static_cast<ClapAdapter*>(effect->user) : nullptr;
    switch (opcode) {
    case audioMasterVersion:
        return kHostVersion;
    case audioMasterWantMidi:
        return 1;
    case audioMasterGetSampleRate:
        return adapter != nullptr ? static_cast<VstIntPtr>(adapter->sampleRate) : 0;
    case audioMasterGetBlockSize:
        return adapter != nullptr ? adapter->blockSize : 0;
    case audioMasterAutomate:
        if (adapter != nullptr) {
            adapter->automated(index, ClapOutEvent::changed);
        }
        return 0;
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
        if (adapter != nullptr) {
            adapter->automated(index, opcode == audioMasterBeginEdit ? ClapOutEvent::gestureBegin
                                                                     : ClapOutEvent::gestureEnd);
        }
        return 1;
    default:
        return 0;
    }
}

const void* ClapAdapter::extension(const char* id) const
{
    static const clap_plugin_note_ports_t notePorts{
        [](const clap_plugin_t*, bool isInput) -> std::uint32_t { return isInput ? 1 : 0; },
        [](const clap_plugin_t* p, std::uint32_t index, bool isInput, clap_note_port_info_t* port) {
            if (!isInput || index != 0 || port == nullptr) {
                return false;
            }
            port->id = 0;
            port->supported_dialects = CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI;
            port->preferred_dialect = CLAP_NOTE_DIALECT_CLAP;
            copyName(port->name, sizeof port->name, of(p)->info.notePortName);
            return true;
        },
    };
    static const clap_plugin_audio_ports_t audioPorts{
        [](const clap_plugin_t*, bool isInput) -> std::uint32_t { return isInput ? 0 : 1; },
        [](const clap_plugin_t* p, std::uint32_t index, bool isInput, clap_audio_port_info_t* port) {
            const ClapAdapter* self = of(p);
            if (isInput || index != 0 || port == nullptr || self->effect == nullptr) {
                return false;
            }
            port->id = 0;
            copyName(port->name, sizeof port->name, self->info.audioPortName);
            port->flags = CLAP_AUDIO_PORT_IS_MAIN;
            port->channel_count = static_cast<std::uint32_t>(self->effect->numOutputs > 0 ? self->effect->numOutputs : 0);
            port->port_type = port->channel_count == 2 ? CLAP_PORT_STEREO : (port->channel_count == 1 ? CLAP_PORT_MONO : nullptr);
            port->in_place_pair = CLAP_INVALID_ID;
            return true;
        },
    };
    static const clap_plugin_latency_t latency{[](const clap_plugin_t*) -> std::uint32_t { return 0; }};

    if (id == nullptr) {
        return nullptr;
    }
    if (std::strcmp(id, CLAP_EXT_NOTE_PORTS) == 0) {
        return &notePorts;
    }
    if (std::strcmp(id, CLAP_EXT_AUDIO_PORTS) == 0) {
        return &audioPorts;
    }
    if (std::strcmp(id, CLAP_EXT_LATENCY) == 0) {
        return &latency;
    }
    if (std::strcmp(id, CLAP_EXT_PARAMS) == 0) {
        return &kParams;
    }
    if (std::strcmp(id, CLAP_EXT_STATE) == 0) {
        return &kState;
    }
    if (effect != nullptr && (effect->flags & effFlagsHasEditor) != 0) {
        if (std::strcmp(id, CLAP_EXT_GUI) == 0) {
            return &kGui;
        }
        if (std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0) {
            return &kTimer;
        }
    }
    return nullptr;
}
