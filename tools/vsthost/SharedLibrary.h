// The operating system's side of loading a plug-in module: open a shared library by path,
// look up a symbol, close it. One implementation per system.
#pragma once

#include <string>

namespace sharedLibrary {

// Opens the file at path (a bare file name means the current folder, never a search path).
// On failure answers null and puts the system's reason into reason.
void* open(const std::string& path, std::string& reason);
void* symbol(void* library, const char* name);
void close(void* library);

} // namespace sharedLibrary
