#include "platform/gui/CBitmap.h"

#include <atomic>

#include "platform/gui/BmpDecoder.h"
#include "platform/os/BitmapResource.h"

namespace {

std::atomic<int> liveBitmaps{0};

} // namespace

CBitmap::CBitmap(int resourceId) : resourceId(resourceId)
{
    liveBitmaps.fetch_add(1, std::memory_order_relaxed);
    const BitmapResourceBytes bytes = findBitmapResource(resourceId);
    DecodedBmp decoded;
    if (decodeBmp(bytes.data, bytes.size, decoded) == BmpStatus::ok) {
        width = decoded.width;
        height = decoded.height;
        pixels = std::move(decoded.pixels);
    }
}

CBitmap::CBitmap(CCoord width, CCoord height, std::vector<std::uint32_t> pixels)
{
    liveBitmaps.fetch_add(1, std::memory_order_relaxed);
    if (width > 0 && height > 0 &&
        pixels.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        this->width = width;
        this->height = height;
        this->pixels = std::move(pixels);
        for (std::uint32_t& p : this->pixels) {
            p |= 0xFF000000u;
        }
    }
}

CBitmap::~CBitmap()
{
    liveBitmaps.fetch_sub(1, std::memory_order_relaxed);
}

int CBitmap::liveCount()
{
    return liveBitmaps.load(std::memory_order_relaxed);
}
