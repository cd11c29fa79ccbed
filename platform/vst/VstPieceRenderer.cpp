/*
 * Passes the frames from .. to to the plug-in's processReplacing in one or more calls, each with
 * channel pointers moved on by what is done. allocate() must have succeeded before render() meets
 * a null channel, whose output goes to the scratch block instead.
 */
#include "platform/vst/VstPieceRenderer.h"

#include <limits>
#include <new>

namespace {

constexpr std::uint32_t kLongestCall = static_cast<std::uint32_t>(std::numeric_limits<VstInt32>::max());

} // namespace

bool VstPieceRenderer::allocate()
{
    scratch.reset(new (std::nothrow) float[kMaxChannels * kScratchFrames]());
    return static_cast<bool>(scratch);
}

void VstPieceRenderer::render(AEffect* effect, float* const* outputs, std::uint32_t from, std::uint32_t to)
{
    const VstInt32 channels =
        effect->numOutputs > 0 ? (effect->numOutputs < kMaxChannels ? effect->numOutputs : kMaxChannels) : 0;
    bool scratchUsed = false;
    for (VstInt32 c = 0; c < channels; ++c) {
        scratchUsed = scratchUsed || outputs[c] == nullptr;
    }
    // Frames 0 to 2500 go out as 1024, 1024 and 452 when a channel is null, otherwise as one call.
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
