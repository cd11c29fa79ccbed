// Plays one fixed session into Tensora's CLAP or VST3 build, loaded as a host of that format
// loads it (clap_entry and the plug-in factory; the VST3 module's entry and GetPluginFactory,
// the component and its processor), and writes every output frame (left and right
// interleaved) as raw 32-bit little-endian floats. The same source builds for Linux and for
// 64-bit Windows, so that each format's two builds can be compared sample for sample.
//   WineFormats clap|vst3 <module> <output file>
// Exit status: 0 rendered, 1 the module did not load or refused a step, 2 bad arguments,
// 3 the output could not be written, 4 the output holds a sample that is not a finite number.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "clap/entry.h"
#include "clap/events.h"
#include "clap/plugin-factory.h"
#include "clap/process.h"
#include "platform/vst3/Vst3Abi.h"
#include "tools/vsthost/SharedLibrary.h"

namespace {

// Two drivers turn the same calls, namely notes, parameter values, program changes and block
// renders, into what a CLAP or a VST3 plug-in expects of its host. A session queues events in a
// driver and then asks for blocks. The driver hands the queue to the plug-in with the next block
// and empties it afterwards, so an event counts its frames from the start of that block. The main
// function picks the driver, loads the module, plays the session and unloads the module, and only
// then checks the collected samples and writes them. A driver must have loaded successfully before
// anything else is asked of it.
constexpr double kSampleRate = 44100.0;
// Both formats are told this limit when they are set up, so it must not be smaller than the
// largest block play() renders, which is 8192 frames too.
constexpr std::uint32_t kLongestBlock = 8192;
// The program, a stepped parameter of both front ends.
constexpr std::uint32_t kProgramId = 9;

// What the session asks of a format's plug-in: events at frames of the next block, then the block.
class Driver
{
public:
    // Virtual because main destroys the driver through this base, and the whole unloading sequence
    // sits in the derived destructors.
    virtual ~Driver() = default;
    // Only queues the note; nothing sounds before the next render(). The velocity runs from 0 to
    // 1.
    virtual void note(bool on, std::uint32_t frame, int key, double velocity) = 0;
    // value: the VST 2.x parameter's, 0 to 1
    virtual void param(std::uint32_t frame, std::uint32_t id, double value) = 0;
    // Takes the plain program number. Each driver converts it to the value its format uses for
    // kProgramId.
    virtual void program(std::uint32_t frame, int program) = 0;
    // Renders one block with the queued events and empties the queue, also when it returns false
    // because the plug-in refused the block. Both buffers must hold the given number of frames.
    virtual bool render(std::uint32_t frames, float* left, float* right) = 0;
};

// CLAP: the events of a block in a list the plug-in reads through clap_input_events.
class ClapDriver final : public Driver
{
public:
    // Undoes load() in reverse order. Each step depends on the member its counterpart set, so a
    // load() that gave up halfway is cleaned up as well. The library goes last, since the code of
    // all the other calls lives in it.
    ~ClapDriver() override
    {
        if (plugin != nullptr) {
            if (active) {
                plugin->stop_processing(plugin);
                plugin->deactivate(plugin);
            }
            plugin->destroy(plugin);
        }
        if (entry != nullptr) {
            entry->deinit();
        }
        if (library != nullptr) {
            sharedLibrary::close(library);
        }
    }

