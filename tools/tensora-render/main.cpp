// tensora-render: renders a MIDI file, or the built-in demo, through a VST 2.x instrument.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <string>

#include "tools/tensora-render/DemoPhrase.h"
#include "tools/tensora-render/HostCallback.h"
#include "tools/tensora-render/MidiFile.h"
#include "tools/tensora-render/Options.h"
#include "tools/tensora-render/ProgressBar.h"
#include "tools/tensora-render/Renderer.h"
#include "tools/tensora-render/Timeline.h"
#include "tools/tensora-render/WavWriter.h"
#include "tools/vsthost/PluginModule.h"

namespace {

volatile std::sig_atomic_t interrupted = 0;

void onSignal(int)
{
    interrupted = 1;
}

void catchSignals()
{
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

// The plug-in built with this tool, else a Tensora.so beside the executable.
std::string defaultPlugin()
{
#ifdef TENSORA_BUILT_PLUGIN
    const std::string built = TENSORA_BUILT_PLUGIN;
    if (!built.empty() && access(built.c_str(), R_OK) == 0) {
        return built;
    }
#endif
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        return "Tensora.so";
    }
    std::string folder(self, static_cast<std::size_t>(length));
    folder.erase(folder.rfind('/') + 1);
    return folder + "Tensora.so";
}

std::string decibels(double level)
{
    if (level <= 0.0) {
        return "-inf dBFS";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f dBFS", 20.0 * std::log10(level));
    return text;
}

const char* formatName(WavFormat format)
{
    switch (format) {
    case WavFormat::PCM16:
        return "16-bit";
    case WavFormat::PCM24:
        return "24-bit";
    case WavFormat::FLOAT:
        break;
    }
    return "32-bit float";
}

int fail(const std::string& message, int code = 1)
{
    std::fprintf(stderr, "tensora-render: %s\n", message.c_str());
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    std::string error;
    if (!parseOptions(argc, argv, options, error)) {
        return fail(error, 2);
    }
    if (options.help) {
        std::fputs(usageText(), stdout);
        return 0;
    }

    Timeline timeline;
    if (options.input.empty()) {
        timeline = demoPhrase(options.sampleRate);
    } else {
        MidiFile file;
        if (!loadMidiFile(options.input, file, error)) {
            return fail(error);
        }
        timeline = timelineFromMidiFile(file, options.sampleRate);
    }

    // A damaged delta time can put an event days away; that is not a song to render.
    constexpr double kLongestHours = 6.0;
    const double hours = static_cast<double>(timeline.endFrame) / options.sampleRate / 3600.0;
    if (hours > kLongestHours) {
        char text[128];
        std::snprintf(text, sizeof text, "%s: its last event is %.1f hours in; at most %.0f hours are rendered",
                      options.input.c_str(), hours, kLongestHours);
        return fail(text);
    }

    struct stat input, output;
    if (!options.input.empty() && stat(options.input.c_str(), &input) == 0 &&
        stat(options.output.c_str(), &output) == 0 && input.st_dev == output.st_dev && input.st_ino == output.st_ino) {
        return fail(options.output + " is the input file; choose another output with -o");
    }

    catchSignals();
    // Found unwritable now, not after the render.
    std::unique_ptr<WavWriter> wav = WavWriter::create(options.output, options.sampleRate, options.format, error);
    if (!wav) {
        return fail(error);
    }

    hostSettings().sampleRate = static_cast<float>(options.sampleRate);
    hostSettings().blockSize = options.blockSize;
    const std::string pluginPath = options.plugin.empty() ? defaultPlugin() : options.plugin;
    std::unique_ptr<PluginModule> plugin = PluginModule::load(pluginPath, hostCallback, error);
    if (!plugin) {
        return fail(error);
    }

    RenderLevels levels;
    {
        Renderer renderer(*plugin, options.sampleRate, options.blockSize);
        if (!renderer.start(options.program, options.settings, error)) {
            return fail(error);
        }
        ProgressBar progress(!options.quiet && ProgressBar::terminalAttached(), timeline.endFrame,
                             options.sampleRate);
        if (!renderer.run(timeline, options.tailSeconds, *wav, progress, &interrupted, error)) {
            progress.finish();
            return fail(error);
        }
        progress.finish();
        renderer.stop();
        levels = renderer.levels();
    }
    if (!wav->commit(error)) {
        return fail(error);
    }

    if (!options.quiet) {
        const double duration = static_cast<double>(levels.frames) / options.sampleRate;
        const double rms = levels.frames > 0 ? std::sqrt(levels.sumSquares / (2.0 * static_cast<double>(levels.frames)))
                                             : 0.0;
        const bool clipped = options.format != WavFormat::FLOAT && levels.peak > 1.0f;
        char speed[64] = "in no measurable time";
        if (levels.seconds > 0.0) {
            std::snprintf(speed, sizeof speed, "%.0fx faster than real time", duration / levels.seconds);
        }
        std::printf("%s: %.2f s at %d Hz, %s stereo, peak %s%s, RMS %s, %s\n",
                    options.output.c_str(), duration, options.sampleRate, formatName(options.format),
                    decibels(levels.peak).c_str(), clipped ? " (clipped)" : "", decibels(rms).c_str(), speed);
    }
    return 0;
}
