// The frame buffer's constructor, for as long as the toolkit library that defines it is not
// part of the build.
#include "platform/gui/FrameBuffer.h"

FrameBuffer::FrameBuffer(CCoord width, CCoord height)
    : w(width), h(height), pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0xff000000u)
{
}
