#include "tools/tensora-render/SampleSpool.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

std::unique_ptr<SampleSpool> SampleSpool::create(const std::string& folder, std::string& error)
{
    int descriptor = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (descriptor < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // No nameless files here: a name for as long as it takes to remove it.
        std::string pattern = folder + ".tensora-render-spool.XXXXXX";
        descriptor = mkostemp(pattern.data(), O_CLOEXEC);
        if (descriptor >= 0) {
            unlink(pattern.c_str());
        }
    }
    if (descriptor < 0) {
        error = "cannot make a temporary file in " + folder + ": " + std::strerror(errno);
        return nullptr;
    }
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

bool SampleSpool::copyTo(SampleSink& sink, double gain, const volatile std::sig_atomic_t* interrupted,
                         std::string& error)
{
    if (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0) {
        error = "cannot read back the temporary file in " + folder_ + ": " + std::strerror(errno);
        return false;
    }
    constexpr std::int64_t kChunkFrames = 8192;
    std::vector<float> chunk(2 * kChunkFrames);
    for (std::int64_t done = 0; done < frames_;) {
        if (interrupted != nullptr && *interrupted != 0) {
            error = "interrupted";
            return false;
        }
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