    // Goes from library to entry, factory and plug-in, and stops at the first refusal with the
    // reason in why. What was reached until then stays in the members for the destructor to
    // release.
    bool load(const char* path, std::string& why)
    {
        library = sharedLibrary::open(path, why);
        if (library == nullptr) {
            return false;
        }
        const auto* found = static_cast<const clap_plugin_entry_t*>(sharedLibrary::symbol(library, "clap_entry"));
        if (found == nullptr || !clap_version_is_compatible(found->clap_version) || !found->init(path)) {
            why = "no clap_entry, or it refused";
            return false;
        }
        // Stored only after init() has succeeded, because a non-null entry makes the destructor
        // call deinit().
        entry = found;
        const auto* factory = static_cast<const clap_plugin_factory_t*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
        if (factory == nullptr || factory->get_plugin_count(factory) != 1) {
            why = "no plug-in factory with one plug-in";
            return false;
        }
        const clap_plugin_descriptor_t* descriptor = factory->get_plugin_descriptor(factory, 0);
        // The host structure is a member because the plug-in may use the pointer for as long as it
        // lives. It offers no extensions, and requests for a restart, for processing or for a
        // callback do nothing.
        host = clap_host_t{CLAP_VERSION_INIT, this, "Tensora format render", "Veldrake", "", "1",
                           [](const clap_host_t*, const char*) -> const void* { return nullptr; },
                           [](const clap_host_t*) {}, [](const clap_host_t*) {}, [](const clap_host_t*) {}};
        plugin = factory->create_plugin(factory, &host, descriptor->id);
        // The comma expression sets active between activate() and start_processing(), so a plug-in
        // that activates but refuses to start is still deactivated before it is destroyed. The
        // arguments 1 and kLongestBlock are the smallest and largest block the plug-in has to
        // expect.
        if (plugin == nullptr || !plugin->init(plugin) || !plugin->activate(plugin, kSampleRate, 1, kLongestBlock) ||
            (active = true, !plugin->start_processing(plugin))) {
            why = "the plug-in was not made, initialised, activated or started";
            return false;
        }
        return true;
    }

    void note(bool on, std::uint32_t frame, int key, double velocity) override
    {
        Any any{};
        // The -1 gives the note no id, so a note off finds its note by port, channel and key, here
        // port 0 and channel 0.
        any.note = clap_event_note_t{header(sizeof(clap_event_note_t), frame, on ? CLAP_EVENT_NOTE_ON : CLAP_EVENT_NOTE_OFF),
                                     -1, 0, 0, static_cast<std::int16_t>(key), velocity};
        events.push_back(any);
    }
    void param(std::uint32_t frame, std::uint32_t id, double value) override
    {
        Any any{};
        // The four -1 are wildcards for note id, port, channel and key: the value applies to the
        // whole plug-in and not to a single voice.
        any.param = clap_event_param_value_t{header(sizeof(clap_event_param_value_t), frame, CLAP_EVENT_PARAM_VALUE),
                                             id, nullptr, -1, -1, -1, -1, value};
        events.push_back(any);
    }
    // CLAP parameter events carry plain values, so program 2 is sent as 2.0, without the
    // conversion the VST3 driver needs.
    void program(std::uint32_t frame, int program) override { param(frame, kProgramId, program); }

    bool render(std::uint32_t frames, float* left, float* right) override
    {
        float* channels[2] = {left, right};
        clap_audio_buffer_t out{channels, nullptr, 2, 0, 0};
        // The callbacks are plain C function pointers and cannot capture anything, so the driver
        // travels in the list's ctx and of() gets it back. The pointers handed out point into
        // events, which must not change while process() runs.
        const clap_input_events_t in{
            this, [](const clap_input_events_t* list) { return static_cast<std::uint32_t>(of(list).events.size()); },
            [](const clap_input_events_t* list, std::uint32_t index) -> const clap_event_header_t* {
                return index < of(list).events.size() ? &of(list).events[index].header : nullptr;
            }};
        // Accepts every event the plug-in sends and drops it, so the plug-in never sees a full
        // queue.
        const clap_output_events_t sent{this, [](const clap_output_events_t*, const clap_event_header_t*) { return true; }};
        // No transport and no audio inputs, one stereo output port.
        const clap_process_t process{steady, frames, nullptr, nullptr, &out, 0, 1, &in, &sent};
        const clap_process_status status = plugin->process(plugin, &process);
        // The steady time counts the frames of all blocks so far: after 20 blocks of 512 it is
        // 10240. The plug-in thus sees one continuous stream.
        steady += frames;
        events.clear();
        return status != CLAP_PROCESS_ERROR;
    }

private:
    // Gives events of different sizes one element type, so that they fit in a vector. Each CLAP
    // event starts with its header, so the header can be read whichever member was written.
    union Any
    {
        clap_event_header_t header;
        clap_event_note_t note;
        clap_event_param_value_t param;
    };
    // The size must be that of the concrete event structure and not of the union, as it tells the
    // plug-in how much of the element belongs to the event.
    static clap_event_header_t header(std::uint32_t size, std::uint32_t time, std::uint16_t type)
    {
        return clap_event_header_t{size, time, CLAP_CORE_EVENT_SPACE_ID, type, 0};
    }
    static ClapDriver& of(const clap_input_events_t* list) { return *static_cast<ClapDriver*>(list->ctx); }

