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
    EXPECT_EQ(options.blockMode, BlockMode::SPLIT_AT_EVENTS);
    EXPECT_EQ(options.format, SampleFormat::PCM16);
    EXPECT_EQ(options.fileType, FileType::WAV);
    EXPECT_FALSE(options.program.has_value());
    EXPECT_FALSE(options.normalizeDb.has_value());
    EXPECT_TRUE(options.plugin.empty());
    EXPECT_FALSE(options.force || options.listParams || options.version || options.quiet);
}

TEST(Options, ReadsEveryOption)
{
    Options options;
    std::string error;
    ASSERT_TRUE(parse({"-o", "out.wav", "--program", "2", "--set", "young's modulus=0.25", "--set=3=1",
                       "--block", "64", "--rate=48000", "--tail", "2.5", "--format", "float", "--plugin",
                       "/x/y.so", "--quiet", "--fixed-blocks", "--force", "--list-params", "--version",
                       "songs/My Song.MID"},
                      options, error))
        << error;
    EXPECT_EQ(options.input, "songs/My Song.MID");
    EXPECT_EQ(options.output, "out.wav");
    EXPECT_EQ(options.program, "2");
    ASSERT_EQ(options.settings.size(), 2u);
    EXPECT_EQ(options.settings[0].parameter, "young's modulus");
    EXPECT_EQ(options.settings[0].value, 0.25f);
    EXPECT_EQ(options.settings[1].parameter, "3");
    EXPECT_EQ(options.settings[1].value, 1.0f);
    EXPECT_EQ(options.blockSize, 64);
    EXPECT_EQ(options.sampleRate, 48000);
    EXPECT_EQ(options.tailSeconds, 2.5);
    EXPECT_EQ(options.format, SampleFormat::FLOAT);
    EXPECT_EQ(options.plugin, "/x/y.so");
    EXPECT_EQ(options.blockMode, BlockMode::FIXED);
    EXPECT_TRUE(options.quiet && options.force && options.listParams && options.version);
}

TEST(Options, NormalizeTakesALevelOnlyWhenANumberFollows)
{
    struct Case
    {
        std::vector<const char*> arguments;
        double level;
        const char* input;
    };
    const std::vector<Case> cases = {
        {{"--normalize", "song.mid"}, -1.0, "song.mid"},
        {{"song.mid", "--normalize"}, -1.0, "song.mid"},
        {{"--normalize", "-3", "song.mid"}, -3.0, "song.mid"},
        {{"--normalize", "0", "song.mid"}, 0.0, "song.mid"},
        {{"--normalize=-0.5", "song.mid"}, -0.5, "song.mid"},
        {{"--normalize", "--", "-3"}, -1.0, "-3"},
    };
    for (const Case& c : cases) {
        Options options;
        std::string error;
        ASSERT_TRUE(parse(c.arguments, options, error)) << error;
        ASSERT_TRUE(options.normalizeDb.has_value()) << c.arguments[0];
        EXPECT_EQ(*options.normalizeDb, c.level) << c.arguments[1];
        EXPECT_EQ(options.input, c.input);
    }
}

TEST(Options, TheOutputsExtensionOrTypeChoosesTheKindOfFile)
{
    struct Case
    {
        std::vector<const char*> arguments;
        FileType type;
        const char* output;
    };
    const std::vector<Case> cases = {
        {{"-o", "a.wav"}, FileType::WAV, "a.wav"},
        {{"-o", "dir.x/A.WAV"}, FileType::WAV, "dir.x/A.WAV"},
        {{"-o", "a.flac"}, FileType::FLAC, "a.flac"},
        {{"-o", "a.ogg"}, FileType::OGG, "a.ogg"},
        {{"-o", "a.oga"}, FileType::OGG, "a.oga"},
        {{"-o", "a.aiff"}, FileType::AIFF, "a.aiff"},
        {{"-o", "a.Aif"}, FileType::AIFF, "a.Aif"},
        {{"-o", "take.1", "--type", "flac"}, FileType::FLAC, "take.1"},
        {{"-o", "-"}, FileType::WAV, "-"},
        {{"-o", "-", "--type", "flac"}, FileType::FLAC, "-"},
        {{"-o", "a.wav", "--type=aiff"}, FileType::AIFF, "a.wav"},
        {{"--type", "flac", "x/song.mid"}, FileType::FLAC, "song.flac"},
        {{"--type", "ogg"}, FileType::OGG, "tensora-demo.ogg"},
    };
    for (const Case& c : cases) {
        Options options;
        std::string error;
        ASSERT_TRUE(parse(c.arguments, options, error)) << error;
        EXPECT_EQ(options.fileType, c.type) << c.arguments[1];
        EXPECT_EQ(options.output, c.output);
    }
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
        {{"--program", "1.5", "a.mid"}, "--program: '1.5' is not a whole number"},
        {{"--program", ""}, "--program: the program is empty"},
        {{"--program", "1"}, "--program needs an input file"},
        {{"--program", "Piano"}, "--program needs an input file"},
        {{"--normalize", "3"}, "--normalize: 3 is outside -60 to 0"},
        {{"--normalize=loud"}, "--normalize: 'loud' is not a number"},
        {{"-o", "song.mp3"}, "song.mp3: the name does not say which kind of file to write"},
        {{"-o", "song"}, "song: the name does not say which kind of file to write"},
        {{"-o", "a.b/song"}, "a.b/song: the name does not say"},
        {{"--type", "mp3"}, "--type: 'mp3' is not wav, flac, ogg or aiff"},
        {{"-o", "a.flac", "--format", "float"}, "FLAC holds integer samples only"},
        {{"-o", "a.ogg", "--format", "16"}, "Ogg Vorbis stores compressed audio"},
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
