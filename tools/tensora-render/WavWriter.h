// A stereo WAV file written through libsndfile. The samples go to a temporary file beside the
// final one, which takes the final name only in commit(): a failed or interrupted render
// leaves no half-written file under that name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct sf_private_tag;

enum class WavFormat { PCM16, PCM24, FLOAT };

class WavWriter
{
public:
    static std::unique_ptr<WavWriter> create(const std::string& path, int sampleRate, WavFormat format,
                                             std::string& error);
    ~WavWriter(); // removes the temporary file unless committed
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Interleaved left/right floats; full scale is 1.0, integer formats clip beyond it.
    bool write(const float* frames, std::int64_t frameCount, std::string& error);
    bool commit(std::string& error);

private:
    WavWriter() = default;
    void discard();

    std::string path_;
    std::string temporaryPath_;
    sf_private_tag* file_ = nullptr;
};
