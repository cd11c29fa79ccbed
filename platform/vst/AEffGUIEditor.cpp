#include "platform/vst/AEffGUIEditor.h"

AEffGUIEditor::AEffGUIEditor(AudioEffect* effect) : AEffEditor(effect)
{
}

bool AEffGUIEditor::getRect(ERect** rect)
{
    if (rect == nullptr) {
        return false;
    }
    *rect = &this->rect;
    return true;
}

bool AEffGUIEditor::open(void* ptr)
{
    AEffEditor::open(ptr);
    return true;
}

void AEffGUIEditor::idle()
{
    if (frame == nullptr) {
        return;
    }
    if (updateFlag.exchange(false, std::memory_order_acq_rel)) {
        update();
    }
}
