// What tensora-render writes: the kind of file its name asks for, RF64 past 4 GB, the level
// --normalize asks for, and the warnings about clipping and silence.
#include <sys/statvfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "tests/tools/RenderToolFixture.h"

namespace {

double dbfs(double level)
{
    return 20.0 * std::log10(level);
}

struct FormatCase
{
    std::vector<std::string> options; // with -o NAME, NAME in the output folder
    int format;                       // as libsndfile reads it back
    const char* summary;              // how the summary line names it
};

TEST_F(RenderTool, WritesTheKindOfFileItsNameOrTypeAsksFor)
{
    const std::string song = write("song.mid", oneNoteSong());
    const std::vector<FormatCase> cases = {
        {{"-o", "a.wav"}, SF_FORMAT_WAV | SF_FORMAT_PCM_16, "16-bit WAV stereo"},
        {{"-o", "a.wav", "--format", "24"}, SF_FORMAT_WAV | SF_FORMAT_PCM_24, "24-bit WAV stereo"},
        {{"-o", "a.wav", "--format", "float"}, SF_FORMAT_WAV | SF_FORMAT_FLOAT, "32-bit float WAV stereo"},
        {{"-o", "A.WAV"}, SF_FORMAT_WAV | SF_FORMAT_PCM_16, "16-bit WAV stereo"},
        {{"-o", "a.flac"}, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, "16-bit FLAC stereo"},
        {{"-o", "a.flac", "--format", "24"}, SF_FORMAT_FLAC | SF_FORMAT_PCM_24, "24-bit FLAC stereo"},
        {{"-o", "a.ogg"}, SF_FORMAT_OGG | SF_FORMAT_VORBIS, "Ogg Vorbis stereo"},
        {{"-o", "a.aiff"}, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, "16-bit AIFF stereo"},
        {{"-o", "a.aif", "--format", "float"}, SF_FORMAT_AIFF | SF_FORMAT_FLOAT, "32-bit float AIFF stereo"},
        {{"-o", "a.sound", "--type", "flac"}, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, "16-bit FLAC stereo"},
    };
    for (const FormatCase& c : cases) {
        std::vector<std::string> arguments = c.options;
        const std::string name = arguments[1];
        arguments[1] = out_ + "/" + name;
        arguments.insert(arguments.end(), {"--plugin", kRecorder, song});
        const ToolRun result = run(arguments);
        ASSERT_EQ(result.exitCode, 0) << name << ": " << result.err;
        EXPECT_NE(result.out.find(name + ": 0.60 s at 44100 Hz, " + c.summary + ", peak "), std::string::npos)
            << result.out;
        const Wav wav = readWav(arguments[1]);
        EXPECT_EQ(wav.info.format, c.format) << name;
        EXPECT_EQ(wav.info.samplerate, 44100) << name;
        EXPECT_EQ(wav.info.channels, 2) << name;
        EXPECT_EQ(wav.info.frames, 22050 + 4410) << name;
        if ((c.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG) {
            EXPECT_NEAR(wav.rms(0.1, 0.4), std::sqrt((0.01 + 0.0025) / 2), 0.01) << name; // lossy
            continue;
        }
        EXPECT_NEAR(wav.left(0), 100.0f / 127, 1e-4) << name;
        EXPECT_NEAR(wav.right(1000), 0.05f, 1e-4) << name;
        // The same render gives the same bytes.
        const std::string first = readText(arguments[1]);
        ASSERT_EQ(run(arguments).exitCode, 0);
        EXPECT_TRUE(first == readText(arguments[1])) << name << ": two renders differ";
        std::remove(arguments[1].c_str());
    }
}

TEST_F(RenderTool, AWavThatPassesFourGigabytesIsRf64)
{
    // 3.5 hours of a silent song as float: 4.45 GB, quick to make. It goes into the build
    // folder, which has room, rather than /tmp, which may be a small memory file system.
    const std::string output = std::string(TENSORA_TEST_SCRATCH) + "/rf64-test-" + std::to_string(getpid()) + ".wav";
    struct statvfs space{};
    ASSERT_EQ(statvfs(TENSORA_TEST_SCRATCH, &space), 0);
    if (static_cast<double>(space.f_bavail) * space.f_frsize < 6e9) {
        GTEST_SKIP() << "less than 6 GB free in " << TENSORA_TEST_SCRATCH;
    }
    struct Removed
    {
        std::string path;
        ~Removed() { std::remove(path.c_str()); }
    } removed{output};
    const std::string song = write("long.mid", header(0, 1, 480) + track(endOfTrack(3 * 3600 * 960 + 1800 * 960)));
    const ToolRun result = run({"--plugin", kRecorder, "--format", "float", "--block", "16384", "-o", output, song});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find(".wav: 12600.10 s at 44100 Hz, 32-bit float RF64 stereo"), std::string::npos)
        << result.out;
    SF_INFO info{};
    SNDFILE* file = sf_open(output.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.format, SF_FORMAT_RF64 | SF_FORMAT_FLOAT);
    EXPECT_EQ(info.frames, 3 * 3600 * 44100 + 1800 * 44100 + 4410);
    // The last frames are there and readable.
    float last[2] = {1.0f, 1.0f};
    EXPECT_EQ(sf_seek(file, info.frames - 1, SEEK_SET), info.frames - 1);
    EXPECT_EQ(sf_readf_float(file, last, 1), 1);
    EXPECT_EQ(last[0], 0.0f);
    sf_close(file);
}

TEST_F(RenderTool, AWavThatMightHavePassedFourGigabytesButDidNotIsAWav)
{
    // At 384 kHz an hour's tail could take 11 GB, but the note is silent after 0.6 s. The file
    // started as RF64 and libsndfile made it a WAV again, with the extensible format header.
    const std::string song = write("song.mid", oneNoteSong());
    const std::string output = out_ + "/short.wav";
    const ToolRun result = run(
        {"--plugin", kRecorder, "--format", "float", "--rate", "384000", "--tail", "3600", "-o", output, song});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("32-bit float WAV stereo"), std::string::npos) << result.out;
    const Wav wav = readWav(output);
    EXPECT_EQ(wav.info.format, SF_FORMAT_WAVEX | SF_FORMAT_FLOAT);
    EXPECT_EQ(readText(output).substr(0, 4), "RIFF");
    EXPECT_EQ(wav.info.frames, 192000 + 38400);
    EXPECT_EQ(wav.left(0), 100.0f / 127);
}

