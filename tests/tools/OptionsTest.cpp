#include "tools/tensora-render/Options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

bool parse(std::vector<const char*> arguments, Options& options, std::string& error)
{
    arguments.insert(arguments.begin(), "tensora-render");
    return parseOptions(static_cast<int>(arguments.size()), arguments.data(), options, error);
}

TEST(Options, NoArgumentsRenderTheDemoWithTheDefaults)
{
    Options options;
    std::string error;
    ASSERT_TRUE(parse({}, options, error)) << error;
    EXPECT_TRUE(options.input.empty());
    EXPECT_EQ(options.output, "tensora-demo.wav");
    EXPECT_EQ(options.blockSize, 512);
    EXPECT_EQ(options.sampleRate, 44100);
    EXPECT_EQ(options.format, WavFormat::PCM16);
    EXPECT_FALSE(options.program.has_value());
    EXPECT_TRUE(options.plugin.empty());
}

TEST(Options, ReadsEveryOption)
{
    Options options;
    std::string error;
    ASSERT_TRUE(parse({"-o", "out.wav", "--program", "2", "--set", "young's modulus=0.25", "--set=3=1",
                       "--block", "64", "--rate=48000", "--tail", "2.5", "--format", "float", "--plugin",
                       "/x/y.so", "--quiet", "songs/My Song.MID"},
                      options, error))
        << error;
    EXPECT_EQ(options.input, "songs/My Song.MID");
    EXPECT_EQ(options.output, "out.wav");
    EXPECT_EQ(options.program, 2);
    ASSERT_EQ(options.settings.size(), 2u);
    EXPECT_EQ(options.settings[0].parameter, "young's modulus");
    EXPECT_EQ(options.settings[0].value, 0.25f);
    EXPECT_EQ(options.settings[1].parameter, "3");
    EXPECT_EQ(options.settings[1].value, 1.0f);
    EXPECT_EQ(options.blockSize, 64);
    EXPECT_EQ(options.sampleRate, 48000);
    EXPECT_EQ(options.tailSeconds, 2.5);
    EXPECT_EQ(options.format, WavFormat::FLOAT);
    EXPECT_EQ(options.plugin, "/x/y.so");
    EXPECT_TRUE(options.quiet);
}

TEST(Options, TheDefaultOutputIsTheInputsNameInTheCurrentFolder)
{
    for (const auto& [input, output] : std::vector<std::pair<const char*, const char*>>{
             {"song.mid", "song.wav"}, {"a/b/tune.MID", "tune.wav"}, {"noext", "noext.wav"}, {".mid", ".mid.wav"}}) {
        Options options;
        std::string error;
        ASSERT_TRUE(parse({input}, options, error)) << error;
        EXPECT_EQ(options.output, output) << input;
    }
}

struct BadCommand
{
    std::vector<const char*> arguments;
    const char* reason;
};

TEST(Options, BadValuesGiveOneLineReasons)
{
    const std::vector<BadCommand> cases = {
        {{"--block", "0"}, "--block: 0 is outside 1 to 16384"},
        {{"--block", "12x"}, "--block: '12x' is not a whole number"},
        {{"--block"}, "--block needs a value"},
        {{"--rate", "44.1k"}, "--rate: '44.1k' is not a whole number"},
        {{"--rate", "100"}, "--rate: 100 is outside"},
        {{"--tail", "-1"}, "--tail: -1 is outside"},
        {{"--tail", "nan"}, "--tail: 'nan' is not a number"},
        {{"--format", "8"}, "--format: '8' is not 16, 24 or float"},
        {{"--set", "volume"}, "is not PARAM=VALUE"},
        {{"--set", "=0.5"}, "is not PARAM=VALUE"},
        {{"--set", "volume=1.5"}, "--set: 1.5 is outside 0 to 1"},
        {{"--set", "volume=loud"}, "--set: 'loud' is not a number"},
        {{"--program", "-1"}, "--program: -1 is outside"},
        {{"--program", "1"}, "--program needs an input file"},
        {{"-o", ""}, "the output path is empty"},
        {{"--plugin="}, "--plugin: the path is empty"},
        {{"--loud"}, "unknown option '--loud'"},
        {{"a.mid", "b.mid"}, "more than one input file: a.mid and b.mid"},
    };
    for (const BadCommand& bad : cases) {
        Options options;
        std::string error;
        EXPECT_FALSE(parse(bad.arguments, options, error)) << bad.reason;
        EXPECT_NE(error.find(bad.reason), std::string::npos) << "got: " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

TEST(Options, ADoubleDashEndsTheOptions)
{
    Options options;
    std::string error;
    ASSERT_TRUE(parse({"--", "-odd-name.mid"}, options, error)) << error;
    EXPECT_EQ(options.input, "-odd-name.mid");
}

} // namespace
