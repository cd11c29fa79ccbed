// Cost of the instrument's processing call: 512 frames per call, the way a host asks.
// Counters: frame_time (seconds per frame) and realtime_factor (seconds of audio per second
// of processing, at the fixed 44100 Hz).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "plugin/PluginFactory.h"

namespace {

constexpr int kFrames = 512;

VstIntPtr VSTCALLBACK benchHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

class Instrument
{
public:
    Instrument() : effect(createStringSynthEffect(benchHost)), left(kFrames), right(kFrames)
    {
        dispatch(effMainsChanged, 0, 1);
    }
    ~Instrument()
    {
        if (effect != nullptr) {
            dispatch(effClose);
        }
    }
    Instrument(const Instrument&) = delete;
    Instrument& operator=(const Instrument&) = delete;

    bool ok() const { return effect != nullptr; }
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr) const
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, 0.0f);
    }
    void setParameter(VstInt32 index, float value) const { effect->setParameter(effect, index, value); }

    void notesOn(const std::vector<int>& keys, int velocity)
    {
        storage.assign(2 + keys.size(), 0);
        midi.assign(keys.size(), VstMidiEvent{});
        auto* list = reinterpret_cast<VstEvents*>(storage.data());
        list->numEvents = static_cast<VstInt32>(keys.size());
        VstEvent** pointers = list->events; // numEvents entries, not the declared two
        for (std::size_t i = 0; i < keys.size(); ++i) {
            midi[i].type = kVstMidiType;
            midi[i].byteSize = sizeof(VstMidiEvent);
            midi[i].midiData[0] = static_cast<char>(0x90);
            midi[i].midiData[1] = static_cast<char>(keys[i]);
            midi[i].midiData[2] = static_cast<char>(velocity);
            pointers[i] = reinterpret_cast<VstEvent*>(&midi[i]);
        }
        dispatch(effProcessEvents, 0, 0, list);
    }
    void block()
    {
        float* outputs[2] = {left.data(), right.data()};
        effect->processReplacing(effect, nullptr, outputs, kFrames);
        benchmark::DoNotOptimize(left.data());
        benchmark::ClobberMemory();
    }

private:
    AEffect* effect;
    std::vector<float> left;
    std::vector<float> right;
    std::vector<VstIntPtr> storage; // a VstEvents record with its pointer array
    std::vector<VstMidiEvent> midi;
};

void report(benchmark::State& state)
{
    state.counters["frame_time"] = benchmark::Counter(kFrames, benchmark::Counter::kIsIterationInvariantRate |
                                                                   benchmark::Counter::kInvert);
    state.counters["realtime_factor"] =
        benchmark::Counter(kFrames / 44100.0, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ProcessSilence(benchmark::State& state)
{
    Instrument synth;
    if (!synth.ok()) {
        state.SkipWithError("no instrument");
        return;
    }
    for (auto _ : state) {
        synth.block();
    }
    report(state);
}
BENCHMARK(BM_ProcessSilence);

void BM_ProcessFourHeldEightReleasing(benchmark::State& state)
{
    Instrument synth;
    if (!synth.ok()) {
        state.SkipWithError("no instrument");
        return;
    }
    // Twelve keys on four voices: the last four stay held, the first eight are stolen and
    // release for a second (86 blocks); striking them all again every 64 blocks keeps it so.
    const std::vector<int> keys = {48, 50, 52, 53, 55, 57, 59, 60, 62, 64, 65, 67};
    synth.notesOn(keys, 100);
    synth.block(); // the first strike pays for the models' refit
    int blocks = 0;
    for (auto _ : state) {
        if (++blocks == 64) {
            blocks = 0;
            synth.notesOn(keys, 100);
        }
        synth.block();
    }
    report(state);
}
BENCHMARK(BM_ProcessFourHeldEightReleasing);

void BM_ProcessElevenPianoKeysAllHarmonics(benchmark::State& state)
{
    Instrument synth;
    if (!synth.ok()) {
        state.SkipWithError("no instrument");
        return;
    }
    synth.dispatch(effSetProgram, 0, 1);
    synth.setParameter(12, 1.0f); // 999 harmonics asked; the band limit keeps fewer
    synth.setParameter(13, 1.0f); // eleven voices
    synth.notesOn({36, 40, 43, 48, 52, 55, 60, 64, 67, 72, 76}, 100);
    synth.block();
    for (auto _ : state) {
        synth.block();
    }
    report(state);
}
BENCHMARK(BM_ProcessElevenPianoKeysAllHarmonics);

} // namespace