struct LevelCase
{
    const char* what;
    std::vector<std::string> options;
    Environment environment;
    std::optional<double> peakDb;      // the file's peak, read back, to 0.01 dB; -inf: silent
    std::vector<std::string> warnings; // the start of each line on standard error, in order;
                                       // a whole line when it ends in a newline
    bool summary = true;
};

inline void PrintTo(const LevelCase& c, std::ostream* os)
{
    *os << c.what;
}

class RenderLevels : public RenderTool, public testing::WithParamInterface<LevelCase>
{
};

// The recording instrument's click is at 100/127 (-2.08 dBFS) on the left and half that on
// the right; the held note is 0.1 and 0.05. A gain of 8 takes the click to +16.0 dBFS on the
// left and +10.0 on the right: two clipped samples. A gain of 20 takes the held note's left
// side to 2.0 as well: 22050 of them, and the click.
TEST_P(RenderLevels, LevelsAndWarnings)
{
    const LevelCase& c = GetParam();
    const std::string song = write("song.mid", oneNoteSong());
    write("empty.mid", header(0, 1, 480) + track(endOfTrack(960)));
    std::string output = out_ + "/a.wav";
    std::vector<std::string> arguments = {"--plugin", kRecorder};
    for (const std::string& option : c.options) {
        if (option.rfind("-o=", 0) == 0) {
            output = out_ + "/" + option.substr(3);
            arguments.insert(arguments.end(), {"-o", output});
        } else if (option == "empty.mid") {
            arguments.push_back(dir_ + "/empty.mid");
        } else {
            arguments.push_back(option);
        }
    }
    if (arguments.back().rfind(".mid") == std::string::npos) {
        arguments.push_back(song);
    }
    if (output == out_ + "/a.wav") {
        arguments.insert(arguments.end(), {"-o", output});
    }
    const ToolRun result = run(arguments, c.environment);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<std::string> errors = lines(result.err);
    ASSERT_EQ(errors.size(), c.warnings.size()) << result.err;
    for (std::size_t i = 0; i < errors.size(); ++i) {
        const std::string expected = "tensora-render: warning: " + c.warnings[i];
        if (expected.back() == '\n') {
            EXPECT_EQ(errors[i] + "\n", expected);
        } else {
            EXPECT_EQ(errors[i].rfind(expected, 0), 0u) << errors[i];
        }
    }
    EXPECT_EQ(lines(result.out).size(), c.summary ? 1u : 0u) << result.out;
    const Wav wav = readWav(output);
    if (c.peakDb && std::isinf(*c.peakDb)) {
        EXPECT_EQ(wav.peak(), 0.0f);
    } else if (c.peakDb) {
        EXPECT_NEAR(dbfs(wav.peak()), *c.peakDb, 0.01);
    }
}