    void* library = nullptr;
    const clap_plugin_entry_t* entry = nullptr;
    clap_host_t host{};
    const clap_plugin_t* plugin = nullptr;
    bool active = false;
    std::int64_t steady = 0;
    std::vector<Any> events;
};

// Host objects whose lives the driver owns: their counts are not kept.
template <typename Interface>
class Owned : public Interface
{
public:
    // Answers to FUnknown and to the one interface own() names; for any other id it sets the
    // pointer to null. No reference is added, in keeping with the constant counts below.
    vst3::tresult VST3_CALL queryInterface(const vst3::TUID iid, void** obj) override
    {
        *obj = vst3::sameUid(iid, vst3::kFUnknownIid) || vst3::sameUid(iid, own()) ? this : nullptr;
        return *obj != nullptr ? vst3::kResultOk : vst3::kNoInterface;
    }
    std::uint32_t VST3_CALL addRef() override { return 1; }
    // Never deletes, so a plug-in that releases one of these objects cannot destroy a driver's
    // member or a local variable.
    std::uint32_t VST3_CALL release() override { return 1; }

protected:
    // The id of the derived class's interface, the second one queryInterface() accepts.
    virtual const vst3::Uid& own() const = 0;
};

// The driver fills the public list directly, while the plug-in reads it through the interface by
// index and receives copies.
class Vst3Events final : public Owned<vst3::IEventList>
{
public:
    std::int32_t VST3_CALL getEventCount() override { return static_cast<std::int32_t>(list.size()); }
    vst3::tresult VST3_CALL getEvent(std::int32_t index, vst3::Event& e) override
    {
        if (index < 0 || index >= getEventCount()) {
            return vst3::kInvalidArgument;
        }
        e = list[static_cast<std::size_t>(index)];
        return vst3::kResultOk;
    }
    vst3::tresult VST3_CALL addEvent(vst3::Event& e) override
    {
        list.push_back(e);
        return vst3::kResultOk;
    }
    std::vector<vst3::Event> list;

private:
    const vst3::Uid& own() const override { return vst3::kEventListIid; }
};

// The values of one parameter within one block, as pairs of frame offset and normalised value.
class Vst3Queue final : public Owned<vst3::IParamValueQueue>
{
public:
    explicit Vst3Queue(vst3::ParamID id) : id(id) {}
    vst3::ParamID VST3_CALL getParameterId() override { return id; }
    std::int32_t VST3_CALL getPointCount() override { return static_cast<std::int32_t>(points.size()); }
    vst3::tresult VST3_CALL getPoint(std::int32_t index, std::int32_t& offset, vst3::ParamValue& value) override
    {
        if (index < 0 || index >= getPointCount()) {
            return vst3::kInvalidArgument;
        }
        offset = points[static_cast<std::size_t>(index)].first;
        value = points[static_cast<std::size_t>(index)].second;
        return vst3::kResultOk;
    }
    // Appends in the order of the calls, neither sorting by offset nor merging equal offsets. The
    // index returned is the position of the new point.
    vst3::tresult VST3_CALL addPoint(std::int32_t offset, vst3::ParamValue value, std::int32_t& index) override
    {
        index = getPointCount();
        points.emplace_back(offset, value);
        return vst3::kResultOk;
    }
    vst3::ParamID id;
    std::vector<std::pair<std::int32_t, double>> points;

private:
    const vst3::Uid& own() const override { return vst3::kParamValueQueueIid; }
};

// Holds one queue for each parameter that changes in a block. It serves as the input of a block
// and also as the place where the plug-in reports its own changes.
class Vst3Changes final : public Owned<vst3::IParameterChanges>
{
public:
    std::int32_t VST3_CALL getParameterCount() override { return static_cast<std::int32_t>(queues.size()); }
    vst3::IParamValueQueue* VST3_CALL getParameterData(std::int32_t index) override
    {
        return index >= 0 && index < getParameterCount() ? queues[static_cast<std::size_t>(index)].get() : nullptr;
    }
    // Returns the existing queue if the parameter already has one, so that a second change in the
    // same block becomes another point and not a second queue for the same id.
    vst3::IParamValueQueue* VST3_CALL addParameterData(const vst3::ParamID& id, std::int32_t& index) override
    {
        for (std::size_t i = 0; i < queues.size(); ++i) {
            if (queues[i]->id == id) {
                index = static_cast<std::int32_t>(i);
                return queues[i].get();
            }
        }
        index = getParameterCount();
        queues.push_back(std::make_unique<Vst3Queue>(id));
        return queues.back().get();
    }
    // Held by pointer so that a queue handed out stays where it is when the vector grows. Clearing
    // the vector ends the life of all queues.
    std::vector<std::unique_ptr<Vst3Queue>> queues;

private:
    const vst3::Uid& own() const override { return vst3::kParameterChangesIid; }
};

// VST3: notes in the event list, parameter and program changes as points in their queues.
class Vst3Driver final : public Driver
{
public:
    ~Vst3Driver() override
    {
        // load() looks up both interfaces before it initialises the component, so if either is
        // missing there is nothing to stop or terminate.
        if (processor != nullptr && controller != nullptr) {
            processor->setProcessing(0);
            component->setActive(0);
            component->terminate();
        }
        // The three pointers may lead to one object, but each was obtained with a reference of its
        // own and is released separately.
        for (vst3::FUnknown* held : {static_cast<vst3::FUnknown*>(controller), static_cast<vst3::FUnknown*>(processor),
                                     static_cast<vst3::FUnknown*>(component)}) {
            if (held != nullptr) {
                held->release();
            }
        }
        // The module's exit function is called only if its entry function returned true, and
        // before the library that contains it is closed.
        if (entered) {
#ifdef _WIN32
            reinterpret_cast<bool (*)()>(sharedLibrary::symbol(library, "ExitDll"))();
#else
            reinterpret_cast<bool (*)()>(sharedLibrary::symbol(library, "ModuleExit"))();
#endif
        }
        if (library != nullptr) {
            sharedLibrary::close(library);
        }
    }

