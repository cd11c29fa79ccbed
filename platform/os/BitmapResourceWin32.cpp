#include "platform/os/BitmapResource.h"
#include "platform/os/ModuleHandle.h"

#include <windows.h>

BitmapResourceBytes findBitmapResource(int id)
{
    // Resource ids are 16-bit: a larger or negative id would be cut to another one, and 0
    // is no id at all.
    if (id <= 0 || id > 0xFFFF) {
        return {};
    }
    HMODULE module = static_cast<HMODULE>(getModuleHandle());
    if (module == nullptr) {
        return {};
    }
    // RT_BITMAP (2), spelled for the wide call whatever UNICODE says.
    HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(2));
    if (info == nullptr) {
        return {};
    }
    HGLOBAL loaded = LoadResource(module, info);
    const DWORD size = SizeofResource(module, info);
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (data == nullptr || size == 0) {
        return {};
    }
    // The module's resources stay mapped while it is loaded; nothing is to be freed.
    return {static_cast<const std::uint8_t*>(data), size};
}
