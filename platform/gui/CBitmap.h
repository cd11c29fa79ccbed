// A picture loaded from the module's bitmap resources by id (the BMP files of resources/,
// compiled into Tensora.so as data and into Tensora.dll as Windows bitmap resources).
// Reference counted: every control that draws it remembers it.
//
// Its size is that of the picture at 100 %, in the window's logical pixels. For the other
// scales of the window the module holds the same picture drawn at that scale
// (bitmapResourceIdAt); it is loaded when it is first drawn. A bitmap without one (made in
// memory, or missing from the module) is enlarged pixel by pixel instead.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gui/CReferenceCounter.h"
#include "platform/gui/GuiTypes.h"

class CBitmap : public CReferenceCounter
{
public:
    // An id the module does not hold, or a file that does not decode, gives a bitmap of
    // size 0 x 0 that draws nothing (isLoaded() false).
    explicit CBitmap(int resourceId);
    // A picture made in memory (tests, the font atlas): width x height pixels 0xAARRGGBB.
    CBitmap(CCoord width, CCoord height, std::vector<std::uint32_t> pixels);

    struct Image
    {
        CCoord width = 0;
        CCoord height = 0;
        std::vector<std::uint32_t> pixels; // rows from the top, opaque
        const std::uint32_t* row(CCoord y) const { return pixels.data() + static_cast<std::size_t>(y) * width; }
    };

    bool isLoaded() const { return base.width > 0 && base.height > 0; }
    int getResourceId() const { return resourceId; }
    CCoord getWidth() const { return base.width; }
    CCoord getHeight() const { return base.height; }
    std::uint32_t pixel(CCoord x, CCoord y) const { return base.pixels[static_cast<std::size_t>(y) * base.width + x]; }
    const std::uint32_t* row(CCoord y) const { return base.row(y); }
    // The picture for a scale of the window, in pixels of that scale (user-interface thread).
    const Image& imageAt(int scalePercent) const;

    // Live bitmaps in this process, to show that open/close cycles leave none behind.
    static int liveCount();

protected:
    ~CBitmap() override;

private:
    int resourceId = -1;
    Image base;                               // at 100 %
    mutable std::unique_ptr<Image> scaled[2]; // 150 % and 200 %, once drawn
};
