// A picture loaded from the module's bitmap resources by id (the BMP files of resources/,
// compiled into Tensora.so as data and into Tensora.dll as Windows bitmap resources).
// Reference counted: every control that draws it remembers it.
#pragma once

#include <cstdint>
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

    bool isLoaded() const { return width > 0 && height > 0; }
    int getResourceId() const { return resourceId; }
    CCoord getWidth() const { return width; }
    CCoord getHeight() const { return height; }
    std::uint32_t pixel(CCoord x, CCoord y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    const std::uint32_t* row(CCoord y) const { return pixels.data() + static_cast<std::size_t>(y) * width; }

    // Live bitmaps in this process, to show that open/close cycles leave none behind.
    static int liveCount();

protected:
    ~CBitmap() override;

private:
    int resourceId = -1;
    CCoord width = 0;
    CCoord height = 0;
    std::vector<std::uint32_t> pixels; // rows from the top, opaque
};
