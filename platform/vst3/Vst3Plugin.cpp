#include "platform/vst3/Vst3Plugin.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "platform/vst3/Vst3Strings.h"
#include "platform/vst3/Vst3View.h"

using namespace vst3;

namespace {

constexpr VstIntPtr kHostVersion = 2400;
constexpr VstInt32 kMaxChannels = 8;
constexpr std::uint32_t kLongestCall = static_cast<std::uint32_t>(std::numeric_limits<VstInt32>::max());
// More than any state of ours; a stream that goes on past it is not one.
constexpr std::size_t kLongestState = 1 << 20;

// Nearest whole number, limited to 0 .. count - 1; NaN gives -1.
std::int32_t nearest(double value, std::int32_t count)
{
    if (std::isnan(value) || count <= 0) {
        return -1;
    }
    if (value <= 0.0) {
        return 0;
    }
    if (value >= static_cast<double>(count - 1)) {
        return count - 1;
    }
    return static_cast<std::int32_t>(std::floor(value + 0.5));
}

} // namespace

Vst3Plugin* Vst3Plugin::create(const Vst3PluginInfo& info)
{
    auto* plugin = new (std::nothrow) Vst3Plugin(info);
    if (plugin != nullptr && !plugin->start()) {
        delete plugin;
        return nullptr;
    }
    return plugin;
}

