// What the tests of tensora-render share: a private folder per test, the built tool run in
// it as a user runs it, the recording instrument's log, and WAV files read back through
// libsndfile.
#pragma once

#include <sndfile.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/tools/SmfBytes.h"
#include "tests/tools/ToolProcess.h"

inline const std::string kTool = TENSORA_RENDER_EXE;
inline const std::string kRecorder = RECORDING_INSTRUMENT;
// Empty when Tensora.so is not built.
inline const std::string kTensora = TENSORA_PLUGIN;

struct Wav
{
    SF_INFO info{};
    std::vector<float> samples; // interleaved
    float left(std::int64_t frame) const { return samples[2 * static_cast<std::size_t>(frame)]; }
    float right(std::int64_t frame) const { return samples[2 * static_cast<std::size_t>(frame) + 1]; }
    // RMS of both channels over [from, to) seconds.
    double rms(double from, double to) const;
    // The largest magnitude on either channel.
    float peak() const;
};

Wav readWav(const std::string& path);
std::vector<std::string> folderEntries(const std::string& path);
std::vector<std::string> lines(const std::string& text);
bool fileExists(const std::string& path);
// The process has a file in the folder open, named or not: its render is under way.
bool holdsFileIn(pid_t process, const std::string& folder);
// Waits up to two seconds for that.
bool waitUntilWriting(pid_t process, const std::string& folder);

// Notes at ticks 240, 720 and 960 of a 480-ticks-per-quarter song that doubles its tempo at
// tick 480: frames 11025, 27563 (27562.5 rounded up) and 33075 at 44.1 kHz.
Bytes tempoChangeSong();
// One note from 0 to 0.5 s (22050 frames), and the End of Track endDelta ticks later.
Bytes oneNoteSong(std::uint32_t endDelta = 0);

class RenderTool : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::string write(const std::string& name, const Bytes& bytes);
    Environment environment(Environment extra = {}) const;
    ToolRun run(const std::vector<std::string>& arguments, const Environment& extra = {}) const;
    // The events the recording instrument logged: block, deltaFrames, status.
    std::vector<std::string> loggedEvents() const;
    // The log's lines that start with prefix.
    std::vector<std::string> logged(const std::string& prefix) const;

    std::string dir_;
    std::string out_;
    std::string log_;
};
