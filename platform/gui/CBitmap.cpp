/*
 * Keeps a picture at 100 % and supplies it at 150 % and 200 %. The constructors fill base; imageAt
 * fills the slot of a larger scale on its first request, from that scale's own resource if it
 * decodes to a fitting size, else by enlarging base. The slots are filled without a lock, so
 * imageAt must stay on one thread.
 */
#include "platform/gui/CBitmap.h"

#include <atomic>
#include <new>

#include "platform/gui/BmpDecoder.h"
#include "platform/gui/UiScale.h"
#include "platform/os/BitmapResource.h"

namespace {

// Relaxed order is enough: the count is atomic and no other data depends on it.
std::atomic<int> liveBitmaps{0};

bool decodeResource(int id, CBitmap::Image& image)
{
    const BitmapResourceBytes bytes = findBitmapResource(id);
    DecodedBmp decoded;
    if (decodeBmp(bytes.data, bytes.size, decoded) != BmpStatus::ok) {
        return false;
    }
    image.width = decoded.width;
    image.height = decoded.height;
    image.pixels = std::move(decoded.pixels);
    return true;
}

// Each side times the scale, rounded down; a strip's height may be a few pixels less, its
// frames each rounded down.
bool hasScaledSize(const CBitmap::Image& scaled, const CBitmap::Image& base, int scalePercent)
{
    // A scaled height of 600 accepts 562 to 600 rows (600 / 16 = 37, and one more); the width must
    // match exactly.
    const CCoord width = toPixels(base.width, scalePercent);
    const CCoord height = toPixels(base.height, scalePercent);
    return scaled.width == width && scaled.height <= height && scaled.height >= height - height / 16 - 1;
}

// The picture enlarged pixel by pixel, for a bitmap the module holds no drawing of.
void enlarge(const CBitmap::Image& base, int scalePercent, CBitmap::Image& out)
{
    out.width = toPixels(base.width, scalePercent);
    out.height = toPixels(base.height, scalePercent);
    out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
    for (CCoord y = 0; y < out.height; ++y) {
        // Each output pixel copies the base pixel it maps back to, without blending. toLogical
        // must therefore stay inside base for every output coordinate.
        const std::uint32_t* in = base.row(toLogical(y, scalePercent));
        std::uint32_t* row = out.pixels.data() + static_cast<std::size_t>(y) * out.width;
        for (CCoord x = 0; x < out.width; ++x) {
            row[x] = in[toLogical(x, scalePercent)];
        }
    }
}

} // namespace

CBitmap::CBitmap(int resourceId) : resourceId(resourceId)
{
    liveBitmaps.fetch_add(1, std::memory_order_relaxed);
    if (!decodeResource(resourceId, base)) {
        base = Image{};
    }
}

CBitmap::CBitmap(CCoord width, CCoord height, std::vector<std::uint32_t> pixels)
{
    // Counted even if the pixels are refused below, because the destructor always subtracts.
    liveBitmaps.fetch_add(1, std::memory_order_relaxed);
    if (width > 0 && height > 0 &&
        pixels.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        base.width = width;
        base.height = height;
        base.pixels = std::move(pixels);
        // Alpha is forced to full, as Image promises opaque rows.
        for (std::uint32_t& p : base.pixels) {
            p |= 0xFF000000u;
        }
    }
}

CBitmap::~CBitmap()
{
    liveBitmaps.fetch_sub(1, std::memory_order_relaxed);
}

const CBitmap::Image& CBitmap::imageAt(int scalePercent) const
{
    // Any other scale, 100 included, gets base.
    const int slot = scalePercent == 150 ? 0 : (scalePercent == 200 ? 1 : -1);
    if (slot < 0 || !isLoaded()) {
        return base;
    }
    // Once filled, a slot is kept until the bitmap is destroyed, so the returned reference stays
    // good that long. A failed allocation of the Image leaves it empty and the next call tries
    // again.
    if (scaled[slot] == nullptr) {
        auto image = std::unique_ptr<Image>(new (std::nothrow) Image);
        if (image == nullptr) {
            return base;
        }
        // A picture made in memory has the id -1 and skips the lookup. enlarge resets both sides
        // and every pixel, so nothing of a decoded picture of the wrong size remains.
        if (resourceId < 0 || !decodeResource(bitmapResourceIdAt(resourceId, scalePercent), *image) ||
            !hasScaledSize(*image, base, scalePercent)) {
            enlarge(base, scalePercent, *image);
        }
        scaled[slot] = std::move(image);
    }
    return *scaled[slot];
}

int CBitmap::liveCount()
{
    return liveBitmaps.load(std::memory_order_relaxed);
}
