#include "tools/tensora-render/Renderer.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>

#include "tools/tensora-render/EventScheduler.h"
#include "tools/tensora-render/ProgressBar.h"
#include "tools/tensora-render/WavWriter.h"
#include "tools/vsthost/PluginModule.h"

namespace {

constexpr float kSilence = 1e-6f; // -120 dBFS
constexpr double kSilentSeconds = 0.1;

std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string parameterName(const PluginModule& plugin, int index)
{
    // Plug-ins write past the nominal 8 characters; give them room, and always a terminator.
    char name[256] = {};
    plugin.dispatch(effGetParamName, index, 0, name);
    name[sizeof name - 1] = '\0';
    return name;
}

bool resolveParameter(const PluginModule& plugin, const std::string& parameter, int& index, std::string& error)
{
    const int count = plugin.effect()->numParams;
    const char* end = parameter.data() + parameter.size();
    const auto [stop, code] = std::from_chars(parameter.data(), end, index);
    if (code == std::errc() && stop == end) {
        if (index < 0 || index >= count) {
            error = "--set: the plug-in has no parameter " + parameter + " (it has " + std::to_string(count) +
                    ", 0 to " + std::to_string(count - 1) + ")";
            return false;
        }
        return true;
    }
    const std::string wanted = lowerCase(parameter);
    std::string known;
    for (int i = 0; i < count; ++i) {
        const std::string name = parameterName(plugin, i);
        if (lowerCase(name) == wanted) {
            index = i;
            return true;
        }
        if (!name.empty()) {
            known += (known.empty() ? "" : ", ") + name;
        }
    }
    error = "--set: the plug-in has no parameter named '" + parameter + "' (it has: " + known + ")";
    return false;
}

} // namespace

Renderer::Renderer(PluginModule& plugin, int sampleRate, int blockSize)
    : plugin_(plugin), effect_(plugin.effect()), sampleRate_(sampleRate), blockSize_(blockSize)
{
    const std::size_t frames = static_cast<std::size_t>(blockSize_);
    for (int i = 0; i < std::max(effect_->numInputs, 0); ++i) {
        inputs_.push_back(std::make_unique<float[]>(frames)); // instruments get silence
        inputPointers_.push_back(inputs_.back().get());
    }
    for (int i = 0; i < std::max(effect_->numOutputs, 0); ++i) {
        outputs_.push_back(std::make_unique<float[]>(frames));
        outputPointers_.push_back(outputs_.back().get());
    }
    // Never hand a plug-in a null channel array, even with no channels.
    inputPointers_.push_back(nullptr);
    outputPointers_.push_back(nullptr);
    interleaved_ = std::make_unique<float[]>(frames * 2);
}

Renderer::~Renderer()
{
    stop();
}

bool Renderer::start(std::optional<int> program, const std::vector<ParameterSetting>& settings, std::string& error)
{
    if (effect_->numOutputs < 1) {
        error = "the plug-in has no audio outputs";
        return false;
    }
    if (effect_->processReplacing == nullptr && effect_->process == nullptr) {
        error = "the plug-in has no processing function";
        return false;
    }
    plugin_.dispatch(effOpen);
    plugin_.dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate_));
    plugin_.dispatch(effSetBlockSize, 0, blockSize_);
    if (program) {
        if (*program >= effect_->numPrograms) {
            error = "--program " + std::to_string(*program) + ": the plug-in has " +
                    std::to_string(effect_->numPrograms) + " programs (0 to " +
                    std::to_string(effect_->numPrograms - 1) + ")";
            return false;
        }
        plugin_.dispatch(effSetProgram, 0, *program);
    }
    settings_.clear();
    for (const ParameterSetting& setting : settings) {
        int index;
        if (!resolveParameter(plugin_, setting.parameter, index, error)) {
            return false;
        }
        settings_.emplace_back(index, setting.value);
    }
    applySettings();
    plugin_.dispatch(effMainsChanged, 0, 1);
    resumed_ = true;
    return true;
}

