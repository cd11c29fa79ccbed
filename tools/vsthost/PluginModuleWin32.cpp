/*
 * Implements PluginModule directly on the Windows loader, with the same stages as a host: load the
 * DLL, find the entry, call it, check the record. It defines the same members as PluginModule.cpp,
 * so a program can link only one of the two. Handle and record are stored as soon as they are
 * known, and the destructor releases whatever a failed load had reached.
 */
#include "tools/vsthost/PluginModule.h"

#include <windows.h>

#include <cstdio>

namespace {

std::string hex32(VstInt32 value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(value));
    return text;
}

// Gives the system's message for a Windows error code, without the line break and full stop it
// usually ends in, so it fits a one-line reason. If FormatMessageA finds no text, length is 0 and
// code 126 becomes "error 126".
std::string errorText(DWORD code)
{
    char text[512] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                        text, sizeof text, nullptr);
    std::string reason(text, length);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ' ||
                               reason.back() == '.')) {
        reason.pop_back();
    }
    if (reason.empty()) {
        reason = "error " + std::to_string(code);
    }
    return reason;
}

} // namespace

std::unique_ptr<PluginModule> PluginModule::load(const std::string& path, audioMasterCallback host,
                                                 std::string& error)
{
    std::unique_ptr<PluginModule> module(new PluginModule);
    // A bare file name would be searched for on the system's DLL path; a host means the file.
    const std::string file = path.find_first_of("/\\") == std::string::npos ? ".\\" + path : path;
    // A file that cannot be loaded is reported here, never in a dialog box.
    const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE handle = LoadLibraryA(file.c_str());
    // Read before SetErrorMode is called again, since a later system call may overwrite the
    // thread's last error.
    const DWORD loadError = GetLastError();
    // The error mode belongs to the whole process, so it is put back whether or not the load
    // succeeded.
    SetErrorMode(oldMode);
    if (handle == nullptr) {
        error = "cannot load plug-in " + path + ": " + errorText(loadError);
        return nullptr;
    }
    module->handle_ = handle;
    FARPROC entry = GetProcAddress(handle, "VSTPluginMain");
    if (entry == nullptr) {
        entry = GetProcAddress(handle, "main");
    }
    if (entry == nullptr) {
        error = "plug-in " + path + " exports neither VSTPluginMain nor main";
        return nullptr;
    }
    auto call = reinterpret_cast<VstPluginEntryProc>(reinterpret_cast<void*>(entry));
    module->effect_ = call(host);
    if (module->effect_ == nullptr) {
        error = "plug-in " + path + " refused to start (its entry returned no plug-in)";
        return nullptr;
    }
    if (module->effect_->magic != kEffectMagic) {
        error = "plug-in " + path + " returned a record with bad magic " + hex32(module->effect_->magic);
        // With effect_ null, close() sends nothing through the unrecognised record, while the
        // destructor still frees the DLL.
        module->effect_ = nullptr; // not a record we may call into
        return nullptr;
    }
    return module;
}

PluginModule::~PluginModule()
{
    // Must come before FreeLibrary: effClose runs code that lives in the DLL.
    close();
    if (handle_ != nullptr) {
        FreeLibrary(static_cast<HMODULE>(handle_));
    }
}

VstIntPtr PluginModule::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) const
{
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

void PluginModule::close()
{
    // Null after a failed load or an earlier close(), so effClose goes out at most once.
    if (effect_ != nullptr) {
        dispatch(effClose);
        effect_ = nullptr;
    }
}
