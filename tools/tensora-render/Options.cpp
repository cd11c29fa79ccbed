#include "tools/tensora-render/Options.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

bool parseWhole(const std::string& text, long long low, long long high, const char* option, long long& result,
                std::string& error)
{
    const char* end = text.data() + text.size();
    const auto [stop, code] = std::from_chars(text.data(), end, result);
    if (text.empty() || code != std::errc() || stop != end) {
        error = std::string(option) + ": '" + text + "' is not a whole number";
        return false;
    }
    if (result < low || result > high) {
        error = std::string(option) + ": " + text + " is outside " + std::to_string(low) + " to " +
                std::to_string(high);
        return false;
    }
    return true;
}

bool parseReal(const std::string& text, double low, double high, const char* option, double& result,
               std::string& error)
{
    const char* end = text.data() + text.size();
    const auto [stop, code] = std::from_chars(text.data(), end, result);
    if (text.empty() || code != std::errc() || stop != end || !std::isfinite(result)) {
        error = std::string(option) + ": '" + text + "' is not a number";
        return false;
    }
    if (result < low || result > high) {
        char range[64];
        std::snprintf(range, sizeof range, " is outside %g to %g", low, high);
        error = std::string(option) + ": " + text + range;
        return false;
    }
    return true;
}

bool parseSetting(const std::string& text, ParameterSetting& setting, std::string& error)
{
    const std::size_t equals = text.rfind('=');
    if (equals == std::string::npos || equals == 0) {
        error = "--set: '" + text + "' is not PARAM=VALUE";
        return false;
    }
    double value;
    if (!parseReal(text.substr(equals + 1), 0.0, 1.0, "--set", value, error)) {
        return false;
    }
    setting.parameter = text.substr(0, equals);
    setting.value = static_cast<float>(value);
    return true;
}

// "song.mid" or "some/folder/song.MID" -> "song.wav", in the current folder.
std::string defaultOutput(const std::string& input)
{
    const std::size_t slash = input.rfind('/');
    std::string name = slash == std::string::npos ? input : input.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) {
        name.erase(dot);
    }
    return name + ".wav";
}

} // namespace

bool parseOptions(int argc, const char* const* argv, Options& options, std::string& error)
{
    options = Options();
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            if (!options.input.empty()) {
                error = "more than one input file: " + options.input + " and " + argument;
                return false;
            }
            options.input = argument;
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "-h" || argument == "--help") {
            options.help = true;
            continue;
        }
        if (argument == "-q" || argument == "--quiet") {
            options.quiet = true;
            continue;
        }
        // Every other option takes a value, as the next argument or after '='.
        std::string name = argument;
        std::string value;
        bool hasValue = false;
        const std::size_t equals = argument.find('=');
        if (argument.rfind("--", 0) == 0 && equals != std::string::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
            hasValue = true;
        }
        static const char* const kValued[] = {"-o", "--output", "--program", "--set", "--block",
                                              "--rate", "--tail", "--format", "--plugin"};
        bool known = false;
        for (const char* valued : kValued) {
            known = known || name == valued;
        }
        if (!known) {
            error = "unknown option '" + argument + "' (see --help)";
            return false;
        }
        if (!hasValue) {
            if (i + 1 >= argc) {
                error = name + " needs a value";
                return false;
            }
            value = argv[++i];
        }
        long long whole;
        double real;
        if (name == "-o" || name == "--output") {
            if (value.empty()) {
                error = name + ": the output path is empty";
                return false;
            }
            options.output = value;
        } else if (name == "--program") {
            if (!parseWhole(value, 0, 1 << 20, "--program", whole, error)) {
                return false;
            }
            options.program = static_cast<int>(whole);
        } else if (name == "--set") {
            ParameterSetting setting;
            if (!parseSetting(value, setting, error)) {
                return false;
            }
            options.settings.push_back(setting);
        } else if (name == "--block") {
            if (!parseWhole(value, 1, 16384, "--block", whole, error)) {
                return false;
            }
            options.blockSize = static_cast<int>(whole);
        } else if (name == "--rate") {
            if (!parseWhole(value, 8000, 384000, "--rate", whole, error)) {
                return false;
            }
            options.sampleRate = static_cast<int>(whole);
        } else if (name == "--tail") {
            if (!parseReal(value, 0.0, 3600.0, "--tail", real, error)) {
                return false;
            }
            options.tailSeconds = real;
        } else if (name == "--format") {
            if (value == "16") {
                options.format = WavFormat::PCM16;
            } else if (value == "24") {
                options.format = WavFormat::PCM24;
            } else if (value == "float") {
                options.format = WavFormat::FLOAT;
            } else {
                error = "--format: '" + value + "' is not 16, 24 or float";
                return false;
            }
        } else if (name == "--plugin") {
            if (value.empty()) {
                error = "--plugin: the path is empty";
                return false;
            }
            options.plugin = value;
        }
    }
    if (options.output.empty()) {
        options.output = options.input.empty() ? "tensora-demo.wav" : defaultOutput(options.input);
    }
    if (options.input.empty() && options.program) {
        error = "--program needs an input file: the built-in demo plays all three programs itself";
        return false;
    }
    return true;
}

const char* usageText()
{
    return "usage: tensora-render [options] [input.mid]\n"
           "\n"
           "Renders a Standard MIDI File (format 0 or 1) through a VST 2.x instrument to a WAV file.\n"
           "Without an input file it renders a built-in demo phrase to tensora-demo.wav.\n"
           "\n"
           "  -o, --output PATH    the WAV file (default: the input's name with .wav, in the\n"
           "                       current folder)\n"
           "  --program N          select program N before rendering\n"
           "  --set PARAM=VALUE    set a parameter, by index or by name (case does not matter),\n"
           "                       to a normalised value from 0 to 1; repeatable\n"
           "  --block N            host block size in frames (default 512)\n"
           "  --rate R             host sample rate in Hz (default 44100)\n"
           "  --tail S             after the last event, render on until the output has stayed\n"
           "                       below -120 dBFS for 100 ms, at most S seconds (default 10)\n"
           "  --format F           16, 24 (integer PCM) or float (default 16)\n"
           "  --plugin PATH        any VST 2.x instrument (default: the built Tensora.so)\n"
           "  -q, --quiet          no progress bar and no summary line\n"
           "  -h, --help           this text\n";
}
