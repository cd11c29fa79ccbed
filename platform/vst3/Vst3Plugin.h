// A VST3 plug-in over a VST 2.x plug-in: one object that is the component, its audio
// processor, its edit controller and its unit information (hosts find the controller on the
// component itself). Every VST3 call becomes the calls a VST 2.x host makes, all through the
// plug-in's AEffect record, so both formats render the same samples for the same blocks:
//
//   setupProcessing, setActive   effSetSampleRate, effSetBlockSize, effMainsChanged on / off;
//   process                      the block's notes as VstMidiEvents at their sample offsets
//                                (effProcessEvents), then processReplacing; a parameter
//                                change inside the block ends the piece before it, so it acts
//                                at its own frame, as a VST 2.x host's setParameter between
//                                two blocks;
//   parameters                   getParameter / setParameter, a choice reached by pressing its
//                                trigger, the program (the program list's parameter) through
//                                effSetProgram;
//   getState / setState          the VST 2.x bank chunk (effGetChunk / effSetChunk);
//   createView                   the plug-in's editor in the host's window (Vst3View.h).
//
// process runs on the host's audio thread and never allocates, locks or makes a system call;
// everything else comes from its user-interface thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/vst3/Vst3Info.h"

class Vst3View;

// The component's and the controller's getState and setState share their signature: these
// keep them apart. The component's state is the chunk; the controller keeps none of its own.
class Vst3ComponentState : public vst3::IComponent
{
public:
    vst3::tresult VST3_CALL setState(vst3::IBStream* state) final { return loadChunk(state); }
    vst3::tresult VST3_CALL getState(vst3::IBStream* state) final { return saveChunk(state); }

protected:
    virtual vst3::tresult loadChunk(vst3::IBStream* state) = 0;
    virtual vst3::tresult saveChunk(vst3::IBStream* state) = 0;
};

class Vst3ControllerState : public vst3::IEditController
{
public:
    vst3::tresult VST3_CALL setState(vst3::IBStream*) final { return vst3::kResultOk; }
    vst3::tresult VST3_CALL getState(vst3::IBStream*) final { return vst3::kResultOk; }
};

