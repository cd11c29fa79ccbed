// The processing thread's discipline under Windows: loads Tensora.dll as a host does, counts
// the calls its import table makes to the system's allocators and waits
// (tests/windows/ImportCounting.h), and plays on a thread of its own what a host's processing
// thread plays (tests/alloc/ProcessingScript.h). Nothing may be allocated, freed or waited
// for there; the construction, counted as well, shows that the counting sees the module.
//   WineDiscipline <Tensora.dll>
// Exit status: 0 every check passed, 1 a check failed, 2 bad arguments.
#include <windows.h>

#include <cstdio>
#include <string>
#include <thread>

#include "tests/alloc/ProcessingScript.h"
#include "tests/windows/ImportCounting.h"
#include "tools/vsthost/PluginModule.h"
#include "tools/vsthost/SharedLibrary.h"

namespace {

VstIntPtr VSTCALLBACK hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    switch (opcode) {
    case audioMasterVersion:
        return 2400;
    case audioMasterGetSampleRate:
        return 44100;
    case audioMasterGetBlockSize:
        return 512;
    default:
        return 0;
    }
}

template <typename Work>
ImportCounts watchedRun(Work&& work)
{
    resetImportCounts();
    std::thread thread([&work] {
        watchThisThread(true);
        work();
        watchThisThread(false);
    });
    thread.join();
    return importCounts();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: WineDiscipline <Tensora.dll>\n");
        return 2;
    }
    // The module is loaded once for the counting before its entry runs: the loader keeps
    // one copy, which PluginModule then starts.
    std::string reason;
    void* library = sharedLibrary::open(argv[1], reason);
    if (library == nullptr) {
        std::fprintf(stderr, "WineDiscipline: cannot load %s: %s\n", argv[1], reason.c_str());
        return 1;
    }
    const int redirected = countImportsOf(static_cast<HMODULE>(library));
    const std::string names = countedImportNames();
    if (names.find("malloc") == std::string::npos || names.find("free") == std::string::npos) {
        std::fprintf(stderr, "WineDiscipline: %s imports no allocator we could count (%s)\n", argv[1], names.c_str());
        return 1;
    }

    std::unique_ptr<PluginModule> module;
    std::string error;
    const ImportCounts loading =
        watchedRun([&] { module = PluginModule::load(argv[1], hostCallback, error); });
    if (module == nullptr) {
        std::fprintf(stderr, "WineDiscipline: %s\n", error.c_str());
        return 1;
    }
    int failures = 0;
    if (loading.allocations == 0) {
        std::fprintf(stderr, "WineDiscipline: constructing the instrument was seen to allocate nothing: "
                             "the counting does not work\n");
        ++failures;
    }

    AEffect* e = module->effect();
    module->dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
    module->dispatch(effSetBlockSize, 0, 512);
    module->dispatch(effMainsChanged, 0, 1);
    processingScript::Script script; // made here, on the host's own thread
    const ImportCounts playing = watchedRun([&] { script.play(e); });
    if (playing.allocations != 0 || playing.frees != 0 || playing.waits != 0) {
        std::fprintf(stderr, "WineDiscipline: the processing thread made %ld allocations, %ld frees, %ld waits\n",
                     playing.allocations, playing.frees, playing.waits);
        ++failures;
    }
    module.reset();
    sharedLibrary::close(library);
    std::printf("WineDiscipline: %d import slots counted (%s); construction %ld allocations, processing thread "
                "%ld allocations, %ld frees, %ld waits\n",
                redirected, names.c_str(), loading.allocations, playing.allocations, playing.frees, playing.waits);
    return failures == 0 ? 0 : 1;
}
