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
    // Over the fixture's controls (FixtureLayout.h).
    static const std::vector<ScriptStep> steps{
        // The knob, dragged up, out of the window and on.
        {ScriptStep::Press, {61, 39}, kLButton, 0},
        {ScriptStep::Move, {61, 30}, 0, 0},
        {ScriptStep::Move, {62, 15}, 0, 0},
        {ScriptStep::Move, {-15, 5}, 0, 0},
        {ScriptStep::Move, {62, -12}, 0, 0},
        {ScriptStep::Release, {62, -12}, kLButton, 0},
        // The wheel over the knob, finer with Shift, and over the slider.
        {ScriptStep::Wheel, {61, 39}, kShift, 1.0f},
        {ScriptStep::Wheel, {60, 40}, 0, -1.0f},
        {ScriptStep::Wheel, {340, 200}, 0, 1.0f},
        // The kick button, with Control held: the movie bitmap steps.
        {ScriptStep::Press, {200, 167}, kLButton | kControl, 0},
        {ScriptStep::Release, {200, 167}, kLButton | kControl, 0},
        // A free click low on the slider's track.
        {ScriptStep::Press, {340, 240}, kLButton, 0},
        {ScriptStep::Release, {340, 240}, kLButton, 0},
        // Other buttons and Alt, where no control lies.
        {ScriptStep::Press, {300, 280}, kMButton | kAlt, 0},
        {ScriptStep::Release, {300, 280}, kMButton | kAlt, 0},
        {ScriptStep::Press, {150, 285}, kRButton, 0},
        {ScriptStep::Release, {150, 285}, kRButton, 0},
        // The splash screen's click area: it shows.
        {ScriptStep::Press, {200, 100}, kLButton, 0},
        {ScriptStep::Release, {200, 100}, kLButton, 0},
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
