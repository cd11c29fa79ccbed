// A VST3 host for tests: loads the built bundle's module as a host does (dlopen, ModuleEntry,
// GetPluginFactory), makes the plug-in, and drives it through its interfaces only, with host
// objects of its own: event lists, parameter changes, memory streams, a component handler that
// records what the plug-in tells it, and a frame with a run loop for the view.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/vst3/Vst3Abi.h"
#include "tests/support/TestHost.h"

namespace vst3test {

using namespace vst3;

// Reference counts are not kept: the test owns every host object for the plug-in's life.
template <typename Interface>
class HostObject : public Interface
{
public:
    tresult VST3_CALL queryInterface(const TUID iid, void** obj) override
    {
        if (sameUid(iid, kFUnknownIid) || sameUid(iid, ownIid())) {
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    std::uint32_t VST3_CALL addRef() override { return 1; }
    std::uint32_t VST3_CALL release() override { return 1; }

protected:
    virtual const Uid& ownIid() const = 0;
};

class Events final : public HostObject<IEventList>
{
public:
    Events() { list.reserve(1024); }
    std::int32_t VST3_CALL getEventCount() override { return static_cast<std::int32_t>(list.size()); }
    tresult VST3_CALL getEvent(std::int32_t index, Event& e) override;
    tresult VST3_CALL addEvent(Event& e) override;
    void noteOn(std::int32_t offset, int key, float velocity, int channel = 0);
    void noteOff(std::int32_t offset, int key, int channel = 0);
    void clear() { list.clear(); }

private:
    const Uid& ownIid() const override { return kEventListIid; }
    std::vector<Event> list;
};

class Queue final : public HostObject<IParamValueQueue>
{
public:
    explicit Queue(ParamID id) : id(id) { points.reserve(64); }
    ParamID VST3_CALL getParameterId() override { return id; }
    std::int32_t VST3_CALL getPointCount() override { return static_cast<std::int32_t>(points.size()); }
    tresult VST3_CALL getPoint(std::int32_t index, std::int32_t& offset, ParamValue& value) override;
    tresult VST3_CALL addPoint(std::int32_t offset, ParamValue value, std::int32_t& index) override;

    ParamID id;
    std::vector<std::pair<std::int32_t, double>> points;

private:
    const Uid& ownIid() const override { return kParamValueQueueIid; }
};

// Its queues are made once: taking and clearing them allocates nothing, as in a host.
class Changes final : public HostObject<IParameterChanges>
{
public:
    Changes()
    {
        queues.reserve(64);
        for (int i = 0; i < 64; ++i) {
            queues.emplace_back(0); // each with room for its points
        }
    }
    std::int32_t VST3_CALL getParameterCount() override { return static_cast<std::int32_t>(used); }
    IParamValueQueue* VST3_CALL getParameterData(std::int32_t index) override;
    IParamValueQueue* VST3_CALL addParameterData(const ParamID& id, std::int32_t& index) override;
    void add(std::int32_t offset, ParamID id, double value);
    void clear() { used = 0; }
    // The last point given for id; -1 when there is none.
    double last(ParamID id) const;

private:
    const Uid& ownIid() const override { return kParameterChangesIid; }
    std::vector<Queue> queues;
    std::size_t used = 0;
};

class MemoryStream final : public HostObject<IBStream>
{
public:
    // At most `piece` bytes a call, as a host's stream may give or take.
    explicit MemoryStream(std::int32_t piece = 1 << 30) : piece(piece) {}
    tresult VST3_CALL read(void* buffer, std::int32_t numBytes, std::int32_t* numBytesRead) override;
    tresult VST3_CALL write(void* buffer, std::int32_t numBytes, std::int32_t* numBytesWritten) override;
    tresult VST3_CALL seek(std::int64_t pos, std::int32_t mode, std::int64_t* result) override;
    tresult VST3_CALL tell(std::int64_t* pos) override;

    std::vector<std::uint8_t> bytes;
    std::size_t at = 0;
    std::int32_t piece;

private:
    const Uid& ownIid() const override { return kBStreamIid; }
};

class Handler final : public HostObject<IComponentHandler>
{
public:
    struct Call
    {
        char kind; // 'b'egin, 'p'erform, 'e'nd, 'r'estart
        ParamID id;
        double value;
    };
    tresult VST3_CALL beginEdit(ParamID id) override;
    tresult VST3_CALL performEdit(ParamID id, ParamValue value) override;
    tresult VST3_CALL endEdit(ParamID id) override;
    tresult VST3_CALL restartComponent(std::int32_t flags) override;
    std::vector<Call> calls;

private:
    const Uid& ownIid() const override { return kComponentHandlerIid; }
};

// The frame the view is shown in, offering its run loop (Linux hosts do).
class Frame final : public IPlugFrame, public IRunLoop
{
public:
    tresult VST3_CALL queryInterface(const TUID iid, void** obj) override;
    std::uint32_t VST3_CALL addRef() override { return 1; }
    std::uint32_t VST3_CALL release() override { return 1; }
    tresult VST3_CALL resizeView(IPlugView*, ViewRect*) override { return kResultFalse; }
    tresult VST3_CALL registerEventHandler(IEventHandler*, int) override { return kResultOk; }
    tresult VST3_CALL unregisterEventHandler(IEventHandler*) override { return kResultOk; }
    tresult VST3_CALL registerTimer(ITimerHandler* handler, std::uint64_t ms) override;
    tresult VST3_CALL unregisterTimer(ITimerHandler* handler) override;
    void runTimers();

    bool offersRunLoop = true;
    std::map<ITimerHandler*, std::uint64_t> timers;
};

class Module
{
public:
    Module();
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;
    static const char* modulePath();
    IPluginFactory* factory() const { return pluginFactory; }
    const std::string& error() const { return why; }

private:
    void* handle = nullptr;
    IPluginFactory* pluginFactory = nullptr;
    bool entered = false;
    std::string why;
};

class Instance
{
public:
    static constexpr std::int32_t kLongestBlock = 8192;

    // Made, initialised, set up for 44.1 kHz, active and processing.
    Instance();
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    bool ok() const { return component != nullptr && processor != nullptr && controller != nullptr; }

    // One block with the queued events and changes, which it then clears. processInPlace
    // reuses buffers made once and leaves the lists as they are, for counting tests.
    StereoBlock process(std::int32_t frames);
    tresult processInPlace(std::int32_t frames);

    std::string text(ParamID id, double normalized);
    std::vector<std::uint8_t> saveState(std::int32_t piece = 1 << 30);
    bool loadState(const std::vector<std::uint8_t>& bytes, std::int32_t piece = 1 << 30);

    Module module;
    IComponent* component = nullptr;
    IAudioProcessor* processor = nullptr;
    IEditController* controller = nullptr;
    IUnitInfo* units = nullptr;
    Events events;
    Changes changes;
    Changes outputChanges; // what the plug-in sent back in the last block
    Handler handler;

private:
    tresult run(std::int32_t frames, float* left, float* right);
    std::vector<float> left;
    std::vector<float> right;
};

} // namespace vst3test
