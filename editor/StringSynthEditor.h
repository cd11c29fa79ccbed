// The instrument's editor: a 400 x 300 window of bitmaps. The plug-in pushes every change
// here (physical values through setParameter, normalised values through setControlValue);
// both are dropped while the window is closed, and a window that opens learns the present
// state from its initial refresh.
#pragma once

#include <atomic>

#include "platform/vst/AEffGUIEditor.h"

class StringSynthEditor : public AEffGUIEditor
{
public:
    explicit StringSynthEditor(AudioEffect* effect);
    ~StringSynthEditor() override;

    bool open(void* ptr) override;
    void close() override;
    void idle() override;
    VstInt32 onKeyDown(VstKeyCode& keyCode) override;
    VstInt32 onKeyUp(VstKeyCode& keyCode) override;

    // A parameter's physical value (or a range bound) for the value displays.
    void setParameter(VstInt32 index, float value) override;
    // A parameter's normalised value for its control.
    void setControlValue(VstInt32 index, float value);
    // True only while a text-entry view of the open window holds the keyboard.
    bool keysRequired();

    bool isWindowOpen() const { return isOpen.load(std::memory_order_acquire); }

protected:
    std::atomic<bool> isOpen{false};
};