    // Takes the first class of the factory as the component and asks that same object for its
    // processor and controller. Whatever was obtained before a refusal stays in the members for
    // the destructor.
    bool load(const char* path, std::string& why)
    {
        using namespace vst3;
        library = sharedLibrary::open(path, why);
        if (library == nullptr) {
            return false;
        }
#ifdef _WIN32
        auto* enter = reinterpret_cast<bool (*)()>(sharedLibrary::symbol(library, "InitDll"));
        entered = enter != nullptr && enter();
#else
        // The Linux entry function takes the library handle, while the Windows one takes no
        // argument. On both systems a missing entry function counts as a refusal.
        auto* enter = reinterpret_cast<bool (*)(void*)>(sharedLibrary::symbol(library, "ModuleEntry"));
        entered = enter != nullptr && enter(library);
#endif
        auto* get = reinterpret_cast<IPluginFactory* (*)()>(sharedLibrary::symbol(library, "GetPluginFactory"));
        IPluginFactory* factory = entered && get != nullptr ? get() : nullptr;
        PClassInfo info{};
        void* obj = nullptr;
        // Both ids are passed as char pointers but are 16 raw bytes, not text ending in a null.
        if (factory == nullptr || factory->getClassInfo(0, &info) != kResultOk ||
            factory->createInstance(reinterpret_cast<const char*>(info.cid),
                                    reinterpret_cast<const char*>(kComponentIid.bytes), &obj) != kResultOk) {
            why = "no module entry, factory or component";
            return false;
        }
        component = static_cast<IComponent*>(obj);
        if (component->queryInterface(kAudioProcessorIid.bytes, &obj) == kResultOk) {
            processor = static_cast<IAudioProcessor*>(obj);
        }
        if (component->queryInterface(kEditControllerIid.bytes, &obj) == kResultOk) {
            controller = static_cast<IEditController*>(obj);
        }
        if (processor == nullptr || controller == nullptr) {
            why = "no processor or controller";
            return false;
        }
        SpeakerArrangement stereo = kStereo;
        ProcessSetup setup{0, kSample32, static_cast<std::int32_t>(kLongestBlock), kSampleRate};
        // The order matters: the bus arrangement and the processing setup have to be settled while
        // the component is inactive, so setActive(1) comes last. The plug-in gets no host context,
        // no input bus and one stereo output.
        if (component->initialize(nullptr) != kResultOk || processor->setBusArrangements(nullptr, 0, &stereo, 1) != kResultOk ||
            processor->setupProcessing(setup) != kResultOk || component->setActive(1) != kResultOk) {
            why = "the component refused to be set up";
            return false;
        }
        // The answer is ignored, so a processor that does not implement setProcessing() still
        // loads.
        processor->setProcessing(1);
        return true;
    }

