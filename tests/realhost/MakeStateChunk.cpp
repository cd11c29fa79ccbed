// Writes the bank chunk of a Tensora whose borders page was used: the lower end of Young's
// modulus halved, the upper end of the cross-section area halved, and values set in the
// changed ranges, so that only a host that keeps the chunk gets this sound back.
//   tensora_make_state_chunk path/to/Tensora.so chunk.bin
#include <cstdio>
#include <string>

#include "platform/vst/VstAbi.h"
#include "tools/vsthost/PluginModule.h"

namespace {

VstIntPtr VSTCALLBACK host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s Tensora.so chunk.bin\n", argv[0]);
        return 2;
    }
    std::string error;
    std::unique_ptr<PluginModule> plugin = PluginModule::load(argv[1], host, error);
    if (!plugin) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    AEffect* effect = plugin->effect();
    effect->setParameter(effect, 302, 0.0f); // lower bound of Young's modulus halved
    effect->setParameter(effect, 316, 0.0f); // upper bound of the cross-section area halved
    effect->setParameter(effect, 0, 0.25f);
    effect->setParameter(effect, 2, 0.6f);
    void* data = nullptr;
    const VstIntPtr size = plugin->dispatch(effGetChunk, 0, 0, &data);
    std::FILE* out = std::fopen(argv[2], "wb");
    if (size <= 0 || data == nullptr || out == nullptr ||
        std::fwrite(data, 1, static_cast<std::size_t>(size), out) != static_cast<std::size_t>(size) ||
        std::fclose(out) != 0) {
        std::fprintf(stderr, "no chunk written to %s\n", argv[2]);
        return 1;
    }
    return 0;
}
