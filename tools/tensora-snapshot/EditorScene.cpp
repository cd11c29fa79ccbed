// The instrument's own editor, for --editor.
//
// This is where the editor mode goes once StringSynthEditor builds its window: construct
// the plug-in from its static libraries (createStringSynthEffect with a small host
// callback that answers audioMasterVersion), take its editor, open it on a frame without
// a system window, and answer:
//   frame()  the editor's CFrame (AEffGUIEditor::getFrame),
//   set()    the plug-in's setParameter (index 0 to 15, value 0 to 1), which pushes to the
//            editor as host automation does,
//   idle()   the editor's idle, as effEditIdle gives it,
//   list()   the editor's controls with their tags.
// A host cannot do this through the module's entry: the editor is opened with the host's
// parent window, and there is none here.
#include "tools/tensora-snapshot/SnapshotScene.h"

std::unique_ptr<SnapshotScene> makeEditorScene(std::string& error)
{
    error = "--editor: the instrument's editor cannot draw a window yet; --demo shows the toolkit's controls";
    return nullptr;
}
