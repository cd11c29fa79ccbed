// Holds a whole render until its peak is known (for --normalize), in a temporary file beside
// the output rather than in memory: an hour of stereo floats is 1.3 GB. The file has no name
// from the start, so nothing is left behind whatever way the program ends.
#pragma once

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "tools/tensora-render/SampleSink.h"

class SampleSpool : public SampleSink
{
public:
    // In the folder (ending in '/'). On failure returns null with a one-line reason.
    static std::unique_ptr<SampleSpool> create(const std::string& folder, std::string& error);
    ~SampleSpool() override;
    SampleSpool(const SampleSpool&) = delete;
    SampleSpool& operator=(const SampleSpool&) = delete;

    bool write(const float* frames, std::int64_t frameCount, std::string& error) override;
    // Everything written so far, in order and multiplied by gain, into the sink. Stops early,
    // with an error, when *interrupted becomes non-zero.
    bool copyTo(SampleSink& sink, double gain, const volatile std::sig_atomic_t* interrupted, std::string& error);

private:
    SampleSpool() = default;
    std::FILE* file_ = nullptr;
    std::string folder_;
    std::int64_t frames_ = 0;
};
