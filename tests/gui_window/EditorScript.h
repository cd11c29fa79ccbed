// One mouse gesture played into an open editor, the same on every system (XTest under X11,
// window messages under Windows), and the events the frame must receive from it. The
// pictures the two builds draw from it are compared pixel for pixel.
#pragma once

#include <vector>

#include "tests/gui_window/WindowTestSupport.h"

struct ScriptStep
{
    enum Kind { Press, Move, Release, Wheel };
    Kind kind;
    CPoint where;      // in the editor's window
    CButtonState keys; // the button pressed or released (Press, Release) and the modifiers
    float notches;     // Wheel: positive away from the user
};

inline const std::vector<ScriptStep>& editorScript()
{
    static const std::vector<ScriptStep> steps{
        {ScriptStep::Press, {60, 40}, kLButton, 0},
        {ScriptStep::Move, {75, 52}, 0, 0},
        {ScriptStep::Move, {120, 100}, 0, 0},
        {ScriptStep::Move, {-15, 130}, 0, 0}, // the drag leaves the window and goes on
        {ScriptStep::Move, {140, 110}, 0, 0},
        {ScriptStep::Release, {140, 110}, kLButton, 0},
        {ScriptStep::Wheel, {200, 150}, kShift, 1.0f},
        {ScriptStep::Wheel, {210, 160}, kShift, 1.0f},
        {ScriptStep::Wheel, {220, 170}, 0, -1.0f},
        {ScriptStep::Press, {300, 250}, kRButton | kControl, 0},
        {ScriptStep::Release, {300, 250}, kRButton | kControl, 0},
        {ScriptStep::Press, {330, 40}, kMButton | kAlt, 0},
        {ScriptStep::Release, {330, 40}, kMButton | kAlt, 0},
    };
    return steps;
}

// What the frame receives: a move carries the buttons held and the modifiers of the
// press that started the drag. Moves with no button held (the pointer reaching a place
// before a press or a wheel turn) are left out; see withoutHovering.
inline std::vector<WindowEvent> expectedEditorEvents()
{
    std::vector<WindowEvent> events;
    CButtonState held = 0;
    for (const ScriptStep& step : editorScript()) {
        switch (step.kind) {
        case ScriptStep::Press:
            held = step.keys;
            events.push_back({WindowEvent::Down, step.where, step.keys});
            break;
        case ScriptStep::Move:
            events.push_back({WindowEvent::Moved, step.where, held});
            break;
        case ScriptStep::Release:
            events.push_back({WindowEvent::Up, step.where, step.keys});
            held = 0;
            break;
        case ScriptStep::Wheel:
            events.push_back({WindowEvent::Wheel, step.where, step.keys, step.notches});
            break;
        }
    }
    return events;
}

inline std::vector<WindowEvent> withoutHovering(const std::vector<WindowEvent>& events)
{
    std::vector<WindowEvent> kept;
    for (const WindowEvent& e : events) {
        if (e.kind != WindowEvent::Moved || (e.buttons & (kLButton | kMButton | kRButton)) != 0) {
            kept.push_back(e);
        }
    }
    return kept;
}
