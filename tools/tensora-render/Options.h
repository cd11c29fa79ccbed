// The command line of tensora-render.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/tensora-render/WavWriter.h"

struct ParameterSetting
{
    std::string parameter; // an index or a name, as given
    float value = 0.0f;    // normalised, 0 to 1
};

struct Options
{
    std::string input; // empty: the built-in demo
    std::string output;
    std::optional<int> program;
    std::vector<ParameterSetting> settings;
    int blockSize = 512;
    int sampleRate = 44100;
    double tailSeconds = 10.0;
    WavFormat format = WavFormat::PCM16;
    std::string plugin; // empty: the built Tensora
    bool quiet = false;
    bool help = false;
};

// On failure returns false with a one-line reason in error.
bool parseOptions(int argc, const char* const* argv, Options& options, std::string& error);

const char* usageText();
