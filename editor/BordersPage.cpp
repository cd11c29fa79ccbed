// The page of range bounds that takes the place of the top row, and the way back.
#include "editor/StringSynthEditor.h"

#include "platform/gui/CAnimKnob.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/CKickButton.h"
#include "platform/gui/CParamDisplay.h"

using namespace EditorLayout;

namespace {

// The top row's parameters, in the order their knobs leave and come back.
constexpr VstInt32 kTopRow[kNumTopRowKnobs] = {0, 1, 2, 3, 4};

constexpr VstInt32 kFirstShowBoundCommand = 322;
constexpr VstInt32 kLastShowBoundCommand = 331;
constexpr VstInt32 kYoungsModulus = 0;

} // namespace

void StringSynthEditor::showBordersPage()
{
    // Detached, not released: the editor holds them until the main page comes back, and
    // they keep taking pushed values meanwhile.
    for (VstInt32 parameter : kTopRow) {
        frame->removeView(knobs[knobSlot(parameter)], false);
    }
    for (VstInt32 parameter : kTopRow) {
        frame->removeView(valueDisplays[knobSlot(parameter)], false);
    }
    for (CKickButton* button : stepButtons) {
        frame->addView(button);
    }
    for (CParamDisplay* display : boundDisplays) {
        frame->addView(display);
    }
    // The plug-in answers each with the bound, into the display that shows it.
    for (VstInt32 command = kFirstShowBoundCommand; command <= kLastShowBoundCommand; ++command) {
        effect->setParameter(command, effect->getParameter(command));
    }
    frame->setDirty();
}

void StringSynthEditor::showMainPage()
{
    for (CKickButton* button : stepButtons) {
        frame->removeView(button, false);
    }
    for (CParamDisplay* display : boundDisplays) {
        frame->removeView(display, false);
    }
    for (VstInt32 parameter : kTopRow) {
        frame->addView(knobs[knobSlot(parameter)]);
    }
    for (VstInt32 parameter : kTopRow) {
        frame->addView(valueDisplays[knobSlot(parameter)]);
    }
    frame->setDirty();

    // The ranges may have moved while the borders page showed: each knob goes where its
    // present value now sits. Young's modulus is stored again at that position, which
    // refreshes its display; the others keep their values untouched.
    const float position = effect->getParameter(kYoungsModulus);
    knobs[knobSlot(kYoungsModulus)]->setValue(position);
    effect->setParameter(kYoungsModulus, position);
    for (VstInt32 parameter : kTopRow) {
        if (parameter != kYoungsModulus) {
            knobs[knobSlot(parameter)]->setValue(effect->getParameter(parameter));
        }
    }
}
