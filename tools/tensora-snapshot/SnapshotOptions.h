// The command line of tensora-snapshot.
#pragma once

#include <string>
#include <vector>

#include "platform/gui/GuiTypes.h"

enum class SnapshotSceneKind
{
    demo,   // one control of each kind on the background
    editor, // the instrument's own editor
};

struct SnapshotAction
{
    enum class Kind
    {
        set,   // index, value
        click, // at
        drag,  // at, to
        wheel, // at, notches
    };
    Kind kind = Kind::set;
    long index = 0;
    float value = 0.0f;
    CPoint at;
    CPoint to;
    float notches = 0.0f;
    bool shift = false;
    std::string text; // as given, for messages
};

struct SnapshotOptions
{
    SnapshotSceneKind scene = SnapshotSceneKind::demo;
    std::string output = "tensora-snapshot.png";
    std::vector<SnapshotAction> actions;
    int scale = 1; // each pixel written as scale x scale, for a closer look
    int uiScale = 100; // the window drawn at 100, 150 or 200 %
    bool list = false; // after the actions
    bool help = false;
    bool version = false;
};

// On failure returns false with a one-line reason in error.
bool parseSnapshotOptions(int argc, const char* const* argv, SnapshotOptions& options, std::string& error);

const char* snapshotUsage();