    void note(bool on, std::uint32_t frame, int key, double velocity) override
    {
        vst3::Event e{};
        e.sampleOffset = static_cast<std::int32_t>(frame);
        if (on) {
            e.type = vst3::Event::kNoteOnEvent;
            // The velocity is narrowed to float here, while CLAP receives it as a double. The
            // final -1 means that the note has no id.
            e.noteOn = vst3::NoteOnEvent{0, static_cast<std::int16_t>(key), 0.0f, static_cast<float>(velocity), 0, -1};
        } else {
            e.type = vst3::Event::kNoteOffEvent;
            // The release velocity is fixed at 0, so the velocity argument has no effect on a note
            // off.
            e.noteOff = vst3::NoteOffEvent{0, static_cast<std::int16_t>(key), 0.0f, -1, 0.0f};
        }
        events.list.push_back(e);
    }
    void param(std::uint32_t frame, std::uint32_t id, double value) override
    {
        std::int32_t index = 0;
        // The same index variable receives first the queue's position and then the point's;
        // neither is needed afterwards.
        changes.addParameterData(id, index)->addPoint(static_cast<std::int32_t>(frame), value, index);
    }
    void program(std::uint32_t frame, int program) override
    {
        // VST3 queues carry normalised values, so the controller converts the program number into
        // its place between 0 and 1.
        param(frame, kProgramId, controller->plainParamToNormalized(kProgramId, program));
    }

