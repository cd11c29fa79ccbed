/*
 * Replays the parsed actions on a scene's frame as the mouse calls a window would make. Picture
 * pixels are converted to the frame's coordinates just before each call, and the scene gets an
 * idle round after each action, so the next one meets its effects. Only a pushed value can fail,
 * and what ran before it stays applied.
 */
#include <cstdlib>

#include "platform/gui/CFrame.h"
#include "platform/gui/UiScale.h"
#include "tools/tensora-snapshot/SnapshotScene.h"

namespace {

CButtonState held(const SnapshotAction& action)
{
    return kLButton | (action.shift ? CButtonState{kShift} : 0);
}

// A pixel of the picture in the frame's coordinates, as the window hands it on.
CPoint inFrame(const CFrame& frame, CPoint pixel)
{
    return toLogical(pixel, frame.getScale());
}

// Press, a straight path one pixel at a time, release: as a real pointer reports it.
void drag(CFrame& frame, const SnapshotAction& action)
{
    const CButtonState buttons = held(action);
    CPoint p = inFrame(frame, action.at);
    frame.onMouseDown(p, buttons);
    const int dx = action.to.x - action.at.x;
    const int dy = action.to.y - action.at.y;
    // The longer axis sets the number of steps, so neither coordinate moves more than one pixel at
    // a time. From 0,0 to 10,4 there are 10 steps, and step 3 is at 3,1 since 4 * 3 / 10 truncates
    // to 1. With equal ends steps is 0 and the loop, with its division, is skipped.
    const int steps = std::max(std::abs(dx), std::abs(dy));
    for (int i = 1; i <= steps; ++i) {
        CPoint q = inFrame(frame, {action.at.x + dx * i / steps, action.at.y + dy * i / steps});
        frame.onMouseMoved(q, buttons);
    }
    CPoint end = inFrame(frame, action.to);
    frame.onMouseUp(end, buttons);
}

} // namespace

bool runActions(SnapshotScene& scene, const std::vector<SnapshotAction>& actions, std::string& error)
{
    CFrame& frame = scene.frame();
    for (const SnapshotAction& action : actions) {
        switch (action.kind) {
        case SnapshotAction::Kind::set:
            if (!scene.set(action.index, action.value, error)) {
                return false;
            }
            break;
        case SnapshotAction::Kind::click: {
            CPoint p = inFrame(frame, action.at);
            frame.onMouseDown(p, held(action));
            // Computed again so that the release uses the given position, whatever the press left
            // in p.
            p = inFrame(frame, action.at);
            frame.onMouseUp(p, held(action));
            break;
        }
        case SnapshotAction::Kind::drag:
            drag(frame, action);
            break;
        case SnapshotAction::Kind::wheel:
            frame.onWheel(inFrame(frame, action.at), action.notches, action.shift ? CButtonState{kShift} : 0);
            break;
        }
        scene.idle();
    }
    return true;
}
