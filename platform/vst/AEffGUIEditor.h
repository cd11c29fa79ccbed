// The base of a bitmap editor: keeps the editor rectangle and, while open, the frame that
// holds the controls. Drawing happens only in idle, on the host's user-interface thread.
#pragma once

#include "platform/vst/AEffEditor.h"

class CFrame;

class AEffGUIEditor : public AEffEditor
{
public:
    explicit AEffGUIEditor(AudioEffect* effect);
    ~AEffGUIEditor() override = default;

    bool getRect(ERect** rect) override;
    bool open(void* ptr) override;
    void idle() override;
    void postUpdate() override { updateFlag = true; }

    // The plug-in pushes a parameter's physical value here.
    virtual void setParameter(VstInt32 /*index*/, float /*value*/) {}
    virtual void draw(ERect* /*rect*/) {}
    virtual void doIdleStuff() {}

    CFrame* getFrame() { return frame; }

protected:
    ERect rect{};
    CFrame* frame = nullptr;
    bool updateFlag = false;
};