    bool render(std::uint32_t frames, float* left, float* right) override
    {
        float* channels[2] = {left, right};
        vst3::AudioBusBuffers out{};
        out.numChannels = 2;
        out.channelBuffers32 = channels;
        // Collects the parameter changes the plug-in reports and is discarded with the block.
        Vst3Changes sentBack;
        // Zeroed, so whatever is not set below, such as the inputs, the output events and the
        // process context, reaches the plug-in as absent.
        vst3::ProcessData data{};
        data.symbolicSampleSize = vst3::kSample32;
        data.numSamples = static_cast<std::int32_t>(frames);
        data.numOutputs = 1;
        data.outputs = &out;
        data.inputParameterChanges = &changes;
        data.outputParameterChanges = &sentBack;
        data.inputEvents = &events;
        const vst3::tresult result = processor->process(data);
        // Emptied even after a refused block; otherwise the same notes and changes would be played
        // again in the next one.
        events.list.clear();
        changes.queues.clear();
        return result == vst3::kResultOk;
    }

private:
    void* library = nullptr;
    bool entered = false;
    vst3::IComponent* component = nullptr;
    vst3::IAudioProcessor* processor = nullptr;
    vst3::IEditController* controller = nullptr;
    Vst3Events events;
    Vst3Changes changes;
};

// Lets play() be written once for both formats: it supplies default frames, scales velocities and
// gathers the output of all blocks.
class Session
{
public:
    explicit Session(Driver& driver) : driver(driver) {}

    // Scales a MIDI velocity to the range 0 to 1: 127 becomes 1.0 and 100 about 0.787.
    void on(int key, int velocity, std::uint32_t frame = 0) { driver.note(true, frame, key, velocity / 127.0); }
    void off(int key, std::uint32_t frame = 0) { driver.note(false, frame, key, 0.5); }
    void set(std::uint32_t id, double value, std::uint32_t frame = 0) { driver.param(frame, id, value); }
    void program(int program, std::uint32_t frame = 0) { driver.program(frame, program); }

    // Renders equal blocks one after another and appends them interleaved to samples. Events
    // queued beforehand fall into the first of these blocks only, because the driver empties its
    // queue after each. Returns false at the first refused block and keeps the samples gathered
    // before it.
    bool render(int blocks, std::uint32_t frames)
    {
        std::vector<float> left(frames), right(frames);
        for (int b = 0; b < blocks; ++b) {
            if (!driver.render(frames, left.data(), right.data())) {
                return false;
            }
            for (std::uint32_t k = 0; k < frames; ++k) {
                samples.push_back(left[k]);
                samples.push_back(right[k]);
            }
        }
        return true;
    }

