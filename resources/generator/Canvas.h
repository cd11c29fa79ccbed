// A Cairo drawing surface of a fixed size, with white paper and the fixed drawing settings
// every picture of the generator uses, and the file formats it is written in.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

class Canvas
{
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* context() const { return cr; }
    cairo_surface_t* surface() const { return image; }
    int width() const { return w; }
    int height() const { return h; }

    // 0xRRGGBB of one pixel (after flushing the drawing).
    std::uint32_t pixel(int x, int y) const;

    // 24-bit uncompressed, bottom-up, with the 14-byte file header.
    std::vector<std::uint8_t> encodeBmp() const;
    bool writeBmp(const std::string& path) const;
    bool writePng(const std::string& path) const;

private:
    int w;
    int h;
    cairo_surface_t* image;
    cairo_t* cr;
};

// Writes bytes to a file; false (and a message) on failure.
bool writeFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
