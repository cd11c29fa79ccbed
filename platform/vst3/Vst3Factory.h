// The plug-in factory a VST3 module hands out: one class, the plug-in of a Vst3PluginInfo.
// It lives as long as the module, so its references are not counted.
#pragma once

#include "platform/vst3/Vst3Info.h"

class Vst3Factory final : public vst3::IPluginFactory3
{
public:
    explicit Vst3Factory(const Vst3PluginInfo& info) : info(info) {}

    vst3::tresult VST3_CALL queryInterface(const vst3::TUID iid, void** obj) override;
    std::uint32_t VST3_CALL addRef() override { return 1; }
    std::uint32_t VST3_CALL release() override { return 1; }

    vst3::tresult VST3_CALL getFactoryInfo(vst3::PFactoryInfo* out) override;
    std::int32_t VST3_CALL countClasses() override { return 1; }
    vst3::tresult VST3_CALL getClassInfo(std::int32_t index, vst3::PClassInfo* out) override;
    vst3::tresult VST3_CALL createInstance(const char* cid, const char* iid, void** obj) override;
    vst3::tresult VST3_CALL getClassInfo2(std::int32_t index, vst3::PClassInfo2* out) override;
    vst3::tresult VST3_CALL getClassInfoUnicode(std::int32_t index, vst3::PClassInfoW* out) override;
    vst3::tresult VST3_CALL setHostContext(vst3::FUnknown*) override { return vst3::kResultOk; }

private:
    const Vst3PluginInfo& info;
};
