// A small LV2 host on lilv for the tests: finds Tensora by its URI among the bundles of
// LV2_PATH (the build's), instantiates it with a URID map, owns every port buffer, and runs
// blocks as a host's processing thread does.
#pragma once

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/TestHost.h"

constexpr const char* kTensoraUri = "urn:veldrake:tensora";

enum TensoraPort : std::uint32_t
{
    kPortProgram = 9,
    kPortExcitationType = 10,
    kPortMidiIn = 16,
    kPortOut1 = 17,
    kPortOut2 = 18,
    kPortFirstBound = 19, // lower bounds of the five ranges, then their upper bounds
    kPortCount = 29,
};

class UridMap
{
public:
    LV2_URID map(const char* uri);
    const char* unmap(LV2_URID urid) const;
    const LV2_Feature* feature() { return &mapFeature; }
    LV2_URID_Map* handle() { return &mapData; }
    LV2_URID_Unmap* unmapHandle() { return &unmapData; }

private:
    static LV2_URID callback(LV2_URID_Map_Handle handle, const char* uri);
    static const char* unmapCallback(LV2_URID_Unmap_Handle handle, LV2_URID urid);
    std::vector<std::string> uris;
    LV2_URID_Map mapData{this, &UridMap::callback};
    LV2_URID_Unmap unmapData{this, &UridMap::unmapCallback};
    LV2_Feature mapFeature{LV2_URID__map, &mapData};
};

// The lilv world with every bundle of LV2_PATH loaded, shared by all tests.
class Lv2World
{
public:
    static Lv2World& get();
    LilvWorld* world() const { return world_; }
    const LilvPlugin* tensora() const { return tensora_; }
    // A URI node owned by the world wrapper (freed with it).
    const LilvNode* uri(const char* text);
    UridMap& urids() { return map; }

private:
    Lv2World();
    LilvWorld* world_ = nullptr;
    const LilvPlugin* tensora_ = nullptr;
    std::vector<std::unique_ptr<LilvNode, void (*)(LilvNode*)>> nodes;
    UridMap map;
};

// An atom sequence in a buffer of the host's, written event by event.
class SequenceBuffer
{
public:
    explicit SequenceBuffer(std::size_t capacityBytes = 65536);
    void clear(LV2_URID sequenceType, LV2_URID unit = 0);
    // One event of any type; false when it does not fit.
    bool add(std::int64_t frames, LV2_URID type, const void* body, std::uint32_t size);
    bool addMidi(std::int64_t frames, std::initializer_list<std::uint8_t> bytes);
    LV2_Atom_Sequence* sequence() { return reinterpret_cast<LV2_Atom_Sequence*>(storage.data()); }
    std::size_t capacity() const { return storage.size() * sizeof(std::uint64_t); }

private:
    std::vector<std::uint64_t> storage; // 8-byte aligned, as atoms are
};

// One instance of the plug-in, every port connected to a buffer of this host's, activated.
class Lv2Instance
{
public:
    // Without the URID map the plug-in must refuse to start: ok() is then false.
    explicit Lv2Instance(double sampleRate = 44100.0, bool withUridMap = true);
    ~Lv2Instance();
    Lv2Instance(const Lv2Instance&) = delete;
    Lv2Instance& operator=(const Lv2Instance&) = delete;

    bool ok() const { return instance != nullptr; }
    LilvInstance* handle() const { return instance; }
    float& control(std::uint32_t port) { return controls[port]; }
    SequenceBuffer& midi() { return events; }
    // A MIDI message at a frame of the next block.
    void midiAt(std::uint32_t frame, std::initializer_list<std::uint8_t> bytes);
    // Writes every port value of the preset, as a host's preset menu does.
    void applyPreset(const char* presetUri);

    // Connects a port to nothing (or back to its buffer).
    void disconnect(std::uint32_t port);
    void reconnect(std::uint32_t port);

    void activate();
    void deactivate();
    // One block; the output buffers are pre-filled with fill. The MIDI buffer is emptied
    // afterwards, as a host refills it for every block.
    StereoBlock run(std::uint32_t frames, float fill = 0.0f);
    // One block into the buffers of the last run(), which must have been at least as long;
    // makes no copy, so that nothing but the plug-in allocates in it.
    void runInPlace(std::uint32_t frames);

private:
    LilvInstance* instance = nullptr;
    bool active = false;
    float controls[kPortCount] = {};
    SequenceBuffer events;
    bool connected[kPortCount] = {};
    StereoBlock outputs;
};
