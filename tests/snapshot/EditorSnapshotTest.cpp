// The pictures of the instrument's window in docs/, drawn again by tensora-snapshot as a
// person runs it and compared pixel for pixel. A mismatch leaves the picture drawn in the
// build folder (its path is in the failure); TENSORA_UPDATE_SNAPSHOTS=1
// (scripts/update-editor-snapshots.sh) writes the pictures drawn over the committed ones.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/tools/ToolProcess.h"
#include "tools/tensora-snapshot/PngFile.h"

namespace {

struct Snapshot
{
    const char* name;
    std::vector<std::string> actions;
};

// Program 0 on each of the three views a musician sees.
const Snapshot kSnapshots[] = {
    {"editor-main", {}},
    {"editor-borders", {"--click", "390,40"}}, // the page button
    {"editor-about", {"--click", "200,110"}},  // the title
    {"editor-main-2x", {"--ui-scale", "2"}},   // on a high-density screen
};

bool updating()
{
    const char* v = std::getenv("TENSORA_UPDATE_SNAPSHOTS");
    return v != nullptr && std::string(v) == "1";
}

class EditorSnapshot : public ::testing::TestWithParam<Snapshot>
{
};

TEST_P(EditorSnapshot, IsTheCommittedPicture)
{
    const Snapshot& snapshot = GetParam();
    const std::string committed = std::string(TENSORA_DOCS_DIR) + "/" + snapshot.name + ".png";
    std::filesystem::create_directories(SNAPSHOT_ACTUAL_DIR);
    const std::string drawn = updating() ? committed : std::string(SNAPSHOT_ACTUAL_DIR) + "/" + snapshot.name + ".png";

    std::vector<std::string> args{"--editor"};
    args.insert(args.end(), snapshot.actions.begin(), snapshot.actions.end());
    args.insert(args.end(), {"-o", drawn});
    const ToolRun run = runProcess(TENSORA_SNAPSHOT_EXE, args, {}, SNAPSHOT_ACTUAL_DIR);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    if (updating()) {
        std::printf("wrote %s\n", committed.c_str());
        return;
    }

    FrameBuffer expected(0, 0);
    FrameBuffer picture(0, 0);
    std::string error;
    ASSERT_TRUE(readPng(committed, expected, error)) << error << " (TENSORA_UPDATE_SNAPSHOTS=1 makes it)";
    ASSERT_TRUE(readPng(drawn, picture, error)) << error;
    ASSERT_EQ(picture.width(), expected.width());
    ASSERT_EQ(picture.height(), expected.height());
    int differing = 0;
    CPoint first{-1, -1};
    for (CCoord y = 0; y < picture.height(); ++y) {
        for (CCoord x = 0; x < picture.width(); ++x) {
            if (picture.row(y)[x] != expected.row(y)[x] && differing++ == 0) {
                first = {x, y};
            }
        }
    }
    EXPECT_EQ(differing, 0) << "first at (" << first.x << ", " << first.y << "); drawn: " << drawn
                            << "; scripts/update-editor-snapshots.sh draws them again on purpose";
}

INSTANTIATE_TEST_SUITE_P(Views, EditorSnapshot, ::testing::ValuesIn(kSnapshots),
                         [](const ::testing::TestParamInfo<Snapshot>& info) {
                             std::string name = info.param.name;
                             std::erase(name, '-');
                             return name;
                         });

} // namespace