bool Vst3Plugin::start()
{
    eventList.reset(new (std::nothrow) VstEventsWithRoom<kEventCapacity>);
    midiEvents.reset(new (std::nothrow) VstMidiEvent[kEventCapacity]());
    points.reset(new (std::nothrow) Point[kPointCapacity]);
    scratch.reset(new (std::nothrow) float[kMaxChannels * kScratchFrames]());
    reported.reset(new (std::nothrow) std::atomic<double>[info.paramCount > 0 ? info.paramCount : 1]);
    defaults.reset(new (std::nothrow) double[info.paramCount > 0 ? info.paramCount : 1]());
    if (!eventList || !midiEvents || !points || !scratch || !reported || !defaults) {
        return false;
    }
    AEffect* made = nullptr;
    try {
        made = info.create(&Vst3Plugin::hostCallback);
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
    for (std::int32_t i = 0; i < info.paramCount; ++i) {
        defaults[i] = currentNormalized(info.params[i]);
        reported[i].store(defaults[i], std::memory_order_relaxed);
    }
    return true;
}

Vst3Plugin::~Vst3Plugin()
{
    if (view != nullptr) {
        view->detachFromPlugin();
    }
    if (handler != nullptr) {
        handler->release();
    }
    if (effect != nullptr) {
        if (active) {
            effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
        }
        effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    }
}

// ---- FUnknown, IPluginBase ------------------------------------------------------------------

tresult VST3_CALL Vst3Plugin::queryInterface(const TUID iid, void** obj)
{
    if (obj == nullptr) {
        return kInvalidArgument;
    }
    void* found = nullptr;
    if (sameUid(iid, kFUnknownIid) || sameUid(iid, kPluginBaseIid) || sameUid(iid, kComponentIid)) {
        found = static_cast<IComponent*>(this);
    } else if (sameUid(iid, kAudioProcessorIid)) {
        found = static_cast<IAudioProcessor*>(this);
    } else if (sameUid(iid, kEditControllerIid)) {
        found = static_cast<IEditController*>(this);
    } else if (sameUid(iid, kUnitInfoIid)) {
        found = static_cast<IUnitInfo*>(this);
    }
    *obj = found;
    if (found == nullptr) {
        return kNoInterface;
    }
    addRef();
    return kResultOk;
}

std::uint32_t VST3_CALL Vst3Plugin::addRef()
{
    return references.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::uint32_t VST3_CALL Vst3Plugin::release()
{
    const std::uint32_t left = references.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) {
        delete this;
    }
    return left;
}

tresult VST3_CALL Vst3Plugin::initialize(FUnknown*)
{
    return kResultOk;
}

tresult VST3_CALL Vst3Plugin::terminate()
{
    return kResultOk;
}

// ---- IComponent -----------------------------------------------------------------------------

tresult VST3_CALL Vst3Plugin::getControllerClassId(TUID)
{
    return kNotImplemented; // the component is its own controller
}

tresult VST3_CALL Vst3Plugin::setIoMode(std::int32_t)
{
    return kResultOk;
}

std::int32_t VST3_CALL Vst3Plugin::getBusCount(std::int32_t type, std::int32_t dir)
{
    return (type == kAudio && dir == kOutput) || (type == kEvent && dir == kInput) ? 1 : 0;
}

tresult VST3_CALL Vst3Plugin::getBusInfo(std::int32_t type, std::int32_t dir, std::int32_t index, BusInfo& bus)
{
    if (index != 0 || getBusCount(type, dir) == 0) {
        return kInvalidArgument;
    }
    bus = BusInfo{};
    bus.mediaType = type;
    bus.direction = dir;
    bus.busType = kMain;
    bus.flags = kDefaultActive;
    if (type == kAudio) {
        bus.channelCount = effect->numOutputs;
        toUtf16(info.audioBusName, bus.name, 128);
    } else {
        bus.channelCount = 16;
        toUtf16(info.eventBusName, bus.name, 128);
    }
    return kResultOk;
}

tresult VST3_CALL Vst3Plugin::getRoutingInfo(RoutingInfo&, RoutingInfo&)
{
    return kNotImplemented;
}

tresult VST3_CALL Vst3Plugin::activateBus(std::int32_t type, std::int32_t dir, std::int32_t index, TBool)
{
    return index == 0 && getBusCount(type, dir) == 1 ? kResultOk : kInvalidArgument;
}

tresult VST3_CALL Vst3Plugin::setActive(TBool state)
{
    const bool on = state != 0;
    if (on != active) {
        effect->dispatcher(effect, effMainsChanged, 0, on ? 1 : 0, nullptr, 0.0f);
        active = on;
    }
    return kResultOk;
}

tresult Vst3Plugin::saveChunk(IBStream* state)
{
    if (state == nullptr || (effect->flags & effFlagsProgramChunks) == 0) {
        return kResultFalse;
    }
    void* data = nullptr;
    const VstIntPtr size = effect->dispatcher(effect, effGetChunk, 0, 0, &data, 0.0f); // the bank
    if (size <= 0 || data == nullptr) {
        return kResultFalse;
    }
    auto* bytes = static_cast<std::uint8_t*>(data);
    for (VstIntPtr done = 0; done < size;) {
        const VstIntPtr left = size - done;
        std::int32_t written = 0;
        const std::int32_t ask = left > (1 << 30) ? (1 << 30) : static_cast<std::int32_t>(left);
        if (state->write(bytes + done, ask, &written) != kResultOk || written <= 0 || written > ask) {
            return kResultFalse;
        }
        done += written;
    }
    return kResultOk;
}

tresult Vst3Plugin::loadChunk(IBStream* state)
{
    if (state == nullptr || (effect->flags & effFlagsProgramChunks) == 0) {
        return kResultFalse;
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t piece[4096];
    for (;;) {
        std::int32_t n = 0;
        const tresult r = state->read(piece, sizeof piece, &n);
        if (n < 0 || n > static_cast<std::int32_t>(sizeof piece)) {
            return kResultFalse;
        }
        if (n == 0 || r != kResultOk) {
            break;
        }
        if (bytes.size() + static_cast<std::size_t>(n) > kLongestState) {
            return kResultFalse;
        }
        try {
            bytes.insert(bytes.end(), piece, piece + n);
        } catch (...) {
            return kOutOfMemory;
        }
    }
    if (bytes.empty() || effect->dispatcher(effect, effSetChunk, 0, static_cast<VstIntPtr>(bytes.size()),
                                            bytes.data(), 0.0f) == 0) {
        return kResultFalse;
    }
    for (std::int32_t i = 0; i < info.paramCount; ++i) {
        reported[i].store(currentNormalized(info.params[i]), std::memory_order_relaxed);
    }
    return kResultOk;
}

// ---- IAudioProcessor ------------------------------------------------------------------------

tresult VST3_CALL Vst3Plugin::setBusArrangements(SpeakerArrangement*, std::int32_t numIns,
                                                 SpeakerArrangement* outputs, std::int32_t numOuts)
{
    return numIns == 0 && numOuts == 1 && outputs != nullptr && outputs[0] == kStereo ? kResultTrue : kResultFalse;
}

tresult VST3_CALL Vst3Plugin::getBusArrangement(std::int32_t dir, std::int32_t index, SpeakerArrangement& arr)
{
    if (dir != kOutput || index != 0) {
        return kInvalidArgument;
    }
    arr = kStereo;
    return kResultOk;
}

tresult VST3_CALL Vst3Plugin::canProcessSampleSize(std::int32_t symbolicSampleSize)
{
    return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

std::uint32_t VST3_CALL Vst3Plugin::getLatencySamples()
{
    return 0;
}

tresult VST3_CALL Vst3Plugin::setupProcessing(ProcessSetup& setup)
{
    if (setup.symbolicSampleSize != kSample32) {
        return kResultFalse;
    }
    sampleRate = static_cast<float>(setup.sampleRate);
    blockSize = setup.maxSamplesPerBlock > 0 ? setup.maxSamplesPerBlock : 0;
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, sampleRate);
    if (blockSize > 0) {
        effect->dispatcher(effect, effSetBlockSize, 0, blockSize, nullptr, 0.0f);
    }
    return kResultOk;
}

tresult VST3_CALL Vst3Plugin::setProcessing(TBool)
{
    return kResultOk;
}

std::uint32_t VST3_CALL Vst3Plugin::getTailSamples()
{
    return 0xFFFFFFFFu; // the endless tail: releases ring on as long as they ring
}

tresult VST3_CALL Vst3Plugin::process(ProcessData& data)
{
    if (data.symbolicSampleSize != kSample32) {
        return kResultFalse;
    }
    const std::uint32_t frames = data.numSamples > 0 ? static_cast<std::uint32_t>(data.numSamples) : 0;

    float* outputs[kMaxChannels] = {};
    if (data.outputs != nullptr && data.numOutputs > 0 && data.outputs[0].channelBuffers32 != nullptr) {
        const std::int32_t given = data.outputs[0].numChannels < kMaxChannels ? data.outputs[0].numChannels : kMaxChannels;
        for (std::int32_t c = 0; c < given; ++c) {
            outputs[c] = data.outputs[0].channelBuffers32[c];
        }
        data.outputs[0].silenceFlags = 0;
    }

    // The block's parameter changes, in time order (each queue is; the queues are not).
    std::int32_t pointCount = 0;
    if (IParameterChanges* changes = data.inputParameterChanges; changes != nullptr) {
        const std::int32_t queues = changes->getParameterCount();
        for (std::int32_t q = 0; q < queues; ++q) {
            IParamValueQueue* queue = changes->getParameterData(q);
            if (queue == nullptr) {
                continue;
            }
            const ParamID id = queue->getParameterId();
            const std::int32_t count = queue->getPointCount();
            for (std::int32_t p = 0; p < count && pointCount < kPointCapacity; ++p) {
                std::int32_t offset = 0;
                double value = 0.0;
                if (queue->getPoint(p, offset, value) != kResultOk) {
                    continue;
                }
                std::int32_t at = pointCount++;
                for (; at > 0 && points[at - 1].offset > offset; --at) {
                    points[at] = points[at - 1];
                }
                points[at] = Point{offset, id, value};
            }
        }
    }

    IEventList* events = data.inputEvents;
    const std::int32_t eventCount = events != nullptr ? events->getEventCount() : 0;
    const auto frameOf = [frames](std::int32_t offset, std::uint32_t cursor) {
        std::uint32_t frame = offset <= 0 ? 0 : static_cast<std::uint32_t>(offset);
        if (frame >= frames) {
            frame = frames > 0 ? frames - 1 : 0;
        }
        return frame < cursor ? cursor : frame;
    };

    std::uint32_t cursor = 0;
    bool switched = false; // a program switch moved every value
    std::int32_t p = 0;
    std::int32_t e = 0;
    Event event{};
    bool haveEvent = false;
    eventList->numEvents = 0;
    for (;;) {
        if (!haveEvent && e < eventCount) {
            haveEvent = events->getEvent(e++, event) == kResultOk;
            if (!haveEvent) {
                continue;
            }
        }
        const bool pointNext = p < pointCount && (!haveEvent || points[p].offset <= event.sampleOffset);
        if (pointNext) {
            const std::uint32_t frame = frameOf(points[p].offset, cursor);
            // The frames before the change are played with the values before it.
            if (frame > cursor) {
                flushBefore(frame - cursor);
                render(outputs, cursor, frame);
                cursor = frame;
            }
            if (const Vst3ParamBinding* param = binding(points[p].id); param != nullptr) {
                const double before = param->role == Vst3ParamRole::Program ? currentPlain(*param) : 0.0;
                applyNormalized(*param, points[p].value);
                reported[param - info.params].store(currentNormalized(*param), std::memory_order_relaxed);
                switched = switched || (param->role == Vst3ParamRole::Program && currentPlain(*param) != before);
            }
            ++p;
        } else if (haveEvent) {
            queueNote(event, frameOf(event.sampleOffset, cursor) - cursor);
            haveEvent = false;
        } else if (e >= eventCount) {
            break;
        }
    }
    flushEvents();
    render(outputs, cursor, frames);
    if (switched) {
        tellSwitchedValues(data.outputParameterChanges);
    }
    return kResultOk;
}

// The values a program switch in process set go back to the host with the block.
void Vst3Plugin::tellSwitchedValues(IParameterChanges* out)
{
    for (std::int32_t i = 0; i < info.paramCount; ++i) {
        const Vst3ParamBinding& param = info.params[i];
        const double now = currentNormalized(param);
        if (param.role == Vst3ParamRole::Program || now == reported[i].load(std::memory_order_relaxed)) {
            continue;
        }
        std::int32_t index = 0;
        IParamValueQueue* queue = out != nullptr ? out->addParameterData(param.id, index) : nullptr;
        if (queue != nullptr && queue->addPoint(0, now, index) == kResultOk) {
            reported[i].store(now, std::memory_order_relaxed);
        }
    }
}

void Vst3Plugin::queueNote(const Event& event, std::uint32_t deltaFrames)
{
    std::uint8_t bytes[3];
    if (event.type == Event::kNoteOnEvent) {
        const NoteOnEvent& on = event.noteOn;
        if (on.pitch < 0 || on.pitch > 127) {
            return;
        }
        // 0 to 1 onto 1 to 127: a note-on is never the MIDI note-off of velocity 0.
        const double v = on.velocity > 0.0f ? (on.velocity < 1.0f ? on.velocity : 1.0) : 0.0;
        const int velocity = static_cast<int>(v * 127.0 + 0.5);
        bytes[0] = static_cast<std::uint8_t>(0x90 | (on.channel >= 0 && on.channel <= 15 ? on.channel : 0));
        bytes[1] = static_cast<std::uint8_t>(on.pitch);
        bytes[2] = static_cast<std::uint8_t>(velocity > 0 ? velocity : 1);
    } else if (event.type == Event::kNoteOffEvent) {
        const NoteOffEvent& off = event.noteOff;
        if (off.pitch < 0 || off.pitch > 127) {
            return;
        }
        bytes[0] = static_cast<std::uint8_t>(0x80 | (off.channel >= 0 && off.channel <= 15 ? off.channel : 0));
        bytes[1] = static_cast<std::uint8_t>(off.pitch);
        bytes[2] = 64;
    } else {
        return; // pressure, expressions, SysEx: nothing the instrument reads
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
void Vst3Plugin::flushBefore(std::uint32_t end)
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

void Vst3Plugin::flushEvents()
{
    if (eventList->numEvents == 0) {
        return;
    }
    effect->dispatcher(effect, effProcessEvents, 0, 0, eventList->list(), 0.0f);
    eventList->numEvents = 0;
}

void Vst3Plugin::render(float* const* outputs, std::uint32_t from, std::uint32_t to)
{
    const VstInt32 channels =
        effect->numOutputs > 0 ? (effect->numOutputs < kMaxChannels ? effect->numOutputs : kMaxChannels) : 0;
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

// ---- parameters -----------------------------------------------------------------------------

const Vst3ParamBinding* Vst3Plugin::binding(ParamID id) const
{
    for (std::int32_t i = 0; i < info.paramCount; ++i) {
        if (info.params[i].id == id) {
            return &info.params[i];
        }
    }
    return nullptr;
}

std::int32_t Vst3Plugin::steps(const Vst3ParamBinding& param) const
{
    switch (param.role) {
    case Vst3ParamRole::Parameter:
        return 0;
    case Vst3ParamRole::Choice:
        return param.choices->count - 1;
    case Vst3ParamRole::Program:
        return effect->numPrograms > 1 ? effect->numPrograms - 1 : 0;
    }
    return 0;
}

double Vst3Plugin::currentPlain(const Vst3ParamBinding& param) const
{
    switch (param.role) {
    case Vst3ParamRole::Parameter:
        return effect->getParameter(effect, param.index);
    case Vst3ParamRole::Choice: {
        const float now = effect->getParameter(effect, param.index);
        for (std::int32_t c = 0; c < param.choices->count; ++c) {
            if (param.choices->reported[c] == now) {
                return c;
            }
        }
        return 0.0;
    }
    case Vst3ParamRole::Program:
        return static_cast<double>(effect->dispatcher(effect, effGetProgram, 0, 0, nullptr, 0.0f));
    }
    return 0.0;
}

double Vst3Plugin::currentNormalized(const Vst3ParamBinding& param) const
{
    const std::int32_t n = steps(param);
    const double plain = currentPlain(param);
    return param.role == Vst3ParamRole::Parameter ? plain : (n > 0 ? plain / n : 0.0);
}

void Vst3Plugin::applyNormalized(const Vst3ParamBinding& param, double value)
{
    if (std::isnan(value)) {
        return;
    }
    switch (param.role) {
    case Vst3ParamRole::Parameter: {
        const float x = value <= 0.0 ? 0.0f : (value >= 1.0 ? 1.0f : static_cast<float>(value));
        // A value the plug-in reports already changes nothing: a host that sends back what it
        // read (at the start, restoring a session) must not move a count that the way through
        // single precision would round down.
        if (x != effect->getParameter(effect, param.index)) {
            effect->setParameter(effect, param.index, x);
        }
        break;
    }
    case Vst3ParamRole::Choice: {
        // The trigger pressed as often as it takes to reach the choice.
        const std::int32_t count = param.choices->count;
        const std::int32_t wanted = nearest(value * (count - 1), count);
        const auto now = static_cast<std::int32_t>(currentPlain(param));
        for (std::int32_t n = (wanted - now + count) % count; n > 0; --n) {
            effect->setParameter(effect, param.index, param.choices->triggerValue);
        }
        break;
    }
    case Vst3ParamRole::Program: {
        const std::int32_t wanted = nearest(value * steps(param), effect->numPrograms);
        if (wanted >= 0 && wanted != effect->dispatcher(effect, effGetProgram, 0, 0, nullptr, 0.0f)) {
            effect->dispatcher(effect, effSetProgram, 0, wanted, nullptr, 0.0f);
        }
        break;
    }
    }
}

tresult VST3_CALL Vst3Plugin::setComponentState(IBStream*)
{
    return kResultOk; // the component is this object: its state is already taken
}

std::int32_t VST3_CALL Vst3Plugin::getParameterCount()
{
    return info.paramCount;
}

tresult VST3_CALL Vst3Plugin::getParameterInfo(std::int32_t paramIndex, ParameterInfo& out)
{
    if (paramIndex < 0 || paramIndex >= info.paramCount) {
        return kInvalidArgument;
    }
    const Vst3ParamBinding& param = info.params[paramIndex];
    out = ParameterInfo{};
    out.id = param.id;
    toUtf16(param.title, out.title, 128);
    toUtf16(param.shortTitle, out.shortTitle, 128);
    out.units[0] = 0;
    out.stepCount = steps(param);
    out.defaultNormalizedValue = defaults[paramIndex];
    out.unitId = 0;
    out.flags = kCanAutomate;
    if (param.role == Vst3ParamRole::Choice) {
        out.flags |= kIsList;
    } else if (param.role == Vst3ParamRole::Program) {
        out.flags |= kIsList | kIsProgramChange;
    }
    return kResultOk;
}

tresult VST3_CALL Vst3Plugin::getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string)
{
    const Vst3ParamBinding* param = binding(id);
    if (param == nullptr || string == nullptr || std::isnan(valueNormalized)) {
        return kInvalidArgument;
    }
    char text[128] = {};
    const double plain = normalizedParamToPlain(id, valueNormalized);
    switch (param->role) {
    case Vst3ParamRole::Parameter:
        if (info.valueText == nullptr || !info.valueText(effect, param->index, plain, text, sizeof text)) {
            std::snprintf(text, sizeof text, "%.3f", plain);
        }
        break;
    case Vst3ParamRole::Choice:
        std::snprintf(text, sizeof text, "%s", param->choices->names[nearest(plain, param->choices->count)]);
        break;
    case Vst3ParamRole::Program: {
        char room[256] = {};
        if (effect->dispatcher(effect, effGetProgramNameIndexed, nearest(plain, effect->numPrograms), -1, room,
                               0.0f) == 0) {
            return kResultFalse;
        }
        std::memcpy(text, room, kVstMaxProgNameLen);
        break;
    }
    }
    toUtf16(text, string, 128);
    return kResultOk;
}

tresult VST3_CALL Vst3Plugin::getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized)
{
    const Vst3ParamBinding* param = binding(id);
    if (param == nullptr || string == nullptr) {
        return kInvalidArgument;
    }
    char text[512];
    toUtf8(string, 128, text, sizeof text);
    const std::int32_t n = steps(*param);
    for (std::int32_t c = 0; c <= n && param->role != Vst3ParamRole::Parameter; ++c) {
        String128 name{};
        if (getParamStringByValue(id, n > 0 ? static_cast<double>(c) / n : 0.0, name) == kResultOk) {
            char utf8[512];
            toUtf8(name, 128, utf8, sizeof utf8);
            if (std::strcmp(utf8, text) == 0) {
                valueNormalized = n > 0 ? static_cast<double>(c) / n : 0.0;
                return kResultOk;
            }
        }
    }
    double value = 0.0;
    if (param->role == Vst3ParamRole::Parameter && info.textValue != nullptr &&
        info.textValue(effect, param->index, text, &value)) {
        valueNormalized = value;
        return kResultOk;
    }
    return kResultFalse;
}

ParamValue VST3_CALL Vst3Plugin::normalizedParamToPlain(ParamID id, ParamValue valueNormalized)
{
    const Vst3ParamBinding* param = binding(id);
    const std::int32_t n = param != nullptr ? steps(*param) : 0;
    return n > 0 ? std::floor(valueNormalized * n + 0.5) : valueNormalized;
}

ParamValue VST3_CALL Vst3Plugin::plainParamToNormalized(ParamID id, ParamValue plainValue)
{
    const Vst3ParamBinding* param = binding(id);
    const std::int32_t n = param != nullptr ? steps(*param) : 0;
    return n > 0 ? plainValue / n : plainValue;
}

ParamValue VST3_CALL Vst3Plugin::getParamNormalized(ParamID id)
{
    const Vst3ParamBinding* param = binding(id);
    return param != nullptr ? currentNormalized(*param) : 0.0;
}

tresult VST3_CALL Vst3Plugin::setParamNormalized(ParamID id, ParamValue value)
{
    const Vst3ParamBinding* param = binding(id);
    if (param == nullptr) {
        return kInvalidArgument;
    }
    // The host's controller side and its processor side reach the same object: a value the
    // plug-in already holds changes nothing.
    applyNormalized(*param, value);
    reported[param - info.params].store(currentNormalized(*param), std::memory_order_relaxed);
    if (param->role == Vst3ParamRole::Program) {
        noticeMovedValues();
    }
    return kResultOk;
}

tresult VST3_CALL Vst3Plugin::setComponentHandler(IComponentHandler* newHandler)
{
    if (newHandler != nullptr) {
        newHandler->addRef();
    }
    if (handler != nullptr) {
        handler->release();
    }
    handler = newHandler;
    return kResultOk;
}

void Vst3Plugin::noticeMovedValues()
{
    bool moved = false;
    for (std::int32_t i = 0; i < info.paramCount; ++i) {
        const double now = currentNormalized(info.params[i]);
        if (now != reported[i].load(std::memory_order_relaxed)) {
            reported[i].store(now, std::memory_order_relaxed);
            moved = true;
        }
    }
    if (moved && handler != nullptr) {
        handler->restartComponent(kParamValuesChanged);
    }
}

IPlugView* VST3_CALL Vst3Plugin::createView(const char* name)
{
    if (name == nullptr || std::strcmp(name, "editor") != 0 || view != nullptr ||
        (effect->flags & effFlagsHasEditor) == 0) {
        return nullptr;
    }
    view = Vst3View::create(this);
    return view;
}

void Vst3Plugin::viewClosed(Vst3View* closed)
{
    if (view == closed) {
        view = nullptr;
    }
}

// ---- IUnitInfo ------------------------------------------------------------------------------

std::int32_t VST3_CALL Vst3Plugin::getUnitCount()
{
    return 1;
}

tresult VST3_CALL Vst3Plugin::getUnitInfo(std::int32_t unitIndex, UnitInfo& unit)
{
    if (unitIndex != 0) {
        return kInvalidArgument;
    }
    unit = UnitInfo{};
    unit.id = 0;
    unit.parentUnitId = -1;
    toUtf16("Root", unit.name, 128);
    unit.programListId = kProgramListId;
    return kResultOk;
}

std::int32_t VST3_CALL Vst3Plugin::getProgramListCount()
{
    return 1;
}

tresult VST3_CALL Vst3Plugin::getProgramListInfo(std::int32_t listIndex, ProgramListInfo& list)
{
    if (listIndex != 0) {
        return kInvalidArgument;
    }
    list = ProgramListInfo{};
    list.id = kProgramListId;
    toUtf16("Programs", list.name, 128);
    list.programCount = effect->numPrograms;
    return kResultOk;
}

tresult VST3_CALL Vst3Plugin::getProgramName(std::int32_t listId, std::int32_t programIndex, String128 name)
{
    char room[256] = {};
    if (listId != kProgramListId || name == nullptr || programIndex < 0 || programIndex >= effect->numPrograms ||
        effect->dispatcher(effect, effGetProgramNameIndexed, programIndex, -1, room, 0.0f) == 0) {
        return kInvalidArgument;
    }
    room[kVstMaxProgNameLen] = '\0';
    toUtf16(room, name, 128);
    return kResultOk;
}

tresult VST3_CALL Vst3Plugin::getProgramInfo(std::int32_t, std::int32_t, const char*, String128)
{
    return kNotImplemented;
}

tresult VST3_CALL Vst3Plugin::hasProgramPitchNames(std::int32_t, std::int32_t)
{
    return kResultFalse;
}

tresult VST3_CALL Vst3Plugin::getProgramPitchName(std::int32_t, std::int32_t, std::int16_t, String128)
{
    return kResultFalse;
}

std::int32_t VST3_CALL Vst3Plugin::getSelectedUnit()
{
    return 0;
}

tresult VST3_CALL Vst3Plugin::selectUnit(std::int32_t unitId)
{
    return unitId == 0 ? kResultOk : kInvalidArgument;
}

tresult VST3_CALL Vst3Plugin::getUnitByBus(std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                           std::int32_t& unitId)
{
    unitId = 0;
    return kResultOk;
}

tresult VST3_CALL Vst3Plugin::setUnitProgramData(std::int32_t, std::int32_t, IBStream*)
{
    return kNotImplemented;
}

// ---- the VST 2.x plug-in's questions --------------------------------------------------------

VstIntPtr VSTCALLBACK Vst3Plugin::hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr,
                                               void*, float opt)
{
    auto* plugin = effect != nullptr ? static_cast<Vst3Plugin*>(effect->user) : nullptr;
    switch (opcode) {
    case audioMasterVersion:
        return kHostVersion;
    case audioMasterWantMidi:
        return 1;
    case audioMasterGetSampleRate:
        return plugin != nullptr ? static_cast<VstIntPtr>(plugin->sampleRate) : 0;
    case audioMasterGetBlockSize:
        return plugin != nullptr ? plugin->blockSize : 0;
    case audioMasterAutomate:
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
        if (plugin != nullptr) {
            plugin->automated(index, opcode, opt);
        }
        return opcode == audioMasterAutomate ? 0 : 1;
    default:
        return 0;
    }
}

// The editor's changes (user-interface thread) go to the host's component handler.
void Vst3Plugin::automated(VstInt32 index, VstInt32 opcode, float value)
{
    for (std::int32_t i = 0; i < info.paramCount; ++i) {
        const Vst3ParamBinding& param = info.params[i];
        if (param.role == Vst3ParamRole::Program || param.index != index) {
            continue;
        }
        if (handler == nullptr) {
            return;
        }
        if (opcode == audioMasterBeginEdit) {
            handler->beginEdit(param.id);
        } else if (opcode == audioMasterEndEdit) {
            handler->endEdit(param.id);
        } else {
            // A choice's trigger reaches the host as the choice it led to, and a press's
            // release, which changes nothing, not at all.
            const double now = param.role == Vst3ParamRole::Parameter ? value : currentNormalized(param);
            if (param.role == Vst3ParamRole::Choice && now == reported[i].load(std::memory_order_relaxed)) {
                return;
            }
            reported[i].store(param.role == Vst3ParamRole::Parameter ? currentNormalized(param) : now,
                              std::memory_order_relaxed);
            if (param.role == Vst3ParamRole::Choice) {
                handler->beginEdit(param.id);
                handler->performEdit(param.id, now);
                handler->endEdit(param.id);
            } else {
                handler->performEdit(param.id, now);
            }
        }
        return;
    }
}
