// The base of a bitmap editor: keeps the editor rectangle and, while open, the frame that
// holds the controls. Drawing happens only in idle, on the host's user-interface thread.
#pragma once

#include <atomic>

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
    // Any thread: the plug-in asks for an update from wherever a value changed.
    void postUpdate() override { updateFlag.store(true, std::memory_order_release); }

    // The plug-in pushes a parameter's physical value here.
    virtual void setParameter(VstInt32 /*index*/, float /*value*/) {}
    virtual void draw(ERect* /*rect*/) {}
    virtual void doIdleStuff() {}

    CFrame* getFrame() { return frame; }

protected:
    ERect rect{};
    CFrame* frame = nullptr;
    std::atomic<bool> updateFlag{false};
};
