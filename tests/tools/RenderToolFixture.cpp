#include "tests/tools/RenderToolFixture.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

double Wav::rms(double from, double to) const
{
    const auto first = static_cast<std::size_t>(from * info.samplerate);
    const auto last = std::min(static_cast<std::size_t>(to * info.samplerate), samples.size() / 2);
    double sum = 0.0;
    for (std::size_t i = 2 * first; i < 2 * last; ++i) {
        sum += static_cast<double>(samples[i]) * samples[i];
    }
    return last > first ? std::sqrt(sum / static_cast<double>(2 * (last - first))) : 0.0;
}

float Wav::peak() const
{
    float peak = 0.0f;
    for (float sample : samples) {
        peak = std::max(peak, std::fabs(sample));
    }
    return peak;
}

Wav readWav(const std::string& path)
{
    Wav wav;
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &wav.info);
    EXPECT_NE(file, nullptr) << path << ": " << sf_strerror(nullptr);
    if (file == nullptr) {
        return wav;
    }
    // Read to the end: a stream's header may not know its length (FLAC says "unknown").
    std::vector<float> chunk(static_cast<std::size_t>(4096 * wav.info.channels));
    for (sf_count_t got; (got = sf_readf_float(file, chunk.data(), 4096)) > 0;) {
        wav.samples.insert(wav.samples.end(), chunk.begin(), chunk.begin() + got * wav.info.channels);
    }
    sf_close(file);
    if (wav.info.frames == SF_COUNT_MAX) {
        wav.info.frames = static_cast<sf_count_t>(wav.samples.size()) / wav.info.channels;
    }
    return wav;
}

std::vector<std::string> folderEntries(const std::string& path)
{
    std::vector<std::string> names;
    if (DIR* folder = opendir(path.c_str())) {
        while (const dirent* entry = readdir(folder)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        closedir(folder);
    }
    return names;
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        result.push_back(line);
    }
    return result;
}

bool fileExists(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0;
}

bool holdsFileIn(pid_t process, const std::string& folder)
{
    const std::string descriptors = "/proc/" + std::to_string(process) + "/fd";
    for (const std::string& entry : folderEntries(descriptors)) {
        char target[4096];
        const ssize_t length = readlink((descriptors + "/" + entry).c_str(), target, sizeof target - 1);
        if (length > 0 && std::string(target, static_cast<std::size_t>(length)).rfind(folder + "/", 0) == 0) {
            return true;
        }
    }
    return false;
}

bool waitUntilWriting(pid_t process, const std::string& folder)
{
    for (int i = 0; i < 200; ++i) {
        if (holdsFileIn(process, folder)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

Bytes tempoChangeSong()
{
    const Bytes conductor = tempo(0, 500000) + tempo(480, 250000) + endOfTrack();
    const Bytes notes = at(240, {0x90, 60, 127}) + at(240, {0x80, 60, 0}) + at(240, {0x91, 62, 64}) +
                        at(240, {0x81, 62, 0}) + at(0, {0x90, 64, 100}) + at(240, {64, 0}) + endOfTrack();
    return header(1, 2, 480) + track(conductor) + track(notes);
}

Bytes oneNoteSong(std::uint32_t endDelta)
{
    return header(0, 1, 480) + track(at(0, {0x90, 60, 100}) + at(480, {0x80, 60, 0}) + endOfTrack(endDelta));
}

void RenderTool::SetUp()
{
    char pattern[] = "/tmp/tensora-render-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    out_ = dir_ + "/out";
    ASSERT_EQ(mkdir(out_.c_str(), 0755), 0);
    log_ = dir_ + "/host-calls.log";
}

void RenderTool::TearDown()
{
    const std::string command = "rm -rf '" + dir_ + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

std::string RenderTool::write(const std::string& name, const Bytes& bytes)
{
    const std::string path = dir_ + "/" + name;
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

Environment RenderTool::environment(Environment extra) const
{
    extra.emplace_back("TENSORA_TEST_LOG", log_);
    extra.emplace_back("HOME", dir_); // plug-ins that keep settings keep them here
    return extra;
}

ToolRun RenderTool::run(const std::vector<std::string>& arguments, const Environment& extra) const
{
    return runProcess(kTool, arguments, environment(extra), dir_);
}

std::vector<std::string> RenderTool::logged(const std::string& prefix) const
{
    std::vector<std::string> found;
    for (const std::string& line : lines(readText(log_))) {
        if (line.rfind(prefix, 0) == 0) {
            found.push_back(line);
        }
    }
    return found;
}

std::vector<std::string> RenderTool::loggedEvents() const
{
    return logged("event ");
}
