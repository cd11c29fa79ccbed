#include "tools/tensora-render/HostCallback.h"

#include <cstring>

namespace {

constexpr VstIntPtr kHostVstVersion = 2400;

bool hostCanDo(const char* text)
{
    static const char* const kAnswers[] = {"sendVstEvents", "sendVstMidiEvent"};
    for (const char* answer : kAnswers) {
        if (std::strcmp(text, answer) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

HostSettings& hostSettings()
{
    static HostSettings settings;
    return settings;
}

VstIntPtr VSTCALLBACK hostCallback(AEffect* /*effect*/, VstInt32 opcode, VstInt32 /*index*/, VstIntPtr /*value*/,
                                   void* ptr, float /*opt*/)
{
    switch (opcode) {
    case audioMasterVersion:
        return kHostVstVersion;
    case audioMasterGetSampleRate:
        return static_cast<VstIntPtr>(hostSettings().sampleRate);
    case audioMasterGetBlockSize:
        return hostSettings().blockSize;
    case audioMasterCanDo:
        return ptr != nullptr && hostCanDo(static_cast<const char*>(ptr)) ? 1 : 0;
    default:
        // No time info, no automation recording, no window: "don't know" for the rest.
        return 0;
    }
}
