// Where a render's interleaved stereo frames go: the output file, or a spool that holds them
// until the whole render is known.
#pragma once

#include <cstdint>
#include <string>

class SampleSink
{
public:
    virtual ~SampleSink() = default;
    // Interleaved left/right floats; full scale is 1.0.
    virtual bool write(const float* frames, std::int64_t frameCount, std::string& error) = 0;
};
