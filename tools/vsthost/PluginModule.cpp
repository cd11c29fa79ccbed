/*
 * Loads a plug-in through the sharedLibrary functions and owns both the library handle and the
 * effect record the plug-in returns. Each stage of load stores its result in the module object at
 * once, so an early return lets the destructor undo what was done so far. The record is closed
 * before the library is unloaded, because its dispatcher is code inside that library.
 */
#include "tools/vsthost/PluginModule.h"

#include <cstdio>

#include "tools/vsthost/SharedLibrary.h"

namespace {

// The cast to unsigned makes a negative value print as its bit pattern: -1 gives 0xffffffff.
std::string hex32(VstInt32 value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(value));
    return text;
}

} // namespace

std::unique_ptr<PluginModule> PluginModule::load(const std::string& path, audioMasterCallback host,
                                                 std::string& error)
{
    std::unique_ptr<PluginModule> module(new PluginModule);
    std::string reason;
    module->handle_ = sharedLibrary::open(path, reason);
    if (module->handle_ == nullptr) {
        error = "cannot load plug-in " + path + ": " + reason;
        return nullptr;
    }
    void* entry = sharedLibrary::symbol(module->handle_, "VSTPluginMain");
    if (entry == nullptr) {
        entry = sharedLibrary::symbol(module->handle_, "main");
    }
    if (entry == nullptr) {
        error = "plug-in " + path + " exports neither VSTPluginMain nor main";
        return nullptr;
    }
    auto call = reinterpret_cast<VstPluginEntryProc>(entry);
    module->effect_ = call(host);
    if (module->effect_ == nullptr) {
        error = "plug-in " + path + " refused to start (its entry returned no plug-in)";
        return nullptr;
    }
    if (module->effect_->magic != kEffectMagic) {
        error = "plug-in " + path + " returned a record with bad magic " + hex32(module->effect_->magic);
        // Cleared so that the destructor's close() skips effClose; the library itself is still
        // unloaded.
        module->effect_ = nullptr; // not a record we may call into
        return nullptr;
    }
    return module;
}

PluginModule::~PluginModule()
{
    close();
    if (handle_ != nullptr) {
        sharedLibrary::close(handle_);
    }
}

// Needs a live record: effect_ is dereferenced unchecked, so do not call it after close().
VstIntPtr PluginModule::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) const
{
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

void PluginModule::close()
{
    // Clearing effect_ afterwards makes a second call, such as the destructor's after an explicit
    // close(), do nothing.
    if (effect_ != nullptr) {
        dispatch(effClose);
        effect_ = nullptr;
    }
}
