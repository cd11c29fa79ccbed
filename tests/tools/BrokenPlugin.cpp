// Plug-in modules that fail the way real broken ones do, one per build definition:
// ENTRY_RETURNS_NULL, BAD_MAGIC, or NO_ENTRY (exports no entry at all).
#include "platform/vst/VstAbi.h"

#if defined(ENTRY_RETURNS_NULL)
extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback)
{
    return nullptr;
}
#elif defined(BAD_MAGIC)
static AEffect record{};

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback)
{
    record.magic = fourCharCode("VstQ");
    return &record;
}
#elif defined(NO_ENTRY)
static AEffect record{};

extern "C" __attribute__((visibility("default"))) AEffect* createPlugin(audioMasterCallback)
{
    record.magic = kEffectMagic;
    return &record;
}
#else
#error "choose the kind of broken plug-in"
#endif
