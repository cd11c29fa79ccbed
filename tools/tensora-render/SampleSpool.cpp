#include "tools/tensora-render/SampleSpool.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

std::unique_ptr<SampleSpool> SampleSpool::create(const std::string& besidePath, std::string& error)
{
    const std::size_t slash = besidePath.rfind('/');
    const std::string folder = slash == std::string::npos ? "./" : besidePath.substr(0, slash + 1);
    std::string pattern = folder + ".tensora-render-spool.XXXXXX";
    const int descriptor = mkstemp(pattern.data());
    if (descriptor < 0) {
        error = "cannot make a temporary file in " + folder + ": " + std::strerror(errno);
        return nullptr;
    }
    unlink(pattern.c_str());
    std::unique_ptr<SampleSpool> spool(new SampleSpool);
    spool->folder_ = folder;
    spool->file_ = fdopen(descriptor, "w+b");
    if (spool->file_ == nullptr) {
        error = "cannot make a temporary file in " + folder + ": " + std::strerror(errno);
        close(descriptor);
        return nullptr;
    }
    return spool;
}

SampleSpool::~SampleSpool()
{
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

bool SampleSpool::write(const float* frames, std::int64_t frameCount, std::string& error)
{
    const std::size_t samples = 2 * static_cast<std::size_t>(frameCount);
    if (std::fwrite(frames, sizeof(float), samples, file_) != samples) {
        error = "cannot write the temporary file in " + folder_ + ": " + std::strerror(errno);
        return false;
    }
    frames_ += frameCount;
    return true;
}

bool SampleSpool::copyTo(SampleSink& sink, double gain, std::string& error)
{
    if (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0) {
        error = "cannot read back the temporary file in " + folder_ + ": " + std::strerror(errno);
        return false;
    }
    constexpr std::int64_t kChunkFrames = 8192;
    std::vector<float> chunk(2 * kChunkFrames);
    for (std::int64_t done = 0; done < frames_;) {
        const std::int64_t frames = std::min(kChunkFrames, frames_ - done);
        const std::size_t samples = 2 * static_cast<std::size_t>(frames);
        if (std::fread(chunk.data(), sizeof(float), samples, file_) != samples) {
            error = "cannot read back the temporary file in " + folder_;
            return false;
        }
        for (std::size_t i = 0; i < samples; ++i) {
            chunk[i] = static_cast<float>(chunk[i] * gain);
        }
        if (!sink.write(chunk.data(), frames, error)) {
            return false;
        }
        done += frames;
    }
    return true;
}