void Renderer::applySettings()
{
    for (const auto& [index, value] : settings_) {
        effect_->setParameter(effect_, index, value);
    }
}

void Renderer::processBlock()
{
    const bool replacing = effect_->processReplacing != nullptr && (effect_->flags & effFlagsCanReplacing) != 0;
    if (replacing || effect_->process == nullptr) {
        effect_->processReplacing(effect_, inputPointers_.data(), outputPointers_.data(), blockSize_);
    } else {
        // The accumulating call adds to what the buffers hold.
        for (auto& output : outputs_) {
            std::fill(output.get(), output.get() + blockSize_, 0.0f);
        }
        effect_->process(effect_, inputPointers_.data(), outputPointers_.data(), blockSize_);
    }
    // A mono plug-in goes to both sides; of more outputs, the first pair is the main mix.
    const float* left = outputs_[0].get();
    const float* right = outputs_.size() > 1 ? outputs_[1].get() : left;
    for (int i = 0; i < blockSize_; ++i) {
        interleaved_[2 * static_cast<std::size_t>(i)] = left[i];
        interleaved_[2 * static_cast<std::size_t>(i) + 1] = right[i];
    }
}

bool Renderer::run(const Timeline& timeline, double tailSeconds, WavWriter& output, ProgressBar& progress,
                   const volatile std::sig_atomic_t* interrupted, std::string& error)
{
    const auto started = std::chrono::steady_clock::now();
    const std::int64_t lastEvent = timeline.endFrame;
    const std::int64_t tailLimit = lastEvent + static_cast<std::int64_t>(std::llround(tailSeconds * sampleRate_));
    const std::int64_t silentFrames = std::llround(kSilentSeconds * sampleRate_);
    std::int64_t end = tailLimit;
    std::int64_t silentRun = 0;
    EventScheduler scheduler(timeline.events, blockSize_);
    std::vector<TimelineEvent> actions;
    levels_ = RenderLevels();
    while (levels_.frames < end) {
        if (interrupted != nullptr && *interrupted != 0) {
            error = "interrupted";
            return false;
        }
        scheduler.nextBlock(actions);
        const std::int64_t blockStart = scheduler.blockStart();
        // Program switches happen between blocks; the user's settings outlast every switch.
        for (const TimelineEvent& action : actions) {
            if (action.kind == TimelineEvent::PROGRAM && action.index < effect_->numPrograms) {
                plugin_.dispatch(effSetProgram, 0, action.index);
                applySettings();
            } else if (action.kind == TimelineEvent::PARAMETER && action.index < effect_->numParams) {
                effect_->setParameter(effect_, action.index, action.value);
            }
        }
        plugin_.dispatch(effProcessEvents, 0, 0, scheduler.events());
        processBlock();

        std::int64_t frames = std::min<std::int64_t>(blockSize_, end - blockStart);
        for (std::int64_t i = 0; i < frames; ++i) {
            const float left = interleaved_[2 * i];
            const float right = interleaved_[2 * i + 1];
            const float loudest = std::max(std::fabs(left), std::fabs(right));
            levels_.peak = std::max(levels_.peak, loudest);
            levels_.sumSquares += static_cast<double>(left) * left + static_cast<double>(right) * right;
            if (blockStart + i >= lastEvent) {
                silentRun = loudest < kSilence ? silentRun + 1 : 0;
                if (silentRun >= silentFrames) {
                    end = blockStart + i + 1;
                    frames = i + 1;
                    break;
                }
            }
        }
        if (frames > 0 && !output.write(interleaved_.get(), frames, error)) {
            return false;
        }
        levels_.frames += std::max<std::int64_t>(frames, 0);
        progress.update(levels_.frames);
    }
    levels_.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return true;
}

void Renderer::stop()
{
    if (resumed_) {
        plugin_.dispatch(effMainsChanged, 0, 0);
        resumed_ = false;
    }
    plugin_.close();
}
