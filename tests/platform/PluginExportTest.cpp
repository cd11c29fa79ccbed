// The exported entry as a host sees it: one symbol, `main`, and nothing else of ours.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>
#include <string>

#include "tools/vsthost/PluginModule.h"

namespace {

// Loads the fixture module through PluginModule and inspects it with dlopen, dlsym and dladdr. The
// callback answers version requests with hostVersion, which steers the fixture's factory. A test
// therefore sets hostVersion before it calls load, and cannot rely on the value an earlier test
// left.
VstIntPtr hostVersion = 2400;

VstIntPtr VSTCALLBACK host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? hostVersion : 0;
}

std::unique_ptr<PluginModule> load(std::string& error)
{
    return PluginModule::load(EXPORT_FIXTURE_PATH, host, error);
}

TEST(PluginExport, OnlyMainIsExported)
{
    hostVersion = 2400;
    std::string error;
    auto module = load(error);
    ASSERT_NE(module, nullptr) << error;
    EXPECT_EQ(module->effect()->uniqueID, fourCharCode("TsFx"));

    // RTLD_NOLOAD hands back the copy that load already brought in and fails if there is none, so
    // module must still be alive here.
    void* handle = dlopen(EXPORT_FIXTURE_PATH, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    EXPECT_NE(dlsym(handle, "main"), nullptr);
    for (const char* hidden : {"VSTPluginMain", "tensoraPluginEntry", "_ZN11AudioEffect10dispatcherEiilPvf",
                               "_ZTV11AudioEffect", "_Z15getModuleHandlev"}) {
        EXPECT_EQ(dlsym(handle, hidden), nullptr) << hidden;
    }
    dlclose(handle);
}

TEST(PluginExport, ModuleHandleIsTheModulesLoadAddress)
{
    hostVersion = 2400;
    std::string error;
    auto module = load(error);
    ASSERT_NE(module, nullptr) << error;

    void* handle = dlopen(EXPORT_FIXTURE_PATH, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    Dl_info info{};
    ASSERT_NE(dladdr(dlsym(handle, "main"), &info), 0);
    dlclose(handle);
    EXPECT_EQ(reinterpret_cast<void*>(module->dispatch(effVendorSpecific)), info.dli_fbase);
}

TEST(PluginExport, RefusalAndFailureGiveTheHostNoPlugin)
{
    // With 0 the fixture's factory returns null and with -1 it throws; both must reach the loader
    // as the same missing plug-in, so the exception may not leave the module.
    for (VstIntPtr version : {VstIntPtr{0}, VstIntPtr{-1}}) {
        hostVersion = version;
        std::string error;
        EXPECT_EQ(load(error), nullptr) << version;
        EXPECT_NE(error.find("returned no plug-in"), std::string::npos) << error;
    }
}

} // namespace
