/*
 * Feeds a loaded plug-in from plain vectors and keeps what it answers where a test can read it.
 * Instance loads the module, queries one object for its interfaces and brings it to the processing
 * state; its destructor undoes this in reverse. For a block, the queued events and changes are
 * passed to the processor by pointer, and the plug-in calls back into those same lists to read
 * them and to write its output changes. State travels the same way, through a stream over a byte
 * vector.
 */
#include "tests/vst3/Vst3Host.h"

#include <dlfcn.h>

#include <cstring>

#include "platform/vst3/Vst3Strings.h"

namespace vst3test {

// A bad index leaves e untouched.
tresult VST3_CALL Events::getEvent(std::int32_t index, Event& e)
{
    if (index < 0 || index >= getEventCount()) {
        return kInvalidArgument;
    }
    e = list[static_cast<std::size_t>(index)];
    return kResultOk;
}

tresult VST3_CALL Events::addEvent(Event& e)
{
    list.push_back(e);
    return kResultOk;
}

// Events stay in the order of the calls and are not sorted by offset, so a test can hand over a
// late event before an early one. The key is not range-checked either: -3 or 128 reaches the
// plug-in as given.
void Events::noteOn(std::int32_t offset, int key, float velocity, int channel)
{
    Event e{};
    e.sampleOffset = offset;
    e.type = Event::kNoteOnEvent;
    // The last field is the note id; -1 means the note has none, so a note-off is matched by
    // channel and key.
    e.noteOn = NoteOnEvent{static_cast<std::int16_t>(channel), static_cast<std::int16_t>(key), 0.0f, velocity, 0, -1};
    list.push_back(e);
}

void Events::noteOff(std::int32_t offset, int key, int channel)
{
    Event e{};
    e.sampleOffset = offset;
    e.type = Event::kNoteOffEvent;
    e.noteOff = NoteOffEvent{static_cast<std::int16_t>(channel), static_cast<std::int16_t>(key), 0.5f, -1, 0.0f};
    list.push_back(e);
}

tresult VST3_CALL Queue::getPoint(std::int32_t index, std::int32_t& offset, ParamValue& value)
{
    if (index < 0 || index >= getPointCount()) {
        return kInvalidArgument;
    }
    offset = points[static_cast<std::size_t>(index)].first;
    value = points[static_cast<std::size_t>(index)].second;
    return kResultOk;
}

tresult VST3_CALL Queue::addPoint(std::int32_t offset, ParamValue value, std::int32_t& index)
{
    // The count before the append is the new point's index: the first point gets 0.
    index = getPointCount();
    points.emplace_back(offset, value);
    return kResultOk;
}

IParamValueQueue* VST3_CALL Changes::getParameterData(std::int32_t index)
{
    return index >= 0 && index < getParameterCount() ? &queues[static_cast<std::size_t>(index)] : nullptr;
}

// One queue per id: a repeated id gets its existing queue, so its points gather there. A new id
// takes the next of the 64 ready queues, and null tells the caller that all are taken. The vector
// itself never grows, so pointers handed out earlier stay valid.
IParamValueQueue* VST3_CALL Changes::addParameterData(const ParamID& id, std::int32_t& index)
{
    for (std::size_t i = 0; i < used; ++i) {
        if (queues[i].id == id) {
            index = static_cast<std::int32_t>(i);
            return &queues[i];
        }
    }
    if (used == queues.size()) {
        return nullptr;
    }
    index = static_cast<std::int32_t>(used);
    Queue& queue = queues[used++];
    queue.id = id;
    // Changes::clear() only resets the count, so a reused queue still holds its old points until
    // here. Clearing keeps their capacity, so refilling needs no allocation.
    queue.points.clear();
    return &queue;
}

double Changes::last(ParamID id) const
{
    for (std::size_t i = 0; i < used; ++i) {
        // A queue can be taken without getting a point; back() on it would be undefined.
        if (queues[i].id == id && !queues[i].points.empty()) {
            return queues[i].points.back().second;
        }
    }
    return -1.0;
}

void Changes::add(std::int32_t offset, ParamID id, double value)
{
    std::int32_t index = 0;
    addParameterData(id, index)->addPoint(offset, value, index);
}

// Gives the smallest of what is left, what is asked for and piece. With 20 bytes stored and piece
// 7, three reads asking for 20 give 7, 7 and 6. At the end the result is still kResultOk with a
// count of 0, so the reader must look at the count.
tresult VST3_CALL MemoryStream::read(void* buffer, std::int32_t numBytes, std::int32_t* numBytesRead)
{
    std::size_t n = bytes.size() - at;
    n = n < static_cast<std::size_t>(numBytes) ? n : static_cast<std::size_t>(numBytes);
    n = n < static_cast<std::size_t>(piece) ? n : static_cast<std::size_t>(piece);
    if (n > 0) {
        std::memcpy(buffer, bytes.data() + at, n);
    }
    at += n;
    if (numBytesRead != nullptr) {
        *numBytesRead = static_cast<std::int32_t>(n);
    }
    return kResultOk;
}

tresult VST3_CALL MemoryStream::write(void* buffer, std::int32_t numBytes, std::int32_t* numBytesWritten)
{
    const std::int32_t n = numBytes < piece ? numBytes : piece;
    const auto* p = static_cast<const std::uint8_t*>(buffer);
    bytes.insert(bytes.end(), p, p + n);
    at = bytes.size();
    if (numBytesWritten != nullptr) {
        *numBytesWritten = n;
    }
    return kResultOk;
}

// Any mode other than set or current counts from the end. With 10 bytes and at 4, current -5 is
// refused and end -3 gives 7. The end itself is allowed, and a refused seek leaves at unmoved, so
// at stays within the size that read() subtracts it from.
tresult VST3_CALL MemoryStream::seek(std::int64_t pos, std::int32_t mode, std::int64_t* result)
{
    const std::int64_t base = mode == kIBSeekSet ? 0 : (mode == kIBSeekCur ? static_cast<std::int64_t>(at)
                                                                           : static_cast<std::int64_t>(bytes.size()));
    const std::int64_t to = base + pos;
    if (to < 0 || to > static_cast<std::int64_t>(bytes.size())) {
        return kInvalidArgument;
    }
    at = static_cast<std::size_t>(to);
    if (result != nullptr) {
        *result = to;
    }
    return kResultOk;
}

tresult VST3_CALL MemoryStream::tell(std::int64_t* pos)
{
    *pos = static_cast<std::int64_t>(at);
    return kResultOk;
}

tresult VST3_CALL Handler::beginEdit(ParamID id)
{
    calls.push_back({'b', id, 0.0});
    return kResultOk;
}

tresult VST3_CALL Handler::performEdit(ParamID id, ParamValue value)
{
    calls.push_back({'p', id, value});
    return kResultOk;
}

tresult VST3_CALL Handler::endEdit(ParamID id)
{
    calls.push_back({'e', id, 0.0});
    return kResultOk;
}

tresult VST3_CALL Handler::restartComponent(std::int32_t flags)
{
    // The flags travel in value, as a double holds every 32-bit integer exactly; id is unused here
    // and stays 0.
    calls.push_back({'r', 0, static_cast<double>(flags)});
    return kResultOk;
}

tresult VST3_CALL Frame::queryInterface(const TUID iid, void** obj)
{
    // The two bases have separate vtables, so each answer must be cast to the base that was asked
    // for before it becomes a void pointer. FUnknown is reached through IPlugFrame.
    if (sameUid(iid, kFUnknownIid) || sameUid(iid, kPlugFrameIid)) {
        *obj = static_cast<IPlugFrame*>(this);
        return kResultOk;
    }
    if (offersRunLoop && sameUid(iid, kRunLoopIid)) {
        *obj = static_cast<IRunLoop*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

tresult VST3_CALL Frame::registerTimer(ITimerHandler* handler, std::uint64_t ms)
{
    // A handler has one entry: registering it again replaces its interval.
    timers[handler] = ms;
    return kResultOk;
}

tresult VST3_CALL Frame::unregisterTimer(ITimerHandler* handler)
{
    return timers.erase(handler) == 1 ? kResultOk : kInvalidArgument;
}

void Frame::runTimers()
{
    // Walks a copy, since a handler may register or unregister timers from onTimer(), and erasing
    // the current entry would break the loop. The interval is not waited for: one call fires each
    // handler once.
    const auto now = timers;
    for (const auto& [handler, ms] : now) {
        handler->onTimer();
    }
}

const char* Module::modulePath()
{
    return TENSORA_VST3_MODULE;
}

Module::Module()
{
    // RTLD_NOW resolves every function at load, so a missing symbol fails here with a message
    // instead of in the middle of a test.
    handle = dlopen(modulePath(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        why = dlerror();
        return;
    }
    auto* entry = reinterpret_cast<bool (*)(void*)>(dlsym(handle, "ModuleEntry"));
    auto* get = reinterpret_cast<IPluginFactory* (*)()>(dlsym(handle, "GetPluginFactory"));
    if (entry == nullptr || get == nullptr || !entry(handle)) {
        why = "no module entry or factory";
        return;
    }
    // Set only once ModuleEntry has returned true, so the destructor pairs ModuleExit with a
    // successful entry.
    entered = true;
    pluginFactory = get();
    if (pluginFactory == nullptr) {
        why = "no factory";
    }
}

Module::~Module()
{
    if (entered) {
        reinterpret_cast<bool (*)()>(dlsym(handle, "ModuleExit"))();
    }
    if (handle != nullptr) {
        dlclose(handle);
    }
}

// Each early return leaves the remaining pointers null, which ok() reports; units is optional and
// does not count.
Instance::Instance()
{
    left.assign(kLongestBlock, 0.0f);
    right.assign(kLongestBlock, 0.0f);
    if (module.factory() == nullptr) {
        ADD_FAILURE() << module.error();
        return;
    }
    PClassInfo info{};
    if (module.factory()->getClassInfo(0, &info) != kResultOk) {
        ADD_FAILURE() << "no class";
        return;
    }
    void* obj = nullptr;
    if (module.factory()->createInstance(reinterpret_cast<const char*>(info.cid),
                                         reinterpret_cast<const char*>(kComponentIid.bytes), &obj) != kResultOk) {
        ADD_FAILURE() << "createInstance failed";
        return;
    }
    component = static_cast<IComponent*>(obj);
    if (component->queryInterface(kAudioProcessorIid.bytes, &obj) == kResultOk) {
        processor = static_cast<IAudioProcessor*>(obj);
    }
    if (component->queryInterface(kEditControllerIid.bytes, &obj) == kResultOk) {
        controller = static_cast<IEditController*>(obj);
    }
    if (component->queryInterface(kUnitInfoIid.bytes, &obj) == kResultOk) {
        units = static_cast<IUnitInfo*>(obj);
    }
    if (!ok()) {
        return;
    }
    component->initialize(nullptr);
    controller->setComponentHandler(&handler);
    // No input bus and one stereo output, matching the single output that run() passes.
    SpeakerArrangement stereo = kStereo;
    processor->setBusArrangements(nullptr, 0, &stereo, 1);
    // The setup must come before activation, and processing starts last.
    ProcessSetup setup{0, kSample32, kLongestBlock, 44100.0};
    processor->setupProcessing(setup);
    component->setActive(1);
    processor->setProcessing(1);
}

Instance::~Instance()
{
    if (ok()) {
        processor->setProcessing(0);
        component->setActive(0);
        controller->setComponentHandler(nullptr);
        component->terminate();
    }
    // Runs even when ok() is false, to give back whichever references were obtained. The module is
    // a member, so it is unloaded only after this body, when no plug-in code is needed any more.
    for (FUnknown* held : {static_cast<FUnknown*>(units), static_cast<FUnknown*>(controller),
                           static_cast<FUnknown*>(processor), static_cast<FUnknown*>(component)}) {
        if (held != nullptr) {
            held->release();
        }
    }
}

tresult Instance::run(std::int32_t frames, float* l, float* r)
{
    float* channels[2] = {l, r};
    AudioBusBuffers out{};
    out.numChannels = 2;
    out.channelBuffers32 = channels;
    ProcessData data{};
    data.symbolicSampleSize = kSample32;
    data.numSamples = frames;
    data.numOutputs = 1;
    data.outputs = &out;
    data.inputParameterChanges = &changes;
    // Cleared before the call, so that afterwards it holds this block's answers alone.
    outputChanges.clear();
    data.outputParameterChanges = &outputChanges;
    data.inputEvents = &events;
    return processor->process(data);
}

StereoBlock Instance::process(std::int32_t frames)
{
    StereoBlock block;
    // Filled with 0.5 rather than silence, so samples the plug-in fails to write show up in a
    // comparison.
    block.left.assign(static_cast<std::size_t>(frames), 0.5f);
    block.right.assign(static_cast<std::size_t>(frames), 0.5f);
    EXPECT_EQ(run(frames, block.left.data(), block.right.data()), kResultOk);
    events.clear();
    changes.clear();
    return block;
}

tresult Instance::processInPlace(std::int32_t frames)
{
    // Longer requests are cut to the buffers' length: 10000 frames become 8192.
    return run(frames < kLongestBlock ? frames : kLongestBlock, left.data(), right.data());
}

std::string Instance::text(ParamID id, double normalized)
{
    String128 text{};
    if (controller->getParamStringByValue(id, normalized, text) != kResultOk) {
        return "(none)";
    }
    // A UTF-16 unit takes at most 3 bytes in UTF-8, so 128 of them need 384 and fit.
    char utf8[512];
    toUtf8(text, 128, utf8, sizeof utf8);
    return utf8;
}

std::vector<std::uint8_t> Instance::saveState(std::int32_t piece)
{
    MemoryStream stream(piece);
    if (component->getState(&stream) != kResultOk) {
        return {};
    }
    return stream.bytes;
}

bool Instance::loadState(const std::vector<std::uint8_t>& bytes, std::int32_t piece)
{
    MemoryStream stream(piece);
    // Set directly, not through write(), which would cut the data to piece and leave the position
    // at the end; the plug-in must start reading at 0.
    stream.bytes = bytes;
    return component->setState(&stream) == kResultOk;
}

} // namespace vst3test