class Vst3Plugin final : public Vst3ComponentState,
                         public vst3::IAudioProcessor,
                         public Vst3ControllerState,
                         public vst3::IUnitInfo
{
public:
    // With one reference, for the host; null when the VST 2.x plug-in cannot be made.
    static Vst3Plugin* create(const Vst3PluginInfo& info);

    // FUnknown (each base's table ends up here)
    vst3::tresult VST3_CALL queryInterface(const vst3::TUID iid, void** obj) override;
    std::uint32_t VST3_CALL addRef() override;
    std::uint32_t VST3_CALL release() override;

    // IPluginBase
    vst3::tresult VST3_CALL initialize(vst3::FUnknown* context) override;
    vst3::tresult VST3_CALL terminate() override;

    // IComponent
    vst3::tresult VST3_CALL getControllerClassId(vst3::TUID classId) override;
    vst3::tresult VST3_CALL setIoMode(std::int32_t mode) override;
    std::int32_t VST3_CALL getBusCount(std::int32_t type, std::int32_t dir) override;
    vst3::tresult VST3_CALL getBusInfo(std::int32_t type, std::int32_t dir, std::int32_t index,
                                       vst3::BusInfo& bus) override;
    vst3::tresult VST3_CALL getRoutingInfo(vst3::RoutingInfo& in, vst3::RoutingInfo& out) override;
    vst3::tresult VST3_CALL activateBus(std::int32_t type, std::int32_t dir, std::int32_t index,
                                        vst3::TBool state) override;
    vst3::tresult VST3_CALL setActive(vst3::TBool state) override;

    // IAudioProcessor
    vst3::tresult VST3_CALL setBusArrangements(vst3::SpeakerArrangement* inputs, std::int32_t numIns,
                                               vst3::SpeakerArrangement* outputs, std::int32_t numOuts) override;
    vst3::tresult VST3_CALL getBusArrangement(std::int32_t dir, std::int32_t index,
                                              vst3::SpeakerArrangement& arr) override;
    vst3::tresult VST3_CALL canProcessSampleSize(std::int32_t symbolicSampleSize) override;
    std::uint32_t VST3_CALL getLatencySamples() override;
    vst3::tresult VST3_CALL setupProcessing(vst3::ProcessSetup& setup) override;
    vst3::tresult VST3_CALL setProcessing(vst3::TBool state) override;
    vst3::tresult VST3_CALL process(vst3::ProcessData& data) override;
    std::uint32_t VST3_CALL getTailSamples() override;

    // IEditController
    vst3::tresult VST3_CALL setComponentState(vst3::IBStream* state) override;
    std::int32_t VST3_CALL getParameterCount() override;
    vst3::tresult VST3_CALL getParameterInfo(std::int32_t paramIndex, vst3::ParameterInfo& info) override;
    vst3::tresult VST3_CALL getParamStringByValue(vst3::ParamID id, vst3::ParamValue valueNormalized,
                                                  vst3::String128 string) override;
    vst3::tresult VST3_CALL getParamValueByString(vst3::ParamID id, vst3::TChar* string,
                                                  vst3::ParamValue& valueNormalized) override;
    vst3::ParamValue VST3_CALL normalizedParamToPlain(vst3::ParamID id, vst3::ParamValue valueNormalized) override;
    vst3::ParamValue VST3_CALL plainParamToNormalized(vst3::ParamID id, vst3::ParamValue plainValue) override;
    vst3::ParamValue VST3_CALL getParamNormalized(vst3::ParamID id) override;
    vst3::tresult VST3_CALL setParamNormalized(vst3::ParamID id, vst3::ParamValue value) override;
    vst3::tresult VST3_CALL setComponentHandler(vst3::IComponentHandler* handler) override;
    vst3::IPlugView* VST3_CALL createView(const char* name) override;

    // IUnitInfo: one unit, with the program list.
    std::int32_t VST3_CALL getUnitCount() override;
    vst3::tresult VST3_CALL getUnitInfo(std::int32_t unitIndex, vst3::UnitInfo& info) override;
    std::int32_t VST3_CALL getProgramListCount() override;
    vst3::tresult VST3_CALL getProgramListInfo(std::int32_t listIndex, vst3::ProgramListInfo& info) override;
    vst3::tresult VST3_CALL getProgramName(std::int32_t listId, std::int32_t programIndex,
                                           vst3::String128 name) override;
    vst3::tresult VST3_CALL getProgramInfo(std::int32_t listId, std::int32_t programIndex, const char* attributeId,
                                           vst3::String128 attributeValue) override;
    vst3::tresult VST3_CALL hasProgramPitchNames(std::int32_t listId, std::int32_t programIndex) override;
    vst3::tresult VST3_CALL getProgramPitchName(std::int32_t listId, std::int32_t programIndex,
                                                std::int16_t midiPitch, vst3::String128 name) override;
    std::int32_t VST3_CALL getSelectedUnit() override;
    vst3::tresult VST3_CALL selectUnit(std::int32_t unitId) override;
    vst3::tresult VST3_CALL getUnitByBus(std::int32_t type, std::int32_t dir, std::int32_t busIndex,
                                         std::int32_t channel, std::int32_t& unitId) override;
    vst3::tresult VST3_CALL setUnitProgramData(std::int32_t listOrUnitId, std::int32_t programIndex,
                                               vst3::IBStream* data) override;

    // For the view (user-interface thread).
    AEffect* vstEffect() const { return effect; }
    void viewClosed(Vst3View* view);
    // When the plug-in's values moved by themselves (a range stepped in the window, a program
    // switched in process), tells the host to read them again.
    void noticeMovedValues();

    static constexpr std::int32_t kProgramListId = 1;

protected:
    vst3::tresult loadChunk(vst3::IBStream* state) override;
    vst3::tresult saveChunk(vst3::IBStream* state) override;

private:
    explicit Vst3Plugin(const Vst3PluginInfo& info) : info(info) {}
    ~Vst3Plugin();
    bool start();

    const Vst3ParamBinding* binding(vst3::ParamID id) const;
    double currentPlain(const Vst3ParamBinding& param) const;
    double currentNormalized(const Vst3ParamBinding& param) const;
    std::int32_t steps(const Vst3ParamBinding& param) const;
    void applyNormalized(const Vst3ParamBinding& param, double value);

    void queueNote(const vst3::Event& event, std::uint32_t deltaFrames);
    void flushEvents();
    void flushBefore(std::uint32_t end);
    void tellSwitchedValues(vst3::IParameterChanges* out);
    void render(float* const* outputs, std::uint32_t from, std::uint32_t to);

    static VstIntPtr VSTCALLBACK hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                              void* ptr, float opt);
    void automated(VstInt32 index, VstInt32 opcode, float value);

    const Vst3PluginInfo& info;
    std::atomic<std::uint32_t> references{1};
    AEffect* effect = nullptr;
    bool active = false;
    float sampleRate = 44100.0f;
    VstInt32 blockSize = 0;
    vst3::IComponentHandler* handler = nullptr;
    Vst3View* view = nullptr;

    static constexpr VstInt32 kEventCapacity = 512;
    std::unique_ptr<VstEventsWithRoom<kEventCapacity>> eventList;
    std::unique_ptr<VstMidiEvent[]> midiEvents;
    // The parameter changes of one block, in time order.
    struct Point
    {
        std::int32_t offset;
        vst3::ParamID id;
        double value;
    };
    static constexpr std::int32_t kPointCapacity = 2048;
    std::unique_ptr<Point[]> points;
    static constexpr std::uint32_t kScratchFrames = 1024;
    std::unique_ptr<float[]> scratch;
    std::unique_ptr<std::atomic<double>[]> reported; // per parameter, what the host last knew
    std::unique_ptr<double[]> defaults;              // per parameter, what a fresh plug-in holds
};
