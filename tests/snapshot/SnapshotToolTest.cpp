// tensora-snapshot run as a user runs it, with the real bitmaps.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "TensoraVersion.h"
#include "tests/tools/ToolProcess.h"
#include "tools/tensora-snapshot/PngFile.h"

namespace {

// Each test starts the built executable as a child process in a temporary folder of its own, then
// checks the exit status, the two output streams and the files in that folder. Relative output
// names and the default picture therefore land where TearDown removes them.
const std::string kTool = TENSORA_SNAPSHOT_EXE;

class SnapshotTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tensora-snapshot-test.XXXXXX";
        // mkdtemp writes the chosen name over the X characters, so pattern has to be a writable
        // array and is read only afterwards.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + folder + "'").c_str()); }
    ToolRun run(const std::vector<std::string>& args) { return runProcess(kTool, args, {}, folder); }
    std::string folder;
};

TEST_F(SnapshotTool, WritesTheWindowAsAPng)
{
    // Without -o the picture gets its default name in the working folder.
    const ToolRun r = run({"--drag", "61,40:61,20", "--click", "200,167"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    FrameBuffer picture(0, 0);
    std::string error;
    ASSERT_TRUE(readPng(folder + "/tensora-snapshot.png", picture, error)) << error;
    EXPECT_EQ(picture.width(), 400);
    EXPECT_EQ(picture.height(), 300);

    ASSERT_EQ(run({"--scale", "2", "-o", "big.png"}).exitCode, 0);
    ASSERT_TRUE(readPng(folder + "/big.png", picture, error)) << error;
    EXPECT_EQ(picture.width(), 800);
}

TEST_F(SnapshotTool, ErrorsAreOneLineWithANonZeroStatus)
{
    // Status 2 stands for a command line or control index that is refused, 1 for a picture that
    // cannot be written.
    const struct
    {
        std::vector<std::string> args;
        int code;
    } cases[] = {
        {{"--frobnicate"}, 2},
        {{"--set", "3=2"}, 2},
        {{"-o", "out.jpg"}, 2},
        {{"--set", "77=0.5"}, 2},
        {{"--set", "77=0.5", "--list"}, 2},
        {{"--editor", "--set", "16=0.5"}, 2},
        {{"-o", "no/such/folder/x.png"}, 1},
    };
    for (const auto& c : cases) {
        const ToolRun r = run(c.args);
        EXPECT_EQ(r.exitCode, c.code) << c.args[0];
        EXPECT_EQ(r.err.rfind("tensora-snapshot: ", 0), 0u) << r.err;
        // The first newline is also the last character, so the message is exactly one line.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // The refused runs must not leave a default picture behind either.
    EXPECT_NE(access((folder + "/tensora-snapshot.png").c_str(), F_OK), 0);
}

TEST_F(SnapshotTool, HelpVersionAndListGoToStandardOutput)
{
    ToolRun r = run({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.rfind("usage: tensora-snapshot", 0), 0u);
    r = run({"--version"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, std::string("tensora-snapshot ") + TENSORA_VERSION + "\n");
    r = run({"--list"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("3 CVerticalSlider (325, 160)-(355, 260) 0.8"), std::string::npos);
    // The list comes after the actions, and shows what they did.
    r = run({"--set", "3=0.25", "--list"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("3 CVerticalSlider (325, 160)-(355, 260) 0.25"), std::string::npos) << r.out;
    // None of the runs above may draw: help, version and both listings end without a picture.
    EXPECT_NE(access((folder + "/tensora-snapshot.png").c_str(), F_OK), 0);
}

} // namespace
