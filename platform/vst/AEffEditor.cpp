#include "platform/vst/AEffEditor.h"

AEffEditor::AEffEditor(AudioEffect* effect) : effect(effect)
{
    if (effect != nullptr) {
        effect->setEditor(this);
    }
}

bool AEffEditor::getRect(ERect** rect)
{
    if (rect != nullptr) {
        *rect = nullptr;
    }
    return false;
}

bool AEffEditor::open(void* ptr)
{
    systemWindow = ptr;
    return false; // a bare editor shows nothing
}

void AEffEditor::close()
{
    systemWindow = nullptr;
}
