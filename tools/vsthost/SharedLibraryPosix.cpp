#include "tools/vsthost/SharedLibrary.h"

#include <dlfcn.h>

namespace sharedLibrary {

void* open(const std::string& path, std::string& reason)
{
    // A path without a slash would be searched for on the library path; a host means the file.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* text = dlerror();
        reason = text ? text : "unknown error";
        // The loader's text starts with the file name, which the caller's message already gives.
        if (reason.rfind(file + ": ", 0) == 0) {
            reason.erase(0, file.size() + 2);
        }
    }
    return library;
}

void* symbol(void* library, const char* name)
{
    return dlsym(library, name);
}

void close(void* library)
{
    dlclose(library);
}

} // namespace sharedLibrary
