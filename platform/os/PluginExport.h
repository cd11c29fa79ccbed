// Exports the plug-in's entry under the symbol `main`, the name hosts look for (on 64-bit
// Windows under `VSTPluginMain` as well). A C++ function cannot be called main with this
// signature, so the macro defines one under another name and gives it the symbol main (an
// asm label on ELF, the module definition files PluginExport.def and PluginExport64.def on
// Windows).
//
// Usage, in exactly one source file of the module:
//
//     #include "platform/os/PluginExport.h"
//     AEffect* createMyEffect(audioMasterCallback host); // answers the record or null
//     TENSORA_PLUGIN_ENTRY(createMyEffect)
//
// and in CMake: tensora_plugin_module(<target>), which keeps every other symbol private
// and, on Windows, adds the definition file.
#pragma once

#include "platform/vst/VstAbi.h"

#if defined(_WIN32)
#define TENSORA_ENTRY_DECLARATION extern "C" AEffect* VSTCALLBACK tensoraPluginEntry(audioMasterCallback host)
#else
#define TENSORA_ENTRY_DECLARATION                                                                              \
    extern "C" __attribute__((visibility("default"))) AEffect* tensoraPluginEntry(audioMasterCallback host)    \
        __asm__("main")
#endif

// The 32-bit build does its arithmetic in SSE2 registers (so that it rounds as the 64-bit one
// does): on a processor without SSE2 the plug-in declines to load instead of crashing.
#if defined(__i386__) && defined(__SSE2__)
#define TENSORA_PROCESSOR_SUPPORTED() (__builtin_cpu_init(), __builtin_cpu_supports("sse2"))
#else
#define TENSORA_PROCESSOR_SUPPORTED() true
#endif

// No exception may reach the host: a factory that throws gives the host no plug-in.
#define TENSORA_PLUGIN_ENTRY(factory)                                                                          \
    TENSORA_ENTRY_DECLARATION;                                                                                 \
    extern "C" AEffect* VSTCALLBACK tensoraPluginEntry(audioMasterCallback host)                               \
    {                                                                                                          \
        if (!TENSORA_PROCESSOR_SUPPORTED()) {                                                                  \
            return nullptr;                                                                                    \
        }                                                                                                      \
        try {                                                                                                  \
            return factory(host);                                                                              \
        } catch (...) {                                                                                        \
            return nullptr;                                                                                    \
        }                                                                                                      \
    }
