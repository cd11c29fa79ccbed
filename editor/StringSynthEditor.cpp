#include "editor/StringSynthEditor.h"

namespace {

constexpr VstInt16 kEditorWidth = 400;
constexpr VstInt16 kEditorHeight = 300;

} // namespace

StringSynthEditor::StringSynthEditor(AudioEffect* effect) : AEffGUIEditor(effect)
{
    rect.top = 0;
    rect.left = 0;
    rect.bottom = kEditorHeight;
    rect.right = kEditorWidth;
}

StringSynthEditor::~StringSynthEditor()
{
    close();
}

bool StringSynthEditor::open(void* /*ptr*/)
{
    // No window can be made yet: the host is told so and the editor stays closed.
    return false;
}

void StringSynthEditor::close()
{
    isOpen.store(false, std::memory_order_release);
    AEffGUIEditor::close();
}

void StringSynthEditor::idle()
{
    AEffGUIEditor::idle();
}

VstInt32 StringSynthEditor::onKeyDown(VstKeyCode& /*keyCode*/)
{
    return -1;
}

VstInt32 StringSynthEditor::onKeyUp(VstKeyCode& /*keyCode*/)
{
    return -1;
}

void StringSynthEditor::setParameter(VstInt32 /*index*/, float /*value*/)
{
    if (!isWindowOpen()) {
        return; // a window that opens later starts from a full refresh
    }
}

void StringSynthEditor::setControlValue(VstInt32 /*index*/, float /*value*/)
{
    if (!isWindowOpen()) {
        return;
    }
}

bool StringSynthEditor::keysRequired()
{
    // No text-entry view exists, so the keyboard is never wanted.
    return false;
}
