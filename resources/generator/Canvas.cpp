/*
 * Builds a white Cairo image at a given scale, lets callers draw on it in logical coordinates, and
 * turns the result into BMP bytes or a PNG file. The constructor fixes the pixel size and the
 * matrix; in a strip, beginFrame and endFrame bracket the drawing of one cell. encodeBmp reads the
 * picture back through pixel, and writeBmp hands its bytes to writeFileBytes, while writePng
 * leaves the encoding to Cairo. The object owns both surface and context, so pointers taken from
 * it end with it.
 */
#include "resources/generator/Canvas.h"

#include <cstdio>

namespace {

// Zero or a negative count becomes one frame, because the constructor divides by the result.
int framesOf(int frames)
{
    return frames > 0 ? frames : 1;
}

} // namespace

// Members are initialised in the order the header declares them, and that order matters:
// cellHeight needs logicalFrameHeight, the surface needs w and h, the context needs the surface.
// Height is rounded down per frame and then multiplied: a 9 x 30 strip of two frames at 150 % gets
// cells of 15 * 150 / 100 = 22 pixels, so it is 13 x 44.
Canvas::Canvas(int width, int height, int scalePercent, int frameCount)
    : w(width * scalePercent / 100), h(framesOf(frameCount) * ((height / framesOf(frameCount)) * scalePercent / 100)),
      percent(scalePercent), logicalWidth(width),
      logicalFrameHeight(height / framesOf(frameCount)), cellHeight(logicalFrameHeight * scalePercent / 100),
      image(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h)), cr(cairo_create(image))
{
    // Shapes are anti-aliased with Cairo's full-quality rasteriser, whatever its default.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    // Each axis to its whole number of pixels (a 9-pixel key at 150 % is 13 wide, not 13.5).
    if (percent != 100) {
        cairo_scale(cr, static_cast<double>(w) / logicalWidth, static_cast<double>(cellHeight) / logicalFrameHeight);
    }
}

void Canvas::beginFrame(int frame)
{
    cairo_save(cr);
    // Whole pixels again, so the clip falls exactly on the cell's edges. Cairo applies the latest
    // transform to a point first: in a 9 x 30 strip at 150 %, y = 15 in frame 1 goes to 0, stays 0
    // when scaled, and lands on pixel row 22.
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, 0, frame * cellHeight, w, cellHeight);
    cairo_clip(cr);
    cairo_translate(cr, 0, frame * cellHeight);
    if (percent != 100) {
        cairo_scale(cr, static_cast<double>(w) / logicalWidth, static_cast<double>(cellHeight) / logicalFrameHeight);
    }
    cairo_translate(cr, 0, -frame * logicalFrameHeight);
}

// Must pair with beginFrame: it drops the clip and matrix, and also any colour or line setting
// made since.
void Canvas::endFrame()
{
    cairo_restore(cr);
}

Canvas::~Canvas()
{
    cairo_destroy(cr);
    cairo_surface_destroy(image);
}

std::uint32_t Canvas::pixel(int x, int y) const
{
    cairo_surface_flush(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    const unsigned char* p = data + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 4;
    // CAIRO_FORMAT_RGB24 keeps each pixel as a native 32-bit word 0x00RRGGBB.
    return *reinterpret_cast<const std::uint32_t*>(p) & 0xFFFFFFu;
}

namespace {

void put16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

} // namespace

std::vector<std::uint8_t> Canvas::encodeBmp() const
{
    constexpr std::uint32_t fileHeaderSize = 14;
    constexpr std::uint32_t infoHeaderSize = 40;
    // Rows are padded to a multiple of four bytes: 13 pixels take 39 bytes, stored as 40.
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(w) * 3 + 3) & ~3u;
    const std::uint32_t imageSize = rowBytes * static_cast<std::uint32_t>(h);
    const std::uint32_t offset = fileHeaderSize + infoHeaderSize;

    std::vector<std::uint8_t> out;
    out.reserve(offset + imageSize);
    out.push_back('B');
    out.push_back('M');
    put32(out, offset + imageSize);
    put32(out, 0); // reserved
    put32(out, offset);

    put32(out, infoHeaderSize);
    put32(out, static_cast<std::uint32_t>(w));
    put32(out, static_cast<std::uint32_t>(h)); // positive: rows stored bottom-up
    put16(out, 1);                             // planes
    put16(out, 24);                            // bits per pixel
    put32(out, 0);                             // BI_RGB, uncompressed
    put32(out, imageSize);
    put32(out, 2835); // 72 dots per inch, in dots per metre
    put32(out, 2835);
    put32(out, 0); // no palette
    put32(out, 0);

    for (int y = h - 1; y >= 0; --y) {
        std::uint32_t written = 0;
        for (int x = 0; x < w; ++x) {
            const std::uint32_t rgb = pixel(x, y);
            out.push_back(static_cast<std::uint8_t>(rgb & 0xFF));
            out.push_back(static_cast<std::uint8_t>((rgb >> 8) & 0xFF));
            out.push_back(static_cast<std::uint8_t>((rgb >> 16) & 0xFF));
            written += 3;
        }
        for (; written < rowBytes; ++written) {
            out.push_back(0);
        }
    }
    return out;
}

bool Canvas::writeBmp(const std::string& path) const
{
    return writeFileBytes(path, encodeBmp());
}

bool Canvas::writePng(const std::string& path) const
{
    cairo_surface_flush(image);
    if (cairo_surface_write_to_png(image, path.c_str()) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

bool writeFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closed even after a short write, and checked because buffered bytes may only reach the disk
    // here.
    const bool closed = std::fclose(file) == 0;
    if (!ok || !closed) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}
