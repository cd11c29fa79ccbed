#include "tools/vsthost/SharedLibrary.h"

#include <windows.h>

namespace {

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

namespace sharedLibrary {

void* open(const std::string& path, std::string& reason)
{
    // A bare file name would be searched for on the system's DLL path; a host means the file.
    const std::string file = path.find_first_of("/\\") == std::string::npos ? ".\\" + path : path;
    // A file that cannot be loaded is reported here, never in a dialog box.
    const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE library = LoadLibraryA(file.c_str());
    const DWORD loadError = GetLastError();
    SetErrorMode(oldMode);
    if (library == nullptr) {
        reason = errorText(loadError);
    }
    return reinterpret_cast<void*>(library);
}

void* symbol(void* library, const char* name)
{
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void close(void* library)
{
    FreeLibrary(static_cast<HMODULE>(library));
}

} // namespace sharedLibrary
