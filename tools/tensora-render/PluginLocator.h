// Which plug-in tensora-render renders through, looked for in this order: --plugin, the
// TENSORA_PLUGIN environment variable, the module installed beside the tool's own prefix
// (<folder of the executable>/../lib/vst/Tensora.so), and, for the tool in its build folder,
// the module built with it.
#pragma once

#include <string>

struct PluginSearch
{
    std::string option;         // --plugin; empty when not given
    std::string environment;    // TENSORA_PLUGIN; empty when not set
    std::string executable;     // the running tool's own path; empty when unknown
    std::string fromExecutable; // from the executable's folder to the installed module
    std::string built;          // the module of the build tree; empty for an installed tool
};

struct PluginChoice
{
    std::string path;
    std::string source; // "--plugin", "TENSORA_PLUGIN", "installed" or "built"
};

// --plugin and TENSORA_PLUGIN are taken as given (a bare file name means the current
// folder, not the library search path); the other two only when the file is there. When no
// place has one, returns false with a one-line error that names every place looked in.
bool locatePlugin(const PluginSearch& search, PluginChoice& choice, std::string& error);

// The running program's path, from /proc/self/exe; empty when unknown.
std::string executablePath();
