// The editor side of the VST 2.x interface: what the dispatcher's editor opcodes reach.
#pragma once

#include "platform/vst/AudioEffectX.h"

class AEffEditor
{
public:
    // Keeps the effect and registers itself with it (setEditor), which sets effFlagsHasEditor.
    explicit AEffEditor(AudioEffect* effect);
    virtual ~AEffEditor() = default;
    AEffEditor(const AEffEditor&) = delete;
    AEffEditor& operator=(const AEffEditor&) = delete;

    // Stores a pointer to the editor's rectangle; answers true when there is one.
    virtual bool getRect(ERect** rect);
    // ptr is the host's parent window (an X11 Window id on Linux, an HWND on Windows).
    virtual bool open(void* ptr);
    virtual void close();
    virtual void idle() {}
    virtual void update() {}
    virtual void postUpdate() {}
    // 1 the key was used, 0 or -1 not.
    virtual VstInt32 onKeyDown(VstKeyCode& /*keyCode*/) { return -1; }
    virtual VstInt32 onKeyUp(VstKeyCode& /*keyCode*/) { return -1; }
    virtual bool setKnobMode(VstInt32 /*mode*/) { return false; }
    virtual bool onWheel(float /*distance*/) { return false; }
    // The host's scale for the window (1.0 = 100 %), open or not; true when taken.
    virtual bool setScaleFactor(float /*factor*/) { return false; }

    AudioEffect* getEffect() { return effect; }
    void* getSystemWindow() { return systemWindow; }

protected:
    AudioEffect* effect = nullptr;
    void* systemWindow = nullptr;
};
