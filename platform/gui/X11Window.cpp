// The X11 child window. Not built yet: no window can be made, so a frame with a parent
// draws only into its buffer.
#include "platform/gui/PlatformWindow.h"

std::unique_ptr<PlatformWindow> PlatformWindow::create(void* /*parent*/, const FrameBuffer& /*pixels*/,
                                                       WindowEvents& /*events*/)
{
    return nullptr;
}
