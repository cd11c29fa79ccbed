// Exports the plug-in's entry under the symbol `main`, the name hosts look for. A C++
// function cannot be called main with this signature, so the macro defines one under
// another name and gives it the symbol main (an asm label on ELF, the module definition
// file PluginExport.def on Windows).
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

// No exception may reach the host: a factory that throws gives the host no plug-in.
#define TENSORA_PLUGIN_ENTRY(factory)                                                                          \
    TENSORA_ENTRY_DECLARATION;                                                                                 \
    extern "C" AEffect* VSTCALLBACK tensoraPluginEntry(audioMasterCallback host)                               \
    {                                                                                                          \
        try {                                                                                                  \
            return factory(host);                                                                              \
        } catch (...) {                                                                                        \
            return nullptr;                                                                                    \
        }                                                                                                      \
    }