const std::string kSilent = "the result is silent: no sample reaches -120 dBFS";
constexpr double kNothing = -INFINITY;

INSTANTIATE_TEST_SUITE_P(
    RenderTool, RenderLevels,
    testing::Values(
        LevelCase{"as played", {}, {}, dbfs(100.0 / 127), {}},
        LevelCase{"normalised", {"--normalize"}, {}, -1.0, {}},
        LevelCase{"normalised to -6 dBFS", {"--normalize", "-6"}, {}, -6.0, {}},
        LevelCase{"normalised to 0 dBFS", {"--normalize=0", "--format", "24"}, {}, 0.0, {}},
        LevelCase{"normalised, float", {"--normalize=-20", "--format", "float"}, {}, -20.0, {}},
        LevelCase{"too loud",
                  {},
                  {{"TENSORA_TEST_GAIN", "8"}},
                  0.0,
                  {"2 samples clipped at full scale (the render peaks at +16.0 dBFS); lower the volume or give "
                   "--normalize, or write --format float"}},
        LevelCase{"too loud, quiet", {"--quiet"}, {{"TENSORA_TEST_GAIN", "8"}}, 0.0, {"2 samples clipped"}, false},
        LevelCase{"too loud, float", {"--format", "float"}, {{"TENSORA_TEST_GAIN", "8"}}, dbfs(800.0 / 127), {}},
        LevelCase{"too loud, normalised", {"--normalize"}, {{"TENSORA_TEST_GAIN", "8"}}, -1.0, {}},
        LevelCase{"far too loud, FLAC",
                  {"-o=a.flac", "--format", "24"},
                  {{"TENSORA_TEST_GAIN", "20"}},
                  0.0,
                  {"22051 samples clipped at full scale (the render peaks at +23.9 dBFS); lower the volume or "
                   "give --normalize\n"}},
        LevelCase{"too loud, Ogg",
                  {"-o=a.ogg"},
                  {{"TENSORA_TEST_GAIN", "8"}},
                  std::nullopt,
                  {"2 samples clipped at full scale (the render peaks at +16.0 dBFS); lower the volume or give "
                   "--normalize\n"}},
        LevelCase{"an empty song", {"empty.mid"}, {}, kNothing, {kSilent}},
        LevelCase{"an empty song, normalised, quiet", {"--normalize", "--quiet", "empty.mid"}, {}, kNothing,
                  {kSilent}, false},
        LevelCase{"an effect, forced", {"--force"}, {{"TENSORA_TEST_EFFECT", "1"}}, kNothing, {kSilent}}),
    [](const testing::TestParamInfo<LevelCase>& info) {
        std::string name;
        for (const char* c = info.param.what; *c != '\0'; ++c) {
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        }
        return name;
    });

} // namespace
