/*
 * Allocates a frame's pixels as opaque black, taking a negative side as zero, which leaves the
 * buffer empty.
 */
#include "platform/gui/FrameBuffer.h"

namespace {

constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;

CCoord atLeastZero(CCoord v)
{
    return v > 0 ? v : 0;
}

} // namespace

FrameBuffer::FrameBuffer(CCoord width, CCoord height)
    : w(atLeastZero(width)), h(atLeastZero(height)),
      pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), kOpaqueBlack)
{
}
