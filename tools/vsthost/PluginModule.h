// Loads a VST 2.x plug-in module the way a host does: open the shared object, find its
// entry (VSTPluginMain, else main), call it with the host callback and check the record.
// Shared by tensora-render and the host-level tests.
#pragma once

#include <memory>
#include <string>

#include "platform/vst/VstAbi.h"

class PluginModule
{
public:
    // On failure returns null and puts a one-line reason into error.
    static std::unique_ptr<PluginModule> load(const std::string& path, audioMasterCallback host,
                                              std::string& error);
    ~PluginModule(); // closes the plug-in (effClose) if still open, then unloads the module
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    AEffect* effect() const { return effect_; }
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0.0f) const;
    // Sends effClose once; the record must not be used afterwards.
    void close();

private:
    PluginModule() = default;
    void* handle_ = nullptr;
    AEffect* effect_ = nullptr;
};
