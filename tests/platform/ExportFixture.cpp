// A minimal module exported the way the instrument is. The host's version answer steers
// its factory: 0 refuses, a negative answer makes the factory throw.
#include <stdexcept>

#include "platform/os/ModuleHandle.h"
#include "platform/os/PluginExport.h"
#include "platform/vst/AudioEffectX.h"

namespace {

class FixtureEffect : public AudioEffectX
{
public:
    explicit FixtureEffect(audioMasterCallback host) : AudioEffectX(host, 1, 1) { setUniqueID(fourCharCode("TsFx")); }

    // Lets the test compare the module's idea of its handle with the loader's.
    VstIntPtr vendorSpecific(VstInt32, VstIntPtr, void*, float) override
    {
        return reinterpret_cast<VstIntPtr>(getModuleHandle());
    }
};

AEffect* createFixtureEffect(audioMasterCallback host)
{
    const VstIntPtr version = host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f);
    if (version == 0) {
        return nullptr;
    }
    if (version < 0) {
        throw std::runtime_error("the factory failed");
    }
    return (new FixtureEffect(host))->getAeffect();
}

} // namespace

TENSORA_PLUGIN_ENTRY(createFixtureEffect)
