#include "tools/tensora-render/WavWriter.h"

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

int sndfileFormat(WavFormat format)
{
    switch (format) {
    case WavFormat::PCM16:
        return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    case WavFormat::PCM24:
        return SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    case WavFormat::FLOAT:
        break;
    }
    return SF_FORMAT_WAV | SF_FORMAT_FLOAT;
}

} // namespace

std::unique_ptr<WavWriter> WavWriter::create(const std::string& path, int sampleRate, WavFormat format,
                                             std::string& error)
{
    struct stat existing;
    if (stat(path.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) {
        error = "cannot write " + path + ": it is a folder";
        return nullptr;
    }
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::vector<char> pattern;
    const std::string temporary = (slash == std::string::npos ? "./" : folder) + "." + name + ".XXXXXX";
    pattern.assign(temporary.begin(), temporary.end());
    pattern.push_back('\0');
    const int descriptor = mkstemp(pattern.data());
    if (descriptor < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    std::unique_ptr<WavWriter> writer(new WavWriter);
    writer->path_ = path;
    writer->temporaryPath_ = pattern.data();
    // mkstemp makes the file private; the result should have the usual permissions.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(descriptor, 0666 & ~mask);

    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 2;
    info.format = sndfileFormat(format);
    writer->file_ = sf_open_fd(descriptor, SFM_WRITE, &info, SF_TRUE);
    if (writer->file_ == nullptr) {
        // libsndfile has closed the descriptor it was given.
        error = "cannot write " + path + ": " + sf_strerror(nullptr);
        return nullptr; // the destructor removes the temporary file
    }
    if (format == WavFormat::FLOAT) {
        // The peak chunk carries the time of writing, and the same render must give the same bytes.
        sf_command(writer->file_, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    } else {
        sf_command(writer->file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    }
    return writer;
}

WavWriter::~WavWriter()
{
    discard();
}

void WavWriter::discard()
{
    if (file_ != nullptr) {
        sf_close(file_);
        file_ = nullptr;
    }
    if (!temporaryPath_.empty()) {
        unlink(temporaryPath_.c_str());
        temporaryPath_.clear();
    }
}

bool WavWriter::write(const float* frames, std::int64_t frameCount, std::string& error)
{
    if (file_ == nullptr) {
        error = "cannot write " + path_ + ": the file is closed";
        return false;
    }
    if (sf_writef_float(file_, frames, frameCount) != frameCount) {
        error = "cannot write " + path_ + ": " + sf_strerror(file_);
        return false;
    }
    return true;
}

bool WavWriter::commit(std::string& error)
{
    if (file_ == nullptr) {
        error = "cannot write " + path_ + ": the file is closed";
        return false;
    }
    sf_write_sync(file_);
    const int closed = sf_close(file_);
    file_ = nullptr;
    if (closed != 0) {
        error = "cannot write " + path_ + ": " + sf_error_number(closed);
        discard();
        return false;
    }
    if (std::rename(temporaryPath_.c_str(), path_.c_str()) != 0) {
        error = "cannot write " + path_ + ": " + std::strerror(errno);
        discard();
        return false;
    }
    temporaryPath_.clear();
    return true;
}
