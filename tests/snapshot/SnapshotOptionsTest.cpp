// The command line of tensora-snapshot.
#include <gtest/gtest.h>

#include <vector>

#include "tools/tensora-snapshot/SnapshotOptions.h"

namespace {

// The tests hand parse only the arguments a user would type; it puts the program name in front, as
// argv has it, and passes the count and array to parseSnapshotOptions. Good lines are checked
// field by field in the options filled in, bad ones by the exact error text. The vector is taken
// by value, so the insertion does not touch the caller's list, which matters for the shared table
// of bad lines.
bool parse(std::vector<const char*> args, SnapshotOptions& options, std::string& error)
{
    args.insert(args.begin(), "tensora-snapshot");
    return parseSnapshotOptions(static_cast<int>(args.size()), args.data(), options, error);
}

TEST(SnapshotOptions, DefaultsToTheDemoIntoAFileInTheCurrentFolder)
{
    SnapshotOptions o;
    std::string error;
    ASSERT_TRUE(parse({}, o, error)) << error;
    EXPECT_EQ(o.scene, SnapshotSceneKind::demo);
    EXPECT_EQ(o.output, "tensora-snapshot.png");
    EXPECT_TRUE(o.actions.empty());
    EXPECT_EQ(o.scale, 1);
}

TEST(SnapshotOptions, ActionsKeepTheirOrderAndShiftHoldsForTheNextOnly)
{
    SnapshotOptions o;
    std::string error;
    // The line mixes both ways to give a value, as the next argument and after an equals sign. It
    // also has values that start with a minus, which must not be taken for options, and a file
    // ending in capitals.
    ASSERT_TRUE(parse({"--editor", "--set", "3=0.25", "--shift", "--drag=60,40:60,-10", "--click", "-5,7",
                       "--wheel", "340,200:-1.5", "-o", "out.PNG", "--scale=3"},
                      o, error))
        << error;
    EXPECT_EQ(o.scene, SnapshotSceneKind::editor);
    EXPECT_EQ(o.output, "out.PNG");
    EXPECT_EQ(o.scale, 3);
    // Five action-like options give four actions, because --shift is only a mark on the action
    // that follows it.
    ASSERT_EQ(o.actions.size(), 4u);
    EXPECT_EQ(o.actions[0].kind, SnapshotAction::Kind::set);
    EXPECT_EQ(o.actions[0].index, 3);
    // 0.25 and -1.5 have exact binary forms, so plain equality holds for them.
    EXPECT_EQ(o.actions[0].value, 0.25f);
    EXPECT_EQ(o.actions[1].kind, SnapshotAction::Kind::drag);
    EXPECT_EQ(o.actions[1].at, CPoint(60, 40));
    EXPECT_EQ(o.actions[1].to, CPoint(60, -10));
    EXPECT_TRUE(o.actions[1].shift);
    EXPECT_EQ(o.actions[2].kind, SnapshotAction::Kind::click);
    EXPECT_EQ(o.actions[2].at, CPoint(-5, 7));
    // The drag before this click used up the --shift.
    EXPECT_FALSE(o.actions[2].shift);
    EXPECT_EQ(o.actions[3].kind, SnapshotAction::Kind::wheel);
    EXPECT_EQ(o.actions[3].notches, -1.5f);
}

// A command line that must be refused, with the whole message expected for it.
struct BadLine
{
    std::vector<const char*> args;
    const char* error;
};

class SnapshotBadLine : public ::testing::TestWithParam<BadLine>
{
};

TEST_P(SnapshotBadLine, IsRefusedWithOneLine)
{
    SnapshotOptions o;
    std::string error;
    EXPECT_FALSE(parse(GetParam().args, o, error));
    EXPECT_EQ(error, GetParam().error);
}

// Malformed text and values out of range get different messages: 3=nan is no INDEX=VALUE, while
// 3=2 is well formed and fails on the range 0 to 1. Messages name the option as it was typed, -o
// or --output. The .png test looks at the end of the whole path, so a.png/b is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, SnapshotBadLine,
    ::testing::Values(
        BadLine{{"--frobnicate"}, "unknown option '--frobnicate' (--help lists them)"},
        BadLine{{"picture.png"}, "unknown option 'picture.png' (--help lists them)"},
        BadLine{{"-o"}, "-o needs a value"},
        BadLine{{"--output="}, "--output needs a file name"},
        BadLine{{"--list=yes"}, "--list takes no value"},
        BadLine{{"--demo", "--editor"}, "--demo and --editor exclude each other"},
        BadLine{{"--set", "3"}, "--set: '3' is not INDEX=VALUE (a whole number and a number)"},
        BadLine{{"--set", "x=0.5"}, "--set: 'x=0.5' is not INDEX=VALUE (a whole number and a number)"},
        BadLine{{"--set", "3=nan"}, "--set: '3=nan' is not INDEX=VALUE (a whole number and a number)"},
        BadLine{{"--set", "3=0,5"}, "--set: '3=0,5' is not INDEX=VALUE (a whole number and a number)"},
        BadLine{{"--set", "3=2"}, "--set: 2 is outside 0 to 1"},
        BadLine{{"--set", "3=-0.1"}, "--set: -0.1 is outside 0 to 1"},
        BadLine{{"-o", "out.jpg"}, "-o: 'out.jpg' does not end in .png; tensora-snapshot writes PNG files only"},
        BadLine{{"--output=png"}, "--output: 'png' does not end in .png; tensora-snapshot writes PNG files only"},
        BadLine{{"-o", "a.png/b"}, "-o: 'a.png/b' does not end in .png; tensora-snapshot writes PNG files only"},
        BadLine{{"--click", "10"}, "--click: '10' is not X,Y"},
        BadLine{{"--click", "10,20,30"}, "--click: '10,20,30' is not X,Y"},
        BadLine{{"--click", "10,999999"}, "--click: '10,999999' is not X,Y"},
        BadLine{{"--drag", "1,2"}, "--drag: '1,2' is not X1,Y1:X2,Y2"},
        BadLine{{"--wheel", "1,2:"}, "--wheel: '1,2:' is not X,Y:NOTCHES"},
        BadLine{{"--wheel", "1,2:inf"}, "--wheel: '1,2:inf' is not X,Y:NOTCHES"},
        BadLine{{"--scale", "9"}, "--scale: '9' is not a whole number from 1 to 8"},
        BadLine{{"--shift", "--set", "1=1"}, "--shift holds Shift for a mouse action, not for --set"},
        BadLine{{"--click", "1,1", "--shift"}, "--shift must come before the mouse action it holds Shift for"}));

} // namespace
