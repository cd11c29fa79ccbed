// Drives a loaded plug-in through a render as a host does: open, sample rate, block size,
// program and parameters, resume, then per block the block's events and its audio, and at
// the end suspend and close.
#pragma once

#include <csignal>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/tensora-render/Options.h"
#include "tools/tensora-render/Timeline.h"

struct AEffect;
class PluginModule;
class ProgressBar;
class WavWriter;

struct RenderLevels
{
    std::int64_t frames = 0;
    float peak = 0.0f;       // largest magnitude on either channel
    double sumSquares = 0.0; // over both channels
    double seconds = 0.0;    // wall-clock time of the block loop
};

class Renderer
{
public:
    Renderer(PluginModule& plugin, int sampleRate, int blockSize);
    ~Renderer(); // suspends and closes the plug-in if it is still open

    // Opens the plug-in and sets it up; the settings are checked against its parameters.
    bool start(std::optional<int> program, const std::vector<ParameterSetting>& settings, std::string& error);

    // Renders the timeline, then the tail: on after the last event until the output has
    // stayed below -120 dBFS for 100 ms, at most tailSeconds. Stops early, with an error,
    // when *interrupted becomes non-zero.
    bool run(const Timeline& timeline, double tailSeconds, WavWriter& output, ProgressBar& progress,
             const volatile std::sig_atomic_t* interrupted, std::string& error);

    // Suspends and closes the plug-in.
    void stop();

    const RenderLevels& levels() const { return levels_; }

private:
    void applySettings();
    void processBlock();

    PluginModule& plugin_;
    AEffect* effect_;
    const int sampleRate_;
    const int blockSize_;
    bool resumed_ = false;
    std::vector<std::pair<int, float>> settings_; // resolved to indices
    std::vector<std::unique_ptr<float[]>> inputs_;
    std::vector<std::unique_ptr<float[]>> outputs_;
    std::vector<float*> inputPointers_;
    std::vector<float*> outputPointers_;
    std::unique_ptr<float[]> interleaved_;
    RenderLevels levels_;
};