    std::vector<float> samples;

private:
    Driver& driver;
};

// Notes in each of three programs, events inside blocks, the parameters that rebuild the
// excitation window, resize the note list, refit the strings and change the release, blocks
// from 333 to 8192 frames, and program switches with strings still sounding.
bool play(Session& s)
{
    s.on(59, 100);
    // Once a block has been refused, ok short-circuits every later render, so the remaining calls
    // only queue events and play() returns false.
    bool ok = s.render(20, 512);
    // A frame offset must be less than the length of the block that follows; here 37 and 300 fall
    // into a block of 1000 frames.
    s.on(64, 90, 37);
    s.on(67, 70, 300);
    ok = ok && s.render(10, 1000);
    s.off(59);
    s.set(11, 0.5, 100); // the excitation's length
    s.on(55, 100, 101);
    ok = ok && s.render(4, 4096);
    s.set(15, 0.25); // the release
    s.off(64, 10);
    s.off(67, 20);
    s.set(13, 0.1); // two voices: the third note steals the oldest
    s.on(60, 110, 30);
    s.on(62, 90, 31);
    s.on(64, 80, 32);
    ok = ok && s.render(6, 2048);
    s.set(12, 0.3); // 7 harmonics
    s.set(4, 0.7);
    s.set(7, 0.2);
    s.set(5, 0.8);
    s.on(59, 120);
    ok = ok && s.render(1, 8192);
    s.off(59);
    s.off(62);
    s.off(64);
    ok = ok && s.render(7, 333);

    s.program(1, 200); // the piano, with the nylon strings still ringing
    // One frame after the program change at 200, so these notes are meant for the new program.
    s.on(48, 127, 201);
    s.on(52, 127, 201);
    s.set(14, 0.3, 250); // a little louder than the preset
    ok = ok && s.render(3, 8192);
    s.set(13, 1.0); // eleven voices
    // Eleven keys from 36 to 96, one for each voice, with velocities rising from 58 to 88. The key
    // number doubles as the frame, so the notes start 6 frames apart within the first 1024.
    for (int key = 36; key <= 96; key += 6) {
        s.on(key, 40 + key / 2, static_cast<std::uint32_t>(key));
    }
    ok = ok && s.render(20, 1024);

    s.program(2); // the bass
    s.on(28, 110, 5);
    s.set(0, 0.6, 6);
    s.set(3, 0.3, 6);
    s.set(8, 0.9, 7);
    s.on(40, 100, 400);
    ok = ok && s.render(10, 2048);
    s.off(28);
    s.off(40, 1);
    s.set(15, 1.0, 2);
    ok = ok && s.render(20, 1024);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    // A wrong number of arguments leaves the format empty, so the one test below catches both that
    // and an unknown format.
    const std::string format = argc == 4 ? argv[1] : "";
    if (format != "clap" && format != "vst3") {
        std::fprintf(stderr, "usage: WineFormats clap|vst3 <module> <output file>\n");
        return 2;
    }
    std::unique_ptr<Driver> driver;
    std::string why;
    bool loaded = false;
    if (format == "clap") {
        auto clap = std::make_unique<ClapDriver>();
        // load() is not part of Driver, so it is called on the concrete type before the pointer
        // moves to the base. The object itself keeps its address, which the CLAP host structure
        // refers to.
        loaded = clap->load(argv[2], why);
        driver = std::move(clap);
    } else {
        auto vst3 = std::make_unique<Vst3Driver>();
        loaded = vst3->load(argv[2], why);
        driver = std::move(vst3);
    }
    if (!loaded) {
        std::fprintf(stderr, "WineFormats: %s: %s\n", argv[2], why.c_str());
        return 1;
    }
    Session session(*driver);
    if (!play(session)) {
        std::fprintf(stderr, "WineFormats: %s refused a block\n", argv[2]);
        return 1;
    }
    // Unloads the plug-in before any output is written, so a crash while unloading leaves no new
    // file behind. The session still refers to the driver, so from here on only its samples may be
    // used.
    driver.reset();

    float peak = 0.0f;
    for (std::size_t i = 0; i < session.samples.size(); ++i) {
        // Stops at the first such sample, before the file is opened. Even indices are left and odd
        // ones right: sample 2001 is the right channel of frame 1000.
        if (!std::isfinite(session.samples[i])) {
            std::fprintf(stderr, "WineFormats: sample %zu of the output is %g\n", i, session.samples[i]);
            return 4;
        }
        peak = std::fmax(peak, std::fabs(session.samples[i]));
    }
    // Binary mode: the C library on Windows would otherwise expand every 0x0a byte.
    std::FILE* file = std::fopen(argv[3], "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "WineFormats: cannot create %s\n", argv[3]);
        return 3;
    }
    // A complete session has 145451 frames, about 3.3 seconds, which makes 290902 floats or
    // 1163608 bytes.
    const std::size_t written = std::fwrite(session.samples.data(), sizeof(float), session.samples.size(), file);
    // fclose() stands first so that the file is closed even after a short write. Buffered data may
    // reach the disk only there, so its result counts as much as the number written.
    if (std::fclose(file) != 0 || written != session.samples.size()) {
        std::fprintf(stderr, "WineFormats: cannot write %s\n", argv[3]);
        return 3;
    }
    // Nine significant digits are enough to tell any two float values apart, so even the smallest
    // difference in peak between two builds shows in this line.
    std::printf("WineFormats: %s, %zu stereo frames, peak %.9g\n", format.c_str(), session.samples.size() / 2, peak);
    return 0;
}
