// tensora-render run as a user runs it, against our recording instrument, broken modules,
// Debian's amsynth and (when built) Tensora itself.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/tools/RenderToolFixture.h"

namespace {

TEST_F(RenderTool, FixedBlocksDeliverEventsWithTheirExactDeltaFramesUnderATempoChange)
{
    const std::string song = write("song.mid", tempoChangeSong());
    struct Note
    {
        std::int64_t frame;
        const char* status;
        int key;
        int velocity;
    };
    // Note-on with velocity 0 (the last event) reaches the plug-in as a note-off.
    const std::vector<Note> notes = {{11025, "90", 60, 127}, {22050, "80", 60, 0}, {27563, "91", 62, 64},
                                     {33075, "81", 62, 0},   {33075, "90", 64, 100}, {38588, "80", 64, 64}};
    for (int block : {512, 100, 1}) {
        std::remove(log_.c_str());
        const std::string output = out_ + "/song-" + std::to_string(block) + ".wav";
        const ToolRun result = run({"--plugin", kRecorder, "--fixed-blocks", "--format", "float", "--block",
                                    std::to_string(block), "-o", output, song});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const std::vector<std::string> events = loggedEvents();
        ASSERT_EQ(events.size(), notes.size());
        for (std::size_t i = 0; i < notes.size(); ++i) {
            char expected[96];
            std::snprintf(expected, sizeof expected, "event %lld %lld %s %d %d size 32",
                          static_cast<long long>(notes[i].frame / block), static_cast<long long>(notes[i].frame % block),
                          notes[i].status, notes[i].key, notes[i].velocity);
            EXPECT_EQ(events[i], expected) << "block size " << block;
        }
        // The clicks sit on the same frames whatever the block size.
        const Wav wav = readWav(output);
        for (const Note& note : notes) {
            if (note.status[0] == '9') {
                const float click = static_cast<float>(note.velocity) / 127.0f;
                EXPECT_EQ(wav.left(note.frame), click) << "frame " << note.frame << ", block size " << block;
                EXPECT_EQ(wav.right(note.frame), click * 0.5f);
            }
        }
        EXPECT_EQ(wav.left(11026), 0.1f); // held
        EXPECT_EQ(wav.left(25000), 0.0f); // between notes
    }
}

TEST_F(RenderTool, SetsThePlugInUpAsAHostDoes)
{
    const std::string song = write("song.mid", oneNoteSong());
    const std::string output = out_ + "/song.wav";
    const ToolRun result = run({"--plugin", kRecorder, "--rate", "48000", "--block", "256", "--program", "2",
                                "--set", "BETA GAIN=0.25", "--set", "0=0.5", "-o", output, song});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::string> calls;
    for (const std::string& line : lines(readText(log_))) {
        if (line.rfind("event ", 0) != 0) {
            calls.push_back(line);
        }
    }
    const std::vector<std::string> expected = {"hostversion 2400", "open hostrate 48000 hostblock 256",
                                               "rate 48000",       "block 256",
                                               "program 2",        "param 1 0.25",
                                               "param 0 0.5",      "mains 1",
                                               "mains 0",          "close"};
    EXPECT_EQ(calls, expected);
    const Wav wav = readWav(output);
    EXPECT_EQ(wav.info.samplerate, 48000);
    EXPECT_EQ(wav.info.channels, 2);
    EXPECT_EQ(wav.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // 93 blocks of 256 frames, one of 192 that ends where the note-off falls (frame 24000), and
    // the note-off at the start of the next.
    EXPECT_EQ(loggedEvents(), (std::vector<std::string>{"event 0 0 90 60 100 size 32", "event 94 0 80 60 0 size 32"}));
}

TEST_F(RenderTool, LoadsAModuleWhoseOnlyEntryIsMain)
{
    const std::string song = write("song.mid", oneNoteSong());
    const ToolRun result = run({"--plugin", MAIN_ONLY_INSTRUMENT, "--format", "float", "-o", out_ + "/a.wav", song});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(readWav(out_ + "/a.wav").left(0), 100.0f / 127);
}

TEST_F(RenderTool, AMonoPlugInIsHeardOnBothSides)
{
    const std::string song = write("song.mid", oneNoteSong());
    const ToolRun result =
        run({"--plugin", kRecorder, "--format", "float", "-o", out_ + "/a.wav", song}, {{"TENSORA_TEST_OUTPUTS", "1"}});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const Wav wav = readWav(out_ + "/a.wav");
    EXPECT_EQ(wav.left(0), 100.0f / 127);
    EXPECT_EQ(wav.right(0), 100.0f / 127);
    EXPECT_EQ(wav.right(1000), 0.1f);
}

TEST_F(RenderTool, TheTailEndsAfterATenthOfASecondOfSilenceOrAtItsLimit)
{
    struct Case
    {
        const char* tail;
        bool hum;
        std::uint32_t endOfTrackDelta;
        sf_count_t frames;
    };
    const std::vector<Case> cases = {
        {"10", false, 0, 22050 + 4410},   // silent from the note-off on
        {"10", false, 960, 66150 + 4410}, // the End of Track comes a second later
        {"0.5", true, 0, 22050 + 22050},  // never silent: the limit
        {"0", true, 0, 22050},
    };
    for (const Case& c : cases) {
        const std::string song = write("song.mid", oneNoteSong(c.endOfTrackDelta));
        const std::string output = out_ + "/tail.wav";
        const ToolRun result = run({"--plugin", kRecorder, "--tail", c.tail, "-o", output, song},
                                   {{"TENSORA_TEST_HUM", c.hum ? "1" : "0"}});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(readWav(output).info.frames, c.frames) << "--tail " << c.tail << (c.hum ? " with hum" : "");
    }
}

TEST_F(RenderTool, WritesTheChosenSampleFormat)
{
    const std::string song = write("song.mid", oneNoteSong());
    for (const auto& [name, format] : std::vector<std::pair<std::string, int>>{
             {"16", SF_FORMAT_PCM_16}, {"24", SF_FORMAT_PCM_24}, {"float", SF_FORMAT_FLOAT}}) {
        const std::string output = out_ + "/" + name + ".wav";
        const ToolRun result = run({"--plugin", kRecorder, "--format", name, "-o", output, song});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const Wav wav = readWav(output);
        EXPECT_EQ(wav.info.format, SF_FORMAT_WAV | format) << name;
        EXPECT_NEAR(wav.left(0), 100.0f / 127, 1e-4) << name;
    }
}

TEST_F(RenderTool, WithoutAnInputItRendersTheDemoIntoTheCurrentFolder)
{
    const ToolRun result = run({"--plugin", kRecorder});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(fileExists(dir_ + "/tensora-demo.wav"));
    EXPECT_EQ(result.err, ""); // no progress bar without a terminal
    const std::vector<std::string> summary = lines(result.out);
    ASSERT_EQ(summary.size(), 1u) << result.out;
    EXPECT_EQ(summary[0].rfind("tensora-demo.wav: ", 0), 0u) << summary[0];
    for (const char* part : {" s at 44100 Hz, 16-bit WAV stereo, peak ", " dBFS, RMS ", "faster than real time"}) {
        EXPECT_NE(summary[0].find(part), std::string::npos) << summary[0];
    }
    // The three programs, in order, switched between blocks.
    EXPECT_EQ(logged("program "), (std::vector<std::string>{"program 0", "program 1", "program 2"}));
    EXPECT_GT(loggedEvents().size(), 50u);
}

struct BadRun
{
    const char* what;
    std::vector<std::string> arguments; // {dir} and {out} stand for the test's folders
    std::string reason;
    Environment environment = {};
    int code = 1; // 2: the command line asks for what the options or the plug-in do not have
};

inline void PrintTo(const BadRun& c, std::ostream* os)
{
    *os << c.what;
}

class RenderToolErrors : public RenderTool, public testing::WithParamInterface<BadRun>
{
};

TEST_P(RenderToolErrors, SayWhatIsWrongInOneLineAndLeaveNoFile)
{
    write("song.mid", oneNoteSong());
    Bytes truncated = oneNoteSong();
    truncated.resize(truncated.size() - 6);
    write("truncated.mid", truncated);
    write("notes.txt", Bytes{'C', ' ', 'D', ' ', 'E', '\n'});
    write("fake.so", Bytes{'n', 'o', 't', ' ', 'E', 'L', 'F', '\n'});
    mkdir((dir_ + "/folder.mid").c_str(), 0755);
    mkdir((dir_ + "/folder.wav").c_str(), 0755);
    // A damaged delta time: the note-off lands 2.8 days after the note-on.
    write("far.mid", header(0, 1, 480) + track(at(0, {0x90, 60, 100}) + at(0x0FFFFFFF, {0x80, 60, 0}) + endOfTrack()));
    // Five hours of silence: 6.4 GB as float samples.
    write("long.mid", header(0, 1, 480) + track(endOfTrack(5 * 3600 * 960)));

    const auto fill = [this](std::string text) {
        for (const auto& [mark, value] : {std::pair{std::string("{dir}"), dir_}, std::pair{std::string("{out}"), out_}}) {
            if (const std::size_t at = text.find(mark); at != std::string::npos) {
                text.replace(at, mark.size(), value);
            }
        }
        return text;
    };
    std::vector<std::string> arguments;
    bool hasOutput = false;
    for (const std::string& argument : GetParam().arguments) {
        hasOutput = hasOutput || argument == "-o";
        arguments.push_back(fill(argument));
    }
    if (!hasOutput) {
        arguments.insert(arguments.begin(), {"-o", out_ + "/result.wav"});
    }
    Environment extra;
    for (const auto& [name, value] : GetParam().environment) {
        extra.emplace_back(name, fill(value));
    }
    const ToolRun result = run(arguments, extra);
    EXPECT_EQ(result.exitCode, GetParam().code) << result.err;
    const std::vector<std::string> errorLines = lines(result.err);
    ASSERT_EQ(errorLines.size(), 1u) << result.err;
    EXPECT_EQ(errorLines[0].rfind("tensora-render: ", 0), 0u) << errorLines[0];
    EXPECT_NE(errorLines[0].find(fill(GetParam().reason)), std::string::npos) << errorLines[0];
    EXPECT_EQ(folderEntries(out_), std::vector<std::string>{}) << "left behind in the output folder";
}

const std::string kRecorderArg = RECORDING_INSTRUMENT;

INSTANTIATE_TEST_SUITE_P(
    RenderTool, RenderToolErrors,
    testing::Values(
        BadRun{"missing input", {"--plugin", kRecorderArg, "{dir}/nothing.mid"}, "nothing.mid: No such file"},
        BadRun{"truncated input", {"--plugin", kRecorderArg, "{dir}/truncated.mid"}, "truncated.mid: track 0"},
        BadRun{"not a MIDI file", {"--plugin", kRecorderArg, "{dir}/notes.txt"}, "not a Standard MIDI File"},
        BadRun{"a folder as input", {"--plugin", kRecorderArg, "{dir}/folder.mid"}, "Is a directory"},
        BadRun{"song of days", {"--plugin", kRecorderArg, "{dir}/far.mid"}, "far.mid: its last event is 77.7 hours in"},
        BadRun{"plug-in missing", {"--plugin", "{dir}/none.so", "{dir}/song.mid"}, "cannot load plug-in"},
        BadRun{"plug-in not a module", {"--plugin", "{dir}/fake.so", "{dir}/song.mid"}, "cannot load plug-in"},
        BadRun{"entry returns null", {"--plugin", NULL_ENTRY_PLUGIN, "{dir}/song.mid"}, "entry returned no plug-in"},
        BadRun{"bad magic", {"--plugin", BAD_MAGIC_PLUGIN, "{dir}/song.mid"}, "bad magic 0x56737451"},
        BadRun{"no entry", {"--plugin", NO_ENTRY_PLUGIN, "{dir}/song.mid"}, "exports neither VSTPluginMain nor main"},
        BadRun{"output folder missing",
               {"-o", "{out}/missing/x.wav", "--plugin", kRecorderArg, "{dir}/song.mid"},
               "No such file or directory"},
        BadRun{"output is a folder",
               {"-o", "{dir}/folder.wav", "--plugin", kRecorderArg, "{dir}/song.mid"},
               "it is a folder"},
        BadRun{"output over the input",
               {"-o", "{dir}/song.mid", "--type", "wav", "--plugin", kRecorderArg, "{dir}/song.mid"},
               "song.mid is the input file",
               {},
               2},
        BadRun{"output of no known kind",
               {"-o", "{out}/song.mp3", "--plugin", kRecorderArg, "{dir}/song.mid"},
               "song.mp3: the name does not say which kind of file to write; end it in .wav, .flac, .ogg or .aiff",
               {},
               2},
        BadRun{"AIFF past 4 GB",
               {"-o", "{out}/long.aiff", "--format", "float", "--plugin", kRecorderArg, "{dir}/long.mid"},
               "more than an AIFF file holds"},
        BadRun{"an effect", {"--plugin", kRecorderArg, "{dir}/song.mid"}, "the plug-in does not say it is an instrument (it calls itself an effect); give --force", {{"TENSORA_TEST_EFFECT", "1"}}},
        BadRun{"TENSORA_PLUGIN names nothing",
               {"{dir}/song.mid"},
               "cannot load plug-in {dir}/none.so",
               {{"TENSORA_PLUGIN", "{dir}/none.so"}}},
        BadRun{"program name unknown",
               {"--plugin", kRecorderArg, "--program", "second", "{dir}/song.mid"},
               "no program named 'second' (it has: \"First\", \"Second Take\", \"third\", \"\")",
               {},
               2},
        BadRun{"bad block size", {"--block", "0", "{dir}/song.mid"}, "--block: 0 is outside", {}, 2},
        BadRun{"unknown option", {"--loud", "{dir}/song.mid"}, "unknown option '--loud'", {}, 2},
        BadRun{"value out of range",
               {"--plugin", kRecorderArg, "--set", "alpha=2", "{dir}/song.mid"},
               "--set: 2 is outside 0 to 1",
               {},
               2},
        BadRun{"unknown parameter name",
               {"--plugin", kRecorderArg, "--set", "delta=0.5", "{dir}/song.mid"},
               "no parameter named 'delta' (it has: alpha, Beta Gain, gamma)",
               {},
               2},
        BadRun{"parameter index too high",
               {"--plugin", kRecorderArg, "--set", "3=0.5", "{dir}/song.mid"},
               "has no parameter 3",
               {},
               2},
        BadRun{"program too high",
               {"--plugin", kRecorderArg, "--program", "4", "{dir}/song.mid"},
               "the plug-in has 4 programs (0 to 3)",
               {},
               2},
        BadRun{"program too high to list",
               {"--plugin", kRecorderArg, "--program", "4", "--list-params"},
               "the plug-in has 4 programs (0 to 3)",
               {},
               2},
        BadRun{"flat FLAC",
               {"-o", "{out}/a.flac", "--format", "float", "{dir}/song.mid"},
               "FLAC holds integer samples only",
               {},
               2}),
    [](const testing::TestParamInfo<BadRun>& info) {
        std::string name;
        for (const char* c = info.param.what; *c != '\0'; ++c) {
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        }
        return name;
    });

TEST_F(RenderTool, AnInterruptedRenderLeavesNoFile)
{
    const std::string song = write("song.mid", oneNoteSong());
    for (const std::string signal : {"SIGINT", "SIGTERM"}) {
        for (const char* option : {"--quiet", "--normalize"}) {
            const pid_t child =
                startProcess(kTool, {"--plugin", kRecorder, "--tail", "600", option, "-o", out_ + "/long.wav", song},
                             environment({{"TENSORA_TEST_HUM", "1"}, {"TENSORA_TEST_SLOW_MS", "5"}}), dir_,
                             dir_ + "/stdout", dir_ + "/stderr");
            ASSERT_GT(child, 0);
            ASSERT_TRUE(waitUntilWriting(child, out_));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const int number = signal == "SIGINT" ? SIGINT : SIGTERM;
            kill(child, number);
            // As a shell reports a command the signal ended: 130 for Ctrl-C.
            EXPECT_EQ(waitForExit(child), 128 + number) << signal << " " << option;
            EXPECT_EQ(readText(dir_ + "/stderr"), "tensora-render: interrupted\n");
            EXPECT_EQ(folderEntries(out_), std::vector<std::string>{}) << signal << " " << option;
        }
    }
}

TEST_F(RenderTool, ShowsProgressOnATerminalOnlyWhenTheRenderTakesAWhile)
{
    const std::string song = write("song.mid", oneNoteSong(960)); // 1.5 s of song
    // 10 ms a block: about 1.4 s of rendering.
    const Environment slow = environment({{"TENSORA_TEST_SLOW_MS", "10"}});
    const ToolRun shown = runInTerminal(kTool, {"--plugin", kRecorder, "-o", out_ + "/a.wav", song}, slow, dir_);
    EXPECT_EQ(shown.exitCode, 0) << shown.out;
    EXPECT_NE(shown.out.find("rendering ["), std::string::npos) << shown.out;
    // The time is the audio done so far, not the time left.
    EXPECT_NE(shown.out.find(" s of audio rendered"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("a.wav: 1.60 s at 44100 Hz"), std::string::npos) << shown.out;

    const ToolRun quick = runInTerminal(kTool, {"--plugin", kRecorder, "-o", out_ + "/b.wav", song}, environment(), dir_);
    EXPECT_EQ(quick.exitCode, 0) << quick.out;
    EXPECT_EQ(quick.out.find("rendering ["), std::string::npos) << quick.out;

    const ToolRun quiet =
        runInTerminal(kTool, {"--quiet", "--plugin", kRecorder, "-o", out_ + "/c.wav", song}, slow, dir_);
    EXPECT_EQ(quiet.exitCode, 0) << quiet.out;
    EXPECT_EQ(quiet.out, "");
}

std::string amsynthPlugin()
{
    for (const char* path : {"/usr/lib/vst/amsynth_vst.so", "/usr/lib/x86_64-linux-gnu/vst/amsynth_vst.so"}) {
        if (fileExists(path)) {
            return path;
        }
    }
    return "";
}

TEST_F(RenderTool, RendersAmsynthAsASecondIndependentInstrument)
{
    const std::string amsynth = amsynthPlugin();
    if (amsynth.empty()) {
        GTEST_SKIP() << "amsynth's VST plug-in is not installed (Debian package amsynth)";
    }
    // A chord from 1 s to 2 s.
    const Bytes body = at(960, {0x90, 60, 100}) + at(0, {64, 100}) + at(0, {67, 100}) + at(960, {0x80, 60, 0}) +
                       at(0, {64, 0}) + at(0, {67, 0}) + endOfTrack();
    const std::string song = write("chord.mid", header(0, 1, 480) + track(body));
    const ToolRun result = run({"--plugin", amsynth, "--format", "float", "--tail", "3", "-o", out_ + "/am.wav", song});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const Wav wav = readWav(out_ + "/am.wav");
    EXPECT_LT(wav.rms(0.0, 0.95), 1e-5) << "sound before the first note";
    EXPECT_GT(wav.rms(1.1, 1.9), 0.01) << "the chord is not heard"; // above -40 dBFS
    EXPECT_GE(wav.info.frames, 2 * 44100);
}

TEST_F(RenderTool, TheDemoThroughTensoraIsTheSameBytesEveryTime)
{
    const std::string tensora = TENSORA_PLUGIN;
    if (tensora.empty() || !fileExists(tensora)) {
        GTEST_SKIP() << "Tensora.so is not built";
    }
    const ToolRun first = run({"--plugin", tensora, "-o", out_ + "/first.wav"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const ToolRun second = run({"--plugin", tensora, "-o", out_ + "/second.wav"});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    const std::string a = readText(out_ + "/first.wav");
    EXPECT_GT(a.size(), 44100u * 4 * 10); // more than ten seconds of stereo
    EXPECT_TRUE(a == readText(out_ + "/second.wav")) << "two renders of the demo differ";
    const Wav wav = readWav(out_ + "/first.wav");
    EXPECT_GT(wav.rms(0.0, 3.0), 0.001) << "the first section is silent";
}

} // namespace
