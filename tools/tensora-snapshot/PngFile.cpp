/*
 * Converts between a FrameBuffer, whose pixels are 32-bit words with red in bits 16 to 23, green
 * in 8 to 15 and blue in the low byte, and PNG files, through libpng's png_image interface. Both
 * directions pass through a packed buffer of three bytes a pixel. The top byte of a pixel is
 * dropped on writing and set to 0xFF on reading.
 */
#include "tools/tensora-snapshot/PngFile.h"

#include <png.h>

#include <cstring>
#include <vector>

bool writePng(const std::string& path, const FrameBuffer& picture, std::string& error)
{
    if (picture.width() <= 0 || picture.height() <= 0) {
        error = "nothing to write: the picture is empty";
        return false;
    }
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(picture.width()) * picture.height() * 3);
    std::uint8_t* out = rgb.data();
    for (CCoord y = 0; y < picture.height(); ++y) {
        const std::uint32_t* row = picture.row(y);
        for (CCoord x = 0; x < picture.width(); ++x) {
            *out++ = static_cast<std::uint8_t>(row[x] >> 16);
            *out++ = static_cast<std::uint8_t>(row[x] >> 8);
            *out++ = static_cast<std::uint8_t>(row[x]);
        }
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width());
    image.height = static_cast<png_uint_32>(picture.height());
    image.format = PNG_FORMAT_RGB;
    // The stride of 0 tells libpng that rows follow one another without padding, as the loop
    // filled them.
    if (png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) == 0) {
        error = "cannot write " + path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

bool readPng(const std::string& path, FrameBuffer& picture, std::string& error)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        error = "cannot read " + path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    // Checked between header and pixels, so that the size a file claims is bounded before memory
    // is reserved: at most 16384 x 16384 x 3 = 805306368 bytes.
    if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384) {
        error = path + ": unusable size " + std::to_string(image.width) + " x " + std::to_string(image.height);
        png_image_free(&image);
        return false;
    }
    // Set before PNG_IMAGE_SIZE, which derives the byte count from it.
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) {
        error = "cannot read " + path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    FrameBuffer result(static_cast<CCoord>(image.width), static_cast<CCoord>(image.height));
    const std::uint8_t* in = rgb.data();
    for (CCoord y = 0; y < result.height(); ++y) {
        std::uint32_t* row = result.row(y);
        for (CCoord x = 0; x < result.width(); ++x, in += 3) {
            row[x] = 0xFF000000u | (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) | in[2];
        }
    }
    // Replaced only after the whole file was decoded; a failed read leaves the caller's picture as
    // it was.
    picture = std::move(result);
    return true;
}
