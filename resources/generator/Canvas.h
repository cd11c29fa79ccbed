// A Cairo drawing surface of a fixed size, with white paper and the fixed drawing settings
// every picture of the generator uses, and the file formats it is written in.
//
// A picture is drawn at a scale (100, 150 or 200 percent) in its logical coordinates: the
// surface has floor(size x scale) pixels a side and Cairo's matrix maps the logical
// coordinates onto them, so that lines, text and shapes are laid out at the scale rather
// than resampled. A strip of equal frames gets cells of floor(frame height x scale) pixels
// each, and the frame being drawn is mapped onto its own cell (beginFrame), so that every
// frame starts on a whole pixel, as the toolkit reads them.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

class Canvas
{
public:
    // frames > 1: height is frames equal frames.
    Canvas(int width, int height, int scalePercent = 100, int frames = 1);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* context() const { return cr; }
    cairo_surface_t* surface() const { return image; }
    // In pixels of the surface.
    int width() const { return w; }
    int height() const { return h; }
    int scalePercent() const { return percent; }
    // The pixel of the surface a logical coordinate falls on (what the toolkit computes).
    int toPixels(int logical) const { return logical * percent / 100; }

    // Maps the logical coordinates of frame `frame` (y from frame x frame height) onto its
    // cell, clipped to it, until endFrame.
    void beginFrame(int frame);
    void endFrame();

    // 0xRRGGBB of one pixel (after flushing the drawing).
    std::uint32_t pixel(int x, int y) const;

    // 24-bit uncompressed, bottom-up, with the 14-byte file header.
    std::vector<std::uint8_t> encodeBmp() const;
    bool writeBmp(const std::string& path) const;
    bool writePng(const std::string& path) const;

private:
    int w;
    int h;
    int percent;
    int logicalWidth;
    int logicalFrameHeight;
    int cellHeight;
    cairo_surface_t* image;
    cairo_t* cr;
};

// Writes bytes to a file; false (and a message) on failure.
bool writeFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
