#include "platform/vst3/Vst3Factory.h"

#include <cstdio>
#include <cstring>

#include "platform/vst3/Vst3Plugin.h"
#include "platform/vst3/Vst3Strings.h"

using namespace vst3;

namespace {

constexpr const char* kAudioModuleClass = "Audio Module Class";
// The interface version the declarations follow.
constexpr const char* kSdkVersion = "VST 3.7.7";

template <std::size_t N>
void copy(char (&dest)[N], const char* text)
{
    std::snprintf(dest, N, "%s", text != nullptr ? text : "");
}

} // namespace

tresult VST3_CALL Vst3Factory::queryInterface(const TUID iid, void** obj)
{
    if (obj == nullptr) {
        return kInvalidArgument;
    }
    if (sameUid(iid, kFUnknownIid) || sameUid(iid, kPluginFactoryIid) || sameUid(iid, kPluginFactory2Iid) ||
        sameUid(iid, kPluginFactory3Iid)) {
        *obj = static_cast<IPluginFactory3*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

tresult VST3_CALL Vst3Factory::getFactoryInfo(PFactoryInfo* out)
{
    if (out == nullptr) {
        return kInvalidArgument;
    }
    *out = PFactoryInfo{};
    copy(out->vendor, info.vendor);
    copy(out->url, info.url);
    copy(out->email, info.email);
    out->flags = kFactoryUnicode;
    return kResultOk;
}

tresult VST3_CALL Vst3Factory::getClassInfo(std::int32_t index, PClassInfo* out)
{
    if (index != 0 || out == nullptr) {
        return kInvalidArgument;
    }
    *out = PClassInfo{};
    std::memcpy(out->cid, info.classId.bytes, 16);
    out->cardinality = kManyInstances;
    copy(out->category, kAudioModuleClass);
    copy(out->name, info.name);
    return kResultOk;
}

tresult VST3_CALL Vst3Factory::getClassInfo2(std::int32_t index, PClassInfo2* out)
{
    if (index != 0 || out == nullptr) {
        return kInvalidArgument;
    }
    *out = PClassInfo2{};
    std::memcpy(out->cid, info.classId.bytes, 16);
    out->cardinality = kManyInstances;
    copy(out->category, kAudioModuleClass);
    copy(out->name, info.name);
    out->classFlags = 0; // component and controller are one object, in one process
    copy(out->subCategories, info.subCategories);
    copy(out->vendor, info.vendor);
    copy(out->version, info.version);
    copy(out->sdkVersion, kSdkVersion);
    return kResultOk;
}

tresult VST3_CALL Vst3Factory::getClassInfoUnicode(std::int32_t index, PClassInfoW* out)
{
    if (index != 0 || out == nullptr) {
        return kInvalidArgument;
    }
    *out = PClassInfoW{};
    std::memcpy(out->cid, info.classId.bytes, 16);
    out->cardinality = kManyInstances;
    copy(out->category, kAudioModuleClass);
    toUtf16(info.name, out->name, 64);
    out->classFlags = 0;
    copy(out->subCategories, info.subCategories);
    toUtf16(info.vendor, out->vendor, 64);
    toUtf16(info.version, out->version, 64);
    toUtf16(kSdkVersion, out->sdkVersion, 64);
    return kResultOk;
}

tresult VST3_CALL Vst3Factory::createInstance(const char* cid, const char* iid, void** obj)
{
    if (obj == nullptr) {
        return kInvalidArgument;
    }
    *obj = nullptr;
    if (cid == nullptr || iid == nullptr || std::memcmp(cid, info.classId.bytes, 16) != 0) {
        return kInvalidArgument;
    }
    Vst3Plugin* plugin = Vst3Plugin::create(info);
    if (plugin == nullptr) {
        return kOutOfMemory;
    }
    // The host's reference is the one queryInterface adds; the one made with it goes.
    const tresult found = plugin->queryInterface(reinterpret_cast<const std::uint8_t*>(iid), obj);
    plugin->release();
    return found == kResultOk ? kResultOk : kNoInterface;
}
