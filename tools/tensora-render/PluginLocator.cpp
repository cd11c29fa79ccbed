#include "tools/tensora-render/PluginLocator.h"

#include <unistd.h>

#include <climits>
#include <filesystem>

namespace {

// dlopen searches the library path for a name without a slash; a user means a file here.
std::string asFilePath(const std::string& path)
{
    return path.find('/') == std::string::npos ? "./" + path : path;
}

bool readable(const std::string& path)
{
    return !path.empty() && access(path.c_str(), R_OK) == 0;
}

} // namespace

bool locatePlugin(const PluginSearch& search, PluginChoice& choice, std::string& error)
{
    if (!search.option.empty()) {
        choice = {asFilePath(search.option), "--plugin"};
        return true;
    }
    if (!search.environment.empty()) {
        choice = {asFilePath(search.environment), "TENSORA_PLUGIN"};
        return true;
    }
    std::string looked = "TENSORA_PLUGIN is not set";
    if (!search.executable.empty()) {
        const std::filesystem::path folder = std::filesystem::path(search.executable).parent_path();
        const std::string installed = (folder / search.fromExecutable).lexically_normal().string();
        if (readable(installed)) {
            choice = {installed, "installed"};
            return true;
        }
        looked += ", there is no " + installed;
    } else {
        looked += ", the tool's own folder is unknown";
    }
    if (!search.built.empty()) {
        if (readable(search.built)) {
            choice = {search.built, "built"};
            return true;
        }
        looked += ", there is no " + search.built;
    }
    error = "no plug-in found (" + looked + "); name one with --plugin PATH";
    return false;
}

std::string executablePath()
{
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    return length > 0 ? std::string(self, static_cast<std::size_t>(length)) : std::string();
}
