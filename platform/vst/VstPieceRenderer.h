// Renders a stretch of a host's block through a VST 2.x plug-in's processReplacing, as a VST
// 2.x host does: one call for the stretch, into the host's channel buffers from the stretch's
// first frame. A channel the host gave no buffer for is written into scratch room, and only
// then does the stretch go out in shorter calls. Audio thread: nothing here allocates after
// allocate().
#pragma once

#include <cstdint>
#include <memory>

#include "platform/vst/VstAbi.h"

class VstPieceRenderer
{
public:
    // The output channels one processReplacing call is handed at most.
    static constexpr VstInt32 kMaxChannels = 8;

    // The scratch room; false when out of memory.
    bool allocate();

    // Frames from .. to of the block whose channels start at outputs[0 .. kMaxChannels - 1]
    // (null where the host gave none).
    void render(AEffect* effect, float* const* outputs, std::uint32_t from, std::uint32_t to);

private:
    static constexpr std::uint32_t kScratchFrames = 1024;
    std::unique_ptr<float[]> scratch;
};
