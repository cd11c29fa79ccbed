// What tensora-snapshot draws: a frame with no window, and how a pushed value reaches it.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "tools/tensora-snapshot/SnapshotOptions.h"

class CFrame;

class SnapshotScene
{
public:
    virtual ~SnapshotScene() = default;

    virtual CFrame& frame() = 0;
    // A value pushed from outside, as host automation pushes it; false with a one-line
    // reason for an index the scene does not have.
    virtual bool set(long index, float value, std::string& error) = 0;
    // One idle round, as the host gives one: what changed is drawn into the frame buffer.
    virtual void idle() = 0;
    // One line per control: its index, kind, rectangle and value.
    virtual void list(std::FILE* out) const = 0;
};

// Null with a one-line reason when the scene cannot be built (a bitmap that does not load).
// uiScalePercent: the window's scale (100, 150 or 200).
std::unique_ptr<SnapshotScene> makeDemoScene(std::string& error, int uiScalePercent = 100);
std::unique_ptr<SnapshotScene> makeEditorScene(std::string& error, int uiScalePercent = 100);

// The scene of the command line (defined with the program, which has the editor).
std::unique_ptr<SnapshotScene> makeScene(SnapshotSceneKind kind, std::string& error, int uiScalePercent = 100);

// Applies the actions in order, each followed by an idle round; false with a one-line
// reason at the first that fails. Mouse positions are pixels of the picture, at its scale.
bool runActions(SnapshotScene& scene, const std::vector<SnapshotAction>& actions, std::string& error);
