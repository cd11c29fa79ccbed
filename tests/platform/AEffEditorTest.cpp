// The editor's registration with its plug-in and the editor opcodes of the dispatcher.
#include <gtest/gtest.h>

#include "tests/platform/TestEffect.h"

namespace {

// Calls through the record's function pointer, as a host does; arguments an opcode does not use
// can be left out.
VstIntPtr dispatch(AEffect* e, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                   float opt = 0.0f)
{
    return e->dispatcher(e, opcode, index, value, ptr, opt);
}

TEST(AEffEditor, RegistersItselfAndIsOwnedByThePlugin)
{
    // Declared outside the block so that it outlives the plug-in and can be read after its
    // destruction.
    int editorsDestroyed = 0;
    {
        TestEffect plugin(testHost);
        EXPECT_EQ(plugin.getAeffect()->flags & effFlagsHasEditor, 0);
        // The constructor registers the editor with the plug-in, which then owns it. No test here
        // deletes an editor itself.
        auto* editor = new TestEditor(&plugin, &editorsDestroyed);
        EXPECT_EQ(plugin.getEditor(), editor);
        EXPECT_EQ(editor->getEffect(), &plugin);
        EXPECT_NE(plugin.getAeffect()->flags & effFlagsHasEditor, 0);

        // A replaced editor is no longer needed by anyone: it goes at once.
        auto* second = new TestEditor(&plugin, &editorsDestroyed);
        // From here on the first pointer dangles and must not be used.
        EXPECT_EQ(editorsDestroyed, 1);
        EXPECT_EQ(plugin.getEditor(), second);
    }
    // Leaving the block destroys the plug-in and with it the second editor; the first is not
    // destroyed again.
    EXPECT_EQ(editorsDestroyed, 2);
}

TEST(AEffEditor, SetEditorWithNothingClearsTheFlag)
{
    TestEffect plugin(testHost);
    new TestEditor(&plugin);
    plugin.setEditor(nullptr);
    EXPECT_EQ(plugin.getEditor(), nullptr);
    EXPECT_EQ(plugin.getAeffect()->flags & effFlagsHasEditor, 0);
}

class EditorOpcodes : public ::testing::Test
{
protected:
    // Declared first because the two initialisers below use it. It also frees the editor when the
    // fixture goes.
    TestEffect plugin{testHost};
    TestEditor* editor = new TestEditor(&plugin);
    AEffect* e = plugin.getAeffect();
};

TEST_F(EditorOpcodes, RectIsTheEditorsOwn)
{
    ERect* rect = nullptr;
    EXPECT_EQ(dispatch(e, effEditGetRect, 0, 0, &rect), 1);
    // The host receives the address of the editor's own rectangle, not a copy. The fields are read
    // through it next, so a wrong pointer has to stop the test.
    ASSERT_EQ(rect, editor->rectAddress());
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, 300);
    EXPECT_EQ(rect->right, 400);
    EXPECT_EQ(dispatch(e, effEditGetRect, 0, 0, nullptr), 0);
}

TEST_F(EditorOpcodes, WindowLifecycle)
{
    // The window is only passed along and compared as an address, so any object will do.
    int parent = 0;
    EXPECT_EQ(dispatch(e, effEditOpen, 0, 0, &parent), 1);
    EXPECT_EQ(editor->getSystemWindow(), &parent);
    EXPECT_EQ(dispatch(e, effEditIdle), 0);
    EXPECT_EQ(dispatch(e, effEditClose), 0);
    EXPECT_EQ(editor->getSystemWindow(), nullptr);
    // The editor is still asked to open, as the last log entry shows, but its refusal reaches the
    // host as 0.
    editor->openSucceeds = false;
    EXPECT_EQ(dispatch(e, effEditOpen, 0, 0, &parent), 0);
    EXPECT_EQ(editor->log, (std::vector<std::string>{"open", "idle", "close", "open"}));
}

TEST_F(EditorOpcodes, KeysAndKnobMode)
{
    // The character travels in index, the virtual key in value and the modifiers in opt. A handled
    // key answers 1, an unhandled one -1.
    struct KeyCase
    {
        VstInt32 opcode;
        VstInt32 character;
        VstIntPtr virtualKey;
        float modifiers;
        VstIntPtr answer;
        const char* call;
    };
    const KeyCase cases[] = {
        {effEditKeyDown, 'a', 0, 0.0f, 1, "onKeyDown"},
        {effEditKeyUp, 'b', 12, 3.0f, -1, "onKeyUp"},
        {effEditKeyDown, 0, 255, 15.0f, 1, "onKeyDown"},
        {effEditKeyDown, 'c', 1, -1.0f, 1, "onKeyDown"}, // nonsense modifiers count as none
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.character);
        editor->log.clear();
        EXPECT_EQ(dispatch(e, c.opcode, c.character, c.virtualKey, nullptr, c.modifiers), c.answer);
        EXPECT_EQ(editor->log, std::vector<std::string>{c.call});
        EXPECT_EQ(editor->lastKey.character, c.character);
        EXPECT_EQ(editor->lastKey.virt, c.virtualKey);
        // Converting a negative float to unsigned char is undefined in C++, so anything not above
        // zero is mapped to 0 before the cast.
        EXPECT_EQ(editor->lastKey.modifier, c.modifiers > 0.0f ? static_cast<unsigned char>(c.modifiers) : 0);
    }
    editor->log.clear();
    // The mode travels in value, not in index.
    EXPECT_EQ(dispatch(e, effSetEditKnobMode, 0, 2), 1);
    EXPECT_EQ(editor->log, std::vector<std::string>{"setKnobMode 2"});
}

TEST(AEffGUIEditor, WithoutAFrameIdleDoesNothing)
{
    TestEffect plugin(testHost);
    auto* editor = new TestEditor(&plugin);
    EXPECT_EQ(editor->getFrame(), nullptr);
    // Requests an update first, so that idle has something it must leave undone.
    editor->postUpdate();
    editor->idle();
    EXPECT_EQ(editor->log, std::vector<std::string>{"idle"}); // no update without a window
}

TEST(AEffEditor, BareEditorHasNoRectAndNoWindow)
{
    TestEffect plugin(testHost);
    new AEffEditor(&plugin);
    AEffect* e = plugin.getAeffect();
    ERect sentinel{};
    // Starts out pointing at something, so the null found afterwards shows that the call cleared
    // it.
    ERect* rect = &sentinel;
    EXPECT_EQ(dispatch(e, effEditGetRect, 0, 0, &rect), 0);
    EXPECT_EQ(rect, nullptr);
    int parent = 0;
    EXPECT_EQ(dispatch(e, effEditOpen, 0, 0, &parent), 0);
    // An editor that handles no keys answers -1, whereas a plug-in with no editor at all answers
    // 0.
    EXPECT_EQ(dispatch(e, effEditKeyDown, 'a'), -1);
}

} // namespace
